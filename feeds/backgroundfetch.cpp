#include "feeds/backgroundfetch.h"

namespace vantrel {

BackgroundFetch::BackgroundFetch(QObject *parent)
    : QObject(parent)
{
}

BackgroundFetch::~BackgroundFetch()
{
    cancel();
    join();
}

bool BackgroundFetch::begin(Job job)
{
    if (m_running)
        return false;
    // A thread still here has delivered or was cancelled; either way it is
    // finishing now.
    join();
    m_running = true;
    m_cancel = std::make_shared<HttpCancel>();
    m_thread = std::thread([this, cancel = m_cancel, job = std::move(job)] {
        std::function<void()> deliver;
        try {
            deliver = job(*cancel);
        } catch (...) {
        }
        // Queued to this object: the destructor joins this thread first, so
        // the object is alive here, and Qt drops the call if it dies before
        // the event loop gets to it.
        QMetaObject::invokeMethod(
            this,
            [this, cancel, deliver = std::move(deliver)] {
                if (cancel != m_cancel || cancel->is_cancelled())
                    return;
                m_running = false;
                if (deliver)
                    deliver();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void BackgroundFetch::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
    m_running = false;
}

void BackgroundFetch::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vantrel
