// The flux feed behind a CDN: while the copy that last answered cannot have
// changed (its max-age less its Age), a poll is answered from the kept series
// without a request; a plain server's answers (no such headers, or no-cache)
// leave every poll to ask.

#include "core/tuning.h"
#include "feeds/fluxfeedclient.h"

#include "tests/support/feedanswer.h"
#include "tests/support/loopbackserver.h"

#include <QtTest/QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vantrel;

class TestCdnCopy final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void polls_ask_only_when_the_copy_can_be_new_data();
    void polls_ask_only_when_the_copy_can_be_new();
};

void TestCdnCopy::polls_ask_only_when_the_copy_can_be_new_data()
{
    QTest::addColumn<QByteArray>("cache_control");
    QTest::addColumn<QByteArray>("age");
    QTest::addColumn<int>("requests");     // of three polls in a row
    QTest::addColumn<int>("expires_in_s"); // -1: no request planned
    QTest::newRow("a CDN's copy held 10 s") << "public, max-age=60"_ba << "10"_ba << 1 << 50;
    QTest::newRow("max-age alone") << "max-age=30"_ba << QByteArray() << 1 << 30;
    QTest::newRow("a copy already expired") << "max-age=60"_ba << "75"_ba << 3 << -1;
    QTest::newRow("no-cache") << "no-cache, max-age=60"_ba << "0"_ba << 3 << -1;
    QTest::newRow("a plain server") << QByteArray() << QByteArray() << 3 << -1;
    QTest::newRow("a max-age that is no number") << "max-age=6O"_ba << QByteArray() << 3 << -1;
}

void TestCdnCopy::polls_ask_only_when_the_copy_can_be_new()
{
    QFETCH(QByteArray, cache_control);
    QFETCH(QByteArray, age);
    QFETCH(int, requests);
    QFETCH(int, expires_in_s);
    std::atomic<int> asked = 0;
    LoopbackServer server;
    server.http().Get(FLUX_FEED_PATH, [&](const httplib::Request &, httplib::Response &res) {
        ++asked;
        if (!cache_control.isEmpty())
            res.set_header("Cache-Control", cache_control.toStdString());
        if (!age.isEmpty())
            res.set_header("Age", age.toStdString());
        res.set_content(two_sample_feed("1e-06").toStdString(), "application/json");
    });
    QVERIFY(server.start());
    FluxFeedClient client(FluxFeedUrls{server.base_url() + QLatin1StringView(FLUX_FEED_PATH)}, FLUX_FEED_TIMEOUT,
                          [] { return 0ms; });

    const auto before = CdnSchedule::Clock::now();
    for (int poll = 0; poll < 3; ++poll)
        QCOMPARE(client.fetch()->reading.time, u"2026-08-12T08:55:00Z"_s);
    const auto after = CdnSchedule::Clock::now();

    QCOMPARE(asked.load(), requests);
    const std::optional<CdnSchedule::Instant> due = client.next_request();
    QCOMPARE(due.has_value(), expires_in_s >= 0);
    if (due) {
        const auto left = std::chrono::seconds(expires_in_s) + CDN_REQUEST_MARGIN;
        QVERIFY(*due >= before + left);
        QVERIFY(*due <= after + left);
    }
}

QTEST_GUILESS_MAIN(TestCdnCopy)

#include "tst_cdncopy.moc"
