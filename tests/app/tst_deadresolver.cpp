// A DNS server that never answers: every name lookup of the feed host hangs
// (a shim around getaddrinfo, preloaded into this test, makes lookups of
// *.hang.test sleep for 20 s). Nothing on the GUI thread may wait for such a
// lookup: cancelling and starting anew, a changed poll interval, destroying a
// fetch's owner (the monitor window, the region tracker, the About box) all
// return at once, and the request itself ends at its time-out.

#include "app/flareapp.h"
#include "feeds/backgroundfetch.h"
#include "feeds/httpclient.h"
#include "tests/support/monitorparts.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/regions/regiontrackerwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// A host whose lookup hangs; the port is never reached.
const QString HANGING_HOST = u"http://feed.hang.test:9"_s;
// What "at once" means on the GUI thread; the lookup it must not wait for
// lasts 20 s.
constexpr qint64 AT_ONCE_MS = 500;
// How soon an abandoned worker thread ends by itself.
constexpr std::chrono::milliseconds WORKER_ENDS{2000};

// The hanging lookups the shim has begun so far.
int hanging_lookups()
{
    using Count = int (*)();
    static const auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "vantrel_hanging_lookups"));
    return count ? count() : -1;
}

// Waits until `more` lookups beyond `before` hang: the request is past its start.
#define WAIT_FOR_LOOKUPS(before, more) QTRY_VERIFY(hanging_lookups() >= (before) + (more))

HttpRequest hanging_request()
{
    HttpRequest request;
    request.url = HANGING_HOST + u"/json/goes/primary/xrays-3-day.json"_s;
    request.timeout = std::chrono::seconds(60);
    return request;
}

std::function<HttpResponse(HttpCancel &)> hanging_job()
{
    return [request = hanging_request()](HttpCancel &cancel) { return http_get(request, &cancel); };
}

Settings hanging_settings()
{
    Settings settings;
    settings.set_host(Host::SwpcData, HANGING_HOST);
    settings.set_host(Host::Maker, HANGING_HOST);
    return settings;
}

#define VERIFY_AT_ONCE(clock)                                                                                     \
    QVERIFY2((clock).elapsed() < AT_ONCE_MS, qPrintable(u"took %1 ms"_s.arg((clock).elapsed())))

} // namespace

class TestDeadResolver final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void a_request_ends_at_its_timeout_not_the_lookups();
    void cancel_then_start_returns_at_once();
    void destroying_the_owner_returns_at_once();
    void changing_the_poll_interval_returns_at_once();
    void closing_windows_during_their_download_returns_at_once();

private:
    QTemporaryDir m_home;
};

void TestDeadResolver::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    QVERIFY2(QByteArray(qgetenv("LD_PRELOAD")).contains(VANTREL_HANG_LOOKUP_LIBRARY), "the lookup shim is not loaded");
}

void TestDeadResolver::a_request_ends_at_its_timeout_not_the_lookups()
{
    // The connect time-out covers the lookup: the request gives up after it,
    // without waiting for the lookup thread to come back.
    HttpRequest request = hanging_request();
    request.timeout = std::chrono::seconds(1);
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = http_get(request);
    QVERIFY(!response.ok);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(u"took %1 ms"_s.arg(clock.elapsed())));
}

void TestDeadResolver::cancel_then_start_returns_at_once()
{
    BackgroundFetch fetch;
    int delivered = 0;
    const int before = hanging_lookups();
    QVERIFY(fetch.start<HttpResponse>(hanging_job(), [&](HttpResponse) { ++delivered; }));
    WAIT_FOR_LOOKUPS(before, 1);

    QElapsedTimer clock;
    clock.start();
    fetch.cancel();
    std::optional<int> next;
    QVERIFY(fetch.start<int>([](HttpCancel &) { return 7; }, [&](int value) { next = value; }));
    VERIFY_AT_ONCE(clock);
    QTRY_COMPARE(next, std::optional<int>(7));
    QCOMPARE(delivered, 0);
    // The abandoned request leaves its lookup behind and ends too.
    QVERIFY(BackgroundFetch::wait_for_workers(WORKER_ENDS));
}

void TestDeadResolver::destroying_the_owner_returns_at_once()
{
    auto fetch = std::make_unique<BackgroundFetch>();
    const int before = hanging_lookups();
    QVERIFY(fetch->start<HttpResponse>(hanging_job(), [](HttpResponse) {}));
    WAIT_FOR_LOOKUPS(before, 1);
    QElapsedTimer clock;
    clock.start();
    fetch.reset();
    VERIFY_AT_ONCE(clock);
    QVERIFY(BackgroundFetch::wait_for_workers(WORKER_ENDS));
}

void TestDeadResolver::changing_the_poll_interval_returns_at_once()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const int before = hanging_lookups();
    auto window = std::make_unique<FlareApp>(AppContext{DataPaths::in_folder(data.path()), hanging_settings()});
    QVERIFY(window->poll_in_flight());
    WAIT_FOR_LOOKUPS(before, 1);

    QElapsedTimer clock;
    clock.start();
    window->apply_settings(kept_choices(window)->opacity(), 60);
    window->update_flare(); // the next tick, on the new rhythm
    VERIFY_AT_ONCE(clock);
    QVERIFY(window->poll_in_flight());

    clock.restart();
    window->quit_app();
    window.reset();
    VERIFY_AT_ONCE(clock);
    QVERIFY(BackgroundFetch::wait_for_workers(WORKER_ENDS));
}

void TestDeadResolver::closing_windows_during_their_download_returns_at_once()
{
    const int before = hanging_lookups();
    auto regions = std::make_unique<RegionTrackerWindow>(hanging_settings());
    regions->refresh();
    AboutSources sources = AboutSources::from_settings(hanging_settings(), m_home.path());
    // No copy of the animation next to the program: the box downloads it.
    auto about = std::make_unique<AboutDialog>(sources);
    WAIT_FOR_LOOKUPS(before, 2);

    QElapsedTimer clock;
    clock.start();
    about.reset();
    VERIFY_AT_ONCE(clock);
    clock.restart();
    regions.reset();
    VERIFY_AT_ONCE(clock);
    QVERIFY(BackgroundFetch::wait_for_workers(WORKER_ENDS));
}

// The lookup shim must be in place before the C library is first used, so
// the test starts itself again with it preloaded.
int main(int argc, char **argv)
{
    const QByteArray shim = VANTREL_HANG_LOOKUP_LIBRARY;
    if (!QByteArray(qgetenv("LD_PRELOAD")).contains(shim)) {
        qputenv("LD_PRELOAD", shim);
        // Under AddressSanitizer the shim comes before its runtime, which it
        // tolerates when told.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        ::execv("/proc/self/exe", argv);
        return 127;
    }
    QApplication app(argc, argv);
    TestDeadResolver test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deadresolver.moc"
