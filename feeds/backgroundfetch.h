#pragma once

#include "feeds/httpclient.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Network work off the GUI thread: one job at a time runs on a thread of its
// own, and its result comes back on the owner's thread through the event
// loop. The GUI thread never waits on the network, nor on a worker: a
// cancelled job's thread is left to end by itself (its request gives up
// within milliseconds, a name lookup that hangs included), so cancelling,
// starting anew and destroying the owner all return at once.

namespace vantrel {

class BackgroundFetch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundFetch)

public:
    explicit BackgroundFetch(QObject *parent = nullptr);
    // Cancels a running job and returns at once; its result is dropped.
    ~BackgroundFetch() override;

    // Runs `work` on a thread of its own, then `done` with its result on this
    // object's thread, unless the job is cancelled first. A job that throws,
    // or whose thread cannot be started, gives a default-constructed result.
    // One job at a time: while one runs, returns false and starts nothing.
    // `work` may outlive this object (a cancelled job ends by itself), so it
    // must own everything it uses.
    template <typename Result>
    bool start(std::function<Result(HttpCancel &)> work, std::function<void(Result)> done);

    bool is_running() const { return m_running; }
    // Abandons the running job: its request gives up and its result is dropped.
    void cancel();

    // Gives the threads of cancelled jobs up to `limit` to end, so that the
    // program's exit does not tear libraries down under them. For the very
    // end of main, after the windows are gone; true when none is left.
    static bool wait_for_workers(std::chrono::milliseconds limit);

private:
    // The type-erased job: `run` runs on the worker thread and returns what to
    // do on this object's thread; `failed` delivers the default result.
    struct Job
    {
        std::function<std::function<void()>(HttpCancel &)> run;
        std::function<void()> failed;
    };
    struct Mailbox;
    bool begin(Job job);
    void deliver(const std::shared_ptr<HttpCancel> &cancel, const std::function<void()> &result);

    std::shared_ptr<Mailbox> m_mailbox;
    std::shared_ptr<HttpCancel> m_cancel;
    bool m_running = false;
};

template <typename Result>
bool BackgroundFetch::start(std::function<Result(HttpCancel &)> work, std::function<void(Result)> done)
{
    Job job;
    job.failed = [done] { done(Result()); };
    job.run = [work = std::move(work), done = std::move(done)](HttpCancel &cancel) -> std::function<void()> {
        auto result = std::make_shared<Result>();
        try {
            *result = work(cancel);
        } catch (...) {
            *result = Result();
        }
        return [done, result] { done(std::move(*result)); };
    };
    return begin(std::move(job));
}

} // namespace vantrel
