// Network work off the GUI thread: the result comes back on the owner's
// thread, one job runs at a time, and a cancelled job's request against a
// server that never answers is abandoned at once.

#include "feeds/backgroundfetch.h"
#include "feeds/httpclient.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/nothreads.h"
#include "tools/feedsim/silentserver.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest/QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Far beyond any wait in these tests: a request that ends sooner was cancelled.
constexpr std::chrono::seconds LONG_TIMEOUT{60};
// What "at once" means for a cancelled request; the stall time-out it cuts
// short is a minute.
constexpr qint64 PROMPTLY_MS = 3000;

// The request carries its own copy of the address, so a job can capture it by value and use it on
// a worker thread.
HttpRequest silent_request(const feedsim::SilentServer &server)
{
    HttpRequest request;
    request.url = server.base_url() + u"/never"_s;
    request.timeout = LONG_TIMEOUT;
    return request;
}

} // namespace

// Each test builds its own fetch and server as locals, so nothing carries over between tests.
// Results are delivered on the test's thread, which handles events only inside the QTRY macros and
// qWait.
class TestBackgroundFetch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_result_arrives_on_the_owners_thread();
    void one_job_at_a_time();
    void a_job_that_throws_gives_an_empty_result();
    void cancel_abandons_the_request_and_drops_the_result();
    void destroying_the_owner_abandons_the_request();
    void a_cancelled_token_cancels_http_get();
    void a_thread_that_cannot_start_is_a_failed_fetch();
};

// A loopback server gives a real answer, and the callback notes the thread it was called on.
void TestBackgroundFetch::the_result_arrives_on_the_owners_thread()
{
    LoopbackServer server;
    server.serve("/answer", 200, "forty-two");
    QVERIFY(server.start());
    BackgroundFetch fetch;
    std::optional<HttpResponse> got;
    QThread *delivered_on = nullptr;
    HttpRequest request;
    request.url = server.base_url() + u"/answer"_s;
    // The job captures by value because it runs on another thread. The callback may write to the
    // test's locals because it runs on this one.
    QVERIFY(fetch.start<HttpResponse>([request](HttpCancel &cancel) { return http_get(request, &cancel); },
                                      [&](HttpResponse response) {
                                          got = std::move(response);
                                          delivered_on = QThread::currentThread();
                                      }));
    // Still true however fast the server is: delivery needs this thread's event loop, which has
    // not run since start().
    QVERIFY(fetch.is_running());
    QTRY_VERIFY(got.has_value());
    QVERIFY(!fetch.is_running());
    QVERIFY(got->ok);
    QCOMPARE(got->body, QByteArray("forty-two"));
    QCOMPARE(delivered_on, QThread::currentThread());
}

void TestBackgroundFetch::one_job_at_a_time()
{
    feedsim::SilentServer server;
    QVERIFY(server.is_listening());
    BackgroundFetch fetch;
    const HttpRequest request = silent_request(server);
    const auto work = [request](HttpCancel &cancel) { return http_get(request, &cancel); };
    int delivered = 0;
    QVERIFY(fetch.start<HttpResponse>(work, [&](HttpResponse) { ++delivered; }));
    // The refused job is not kept to run later: nothing holds what it owns.
    const auto owned = std::make_shared<int>(0);
    QVERIFY(!fetch.start<HttpResponse>([work, owned](HttpCancel &cancel) { return work(cancel); },
                                       [&](HttpResponse) { ++delivered; }));
    QCOMPARE(owned.use_count(), 1);
    QTRY_COMPARE(server.connections(), 1);
    QCOMPARE(delivered, 0);
}

// An exception in the job must not leave the owner waiting: the callback still runs, with a null
// QString. The optional tells "delivered as null" from "not delivered yet".
void TestBackgroundFetch::a_job_that_throws_gives_an_empty_result()
{
    BackgroundFetch fetch;
    std::optional<QString> got;
    QVERIFY(fetch.start<QString>([](HttpCancel &) -> QString { throw std::runtime_error("lost"); },
                                 [&](QString text) { got = text; }));
    QTRY_VERIFY(got.has_value());
    QVERIFY(got->isNull());
}

void TestBackgroundFetch::cancel_abandons_the_request_and_drops_the_result()
{
    feedsim::SilentServer server;
    QVERIFY(server.is_listening());
    BackgroundFetch fetch;
    const HttpRequest request = silent_request(server);
    int delivered = 0;
    std::atomic<bool> returned = false;
    QElapsedTimer clock;
    QVERIFY(fetch.start<HttpResponse>(
        [request, &returned](HttpCancel &cancel) {
            HttpResponse response = http_get(request, &cancel);
            returned = true;
            return response;
        },
        [&](HttpResponse) { ++delivered; }));
    QTRY_COMPARE(server.connections(), 1);
    clock.start();
    fetch.cancel();
    QVERIFY(!fetch.is_running());
    QTRY_VERIFY(returned.load());
    QVERIFY2(clock.elapsed() < PROMPTLY_MS, qPrintable(QString::number(clock.elapsed())));
    // Its thread has ended, so a result it handed over is waiting to be delivered.
    QVERIFY(BackgroundFetch::wait_for_workers(std::chrono::seconds(5)));
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);

    // The next job starts at once and is delivered.
    std::optional<int> next;
    QVERIFY(fetch.start<int>([](HttpCancel &) { return 7; }, [&](int value) { next = value; }));
    QTRY_COMPARE(next, std::optional<int>(7));
}

// The fetch is on the heap so that its destruction can be timed on its own.
void TestBackgroundFetch::destroying_the_owner_abandons_the_request()
{
    feedsim::SilentServer server;
    QVERIFY(server.is_listening());
    auto fetch = std::make_unique<BackgroundFetch>();
    const HttpRequest request = silent_request(server);
    QVERIFY(fetch->start<HttpResponse>([request](HttpCancel &cancel) { return http_get(request, &cancel); },
                                       [](HttpResponse) {}));
    QTRY_COMPARE(server.connections(), 1);
    QElapsedTimer clock;
    clock.start();
    fetch.reset(); // cancels; the worker thread ends by itself
    // A destructor that waited for the request to time out would take about 60 s, not under 3 s.
    QVERIFY2(clock.elapsed() < PROMPTLY_MS, qPrintable(QString::number(clock.elapsed())));
}

// The token is cancelled before the call, and http_get() runs directly on the test's thread. The
// failure has its own error text, so callers can tell it from a network error.
void TestBackgroundFetch::a_cancelled_token_cancels_http_get()
{
    feedsim::SilentServer server;
    QVERIFY(server.is_listening());
    HttpCancel cancel;
    cancel.cancel();
    const HttpResponse response = http_get(silent_request(server), &cancel);
    QVERIFY(!response.ok);
    QCOMPARE(response.error, u"cancelled"_s);
}

// The guard lives in an inner block, so threads can start again for the last job.
void TestBackgroundFetch::a_thread_that_cannot_start_is_a_failed_fetch()
{
    BackgroundFetch fetch;
    std::optional<QString> got;
    bool ran = false;
    {
        const ThreadsCannotStart no_threads;
        if (!no_threads.active())
            QSKIP("the C library refuses the thread setting this test needs");
        // Neither throws nor runs the job: it is a failed fetch.
        QVERIFY(fetch.start<QString>(
            [&ran](HttpCancel &) {
                ran = true;
                return u"ran"_s;
            },
            [&](QString text) { got = text; }));
    }
    // The failure is not reported from inside start(): the fetch counts as running until the event
    // loop delivers the null result, just as with a job that ran.
    QVERIFY(fetch.is_running());
    QTRY_VERIFY(got.has_value());
    QVERIFY(got->isNull());
    QVERIFY(!ran);
    QVERIFY(!fetch.is_running());

    // Once threads can start again, so can jobs.
    std::optional<int> next;
    QVERIFY(fetch.start<int>([](HttpCancel &) { return 7; }, [&](int value) { next = value; }));
    QTRY_COMPARE(next, std::optional<int>(7));
}

// The guiless main supplies an event loop without needing a display.
QTEST_GUILESS_MAIN(TestBackgroundFetch)
#include "tst_backgroundfetch.moc"
