#pragma once

#include "feeds/httpclient.h"

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

// Network work off the GUI thread: one job at a time runs on a thread of its
// own, and its result comes back on the owner's thread through the event
// loop. The GUI thread never waits on the network; cancelling (or destroying
// the owner) abandons the job's request within milliseconds.

namespace vantrel {

class BackgroundFetch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundFetch)

public:
    explicit BackgroundFetch(QObject *parent = nullptr);
    // Cancels a running job and waits for its thread, which the cancellation
    // ends at once.
    ~BackgroundFetch() override;

    // Runs `work` on a thread of its own, then `done` with its result on this
    // object's thread, unless the job is cancelled first. A job that throws
    // gives a default-constructed result. One job at a time: while one runs,
    // returns false and starts nothing.
    template <typename Result>
    bool start(std::function<Result(HttpCancel &)> work, std::function<void(Result)> done);

    bool is_running() const { return m_running; }
    // Abandons the running job: its request gives up and its result is dropped.
    void cancel();

private:
    // The type-erased job: runs on the worker thread and returns what to do
    // on this object's thread.
    using Job = std::function<std::function<void()>(HttpCancel &)>;
    bool begin(Job job);
    void join();

    std::thread m_thread;
    std::shared_ptr<HttpCancel> m_cancel;
    bool m_running = false;
};

template <typename Result>
bool BackgroundFetch::start(std::function<Result(HttpCancel &)> work, std::function<void(Result)> done)
{
    return begin([work = std::move(work), done = std::move(done)](HttpCancel &cancel) -> std::function<void()> {
        auto result = std::make_shared<Result>();
        try {
            *result = work(cancel);
        } catch (...) {
            *result = Result();
        }
        return [done, result] { done(std::move(*result)); };
    });
}

} // namespace vantrel
