#include "feeds/backgroundfetch.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel {

namespace {

// The worker threads that have not ended yet, cancelled ones included.
struct WorkerCount
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

WorkerCount &workers()
{
    // Never destroyed: a thread left running may still count itself out
    // while the program exits.
    static auto *count = new WorkerCount;
    return *count;
}

void count_worker(int change)
{
    WorkerCount &count = workers();
    const std::lock_guard lock(count.mutex);
    count.running += change;
    if (count.running == 0)
        count.ended.notify_all();
}

} // namespace

// Where a worker hands its result over while its owner lives. The worker
// posts only under the lock, and the owner's destructor clears `owner` under
// it, so a result never goes to an owner that is gone.
struct BackgroundFetch::Mailbox
{
    std::mutex mutex;
    BackgroundFetch *owner = nullptr;
};

BackgroundFetch::BackgroundFetch(QObject *parent)
    : QObject(parent)
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->owner = this;
}

BackgroundFetch::~BackgroundFetch()
{
    cancel();
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->owner = nullptr;
}

bool BackgroundFetch::begin(Job job)
{
    if (m_running)
        return false;
    m_running = true;
    m_cancel = std::make_shared<HttpCancel>();
    count_worker(+1);
    try {
        std::thread([mailbox = m_mailbox, cancel = m_cancel, run = std::move(job.run)] {
            std::function<void()> result;
            try {
                result = run(*cancel);
            } catch (...) {
            }
            try {
                const std::lock_guard lock(mailbox->mutex);
                if (BackgroundFetch *owner = mailbox->owner; owner && !cancel->is_cancelled()) {
                    QMetaObject::invokeMethod(
                        owner, [owner, cancel, result = std::move(result)] { owner->deliver(cancel, result); },
                        Qt::QueuedConnection);
                }
            } catch (...) {
            }
            count_worker(-1);
        }).detach();
    } catch (...) {
        // No thread to be had (the system's limit, no memory): a failed
        // fetch, delivered as any result is.
        count_worker(-1);
        QMetaObject::invokeMethod(
            this, [this, cancel = m_cancel, failed = std::move(job.failed)] { deliver(cancel, failed); },
            Qt::QueuedConnection);
    }
    return true;
}

void BackgroundFetch::deliver(const std::shared_ptr<HttpCancel> &cancel, const std::function<void()> &result)
{
    if (cancel != m_cancel || cancel->is_cancelled())
        return;
    m_running = false;
    // Runs inside the event loop, which nothing may escape into.
    try {
        if (result)
            result();
    } catch (...) {
    }
}

void BackgroundFetch::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
    m_running = false;
}

bool BackgroundFetch::wait_for_workers(std::chrono::milliseconds limit)
{
    WorkerCount &count = workers();
    std::unique_lock lock(count.mutex);
    return count.ended.wait_for(lock, limit, [&count] { return count.running == 0; });
}

} // namespace vantrel
