// The flux feed fetched as the three-day file once and its six-hour file
// after it, against the feed simulation playing the recorded day: the poll
// cycle sees what it sees when every poll fetches the three-day file (every
// logged row, every reading, every plotted point), for a fraction of the
// bytes; the three-day file is fetched again only after a gap the six-hour
// file cannot fill, or from a host that has no six-hour file.

#include "core/poll/pollcycle.h"
#include "feeds/fluxfeedclient.h"
#include "log/flarelog.h"

#include "tests/support/loopbackserver.h"
#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/recording.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace vantrel::feedsim;

namespace {

const QString LOGGED_AT = u"2012-06-02 00:00:00"_s;

const Recording &recorded_day()
{
    static const Recording recording = [] {
        QString error;
        auto loaded = Recording::load(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s), error);
        if (!loaded)
            qFatal("the recorded day does not load: %s", qPrintable(error));
        return *loaded;
    }();
    return recording;
}

// The recorded day on the air at the minute the test sets, with the
// six-hour file beside the three-day one when asked.
class Air final
{
public:
    explicit Air(bool recent)
        : m_server([](std::int64_t at) { return recorded_day().body_at(at); }, [this] { return m_minute.load(); },
                   {FeedServer::Validators::minute_tag, 6})
    {
        if (recent)
            m_server.serve_recent([](std::int64_t at) { return recorded_day().body_at(at, RECENT_SPAN_MINUTES); });
        if (!m_server.start())
            qFatal("the feed simulation does not start");
    }

    void set_minute(std::int64_t minute) { m_minute = minute; }
    FeedServer &server() { return m_server; }
    FluxFeedUrls urls() const
    {
        return {m_server.host_url() + QLatin1StringView(FLUX_FEED_PATH),
                m_server.host_url() + QLatin1StringView(RECENT_FLUX_FEED_PATH)};
    }

private:
    std::atomic<std::int64_t> m_minute{0};
    FeedServer m_server;
};

// One way of fetching, polled through a poll cycle that logs.
struct Monitor
{
    explicit Monitor(const QString &log_path, FluxFeedUrls urls)
        : log(log_path, [] { return QDateTime::fromString(LOGGED_AT, u"yyyy-MM-dd HH:mm:ss"_s); })
        , cycle(&log)
        , client(std::move(urls))
    {
    }

    FlareLog log;
    PollCycle cycle;
    FluxFeedClient client;
};

QString plotted_points(const PollOutcome &outcome)
{
    if (!outcome.graph)
        return {};
    QString points;
    for (const FluxSample &sample : outcome.graph->fetch->series)
        points += sample.time_tag() + u' ' + QString::number(sample.flux, 'g', 17) + u' ' + sample.satellite.to_text() +
                  u';';
    for (const ShortBandSample &sample : outcome.graph->fetch->short_series)
        points += QString::number(sample.time.time_since_epoch().count()) + u' ' +
                  QString::number(sample.flux, 'g', 17) + u';';
    return points;
}

// What a poll shows, writes and draws, as text to compare.
QStringList seen(const PollOutcome &outcome)
{
    QStringList texts = {outcome.status.text,
                         outcome.rise.text,
                         outcome.phase ? outcome.phase->text : QString(),
                         outcome.rows.join(u'|'),
                         QString::fromLatin1(outcome.class_look.colour),
                         outcome.tray_tooltip};
    if (outcome.reading)
        texts << outcome.reading->flux << outcome.reading->flare_class << outcome.reading->time;
    if (outcome.graph)
        texts << QString::number(outcome.graph->rise_rate.value_or(0.0), 'g', 17)
              << outcome.graph->flare_class.text();
    texts << plotted_points(outcome);
    return texts;
}

} // namespace

class TestShortFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_real_day_polled_both_ways_is_the_same_day();
    void a_host_without_the_six_hour_file_still_answers();

private:
    QTemporaryDir m_dir;
};

void TestShortFile::a_real_day_polled_both_ways_is_the_same_day()
{
    // The whole day a poll a minute, two polls in some minutes (the second a
    // 304), and a suspend of seven hours in the afternoon.
    Air full_air(false);
    Air short_air(true);
    Monitor full(m_dir.filePath(u"full.csv"_s), {full_air.urls().full});
    Monitor brief(m_dir.filePath(u"short.csv"_s), short_air.urls());
    const std::int64_t first = recorded_day().first_minute();
    const std::int64_t suspended_from = first + 12 * 60;
    const std::int64_t woke_at = suspended_from + 7 * 60;

    int polls = 0;
    for (std::int64_t minute = first; minute <= recorded_day().last_minute(); ++minute) {
        if (minute >= suspended_from && minute < woke_at)
            continue;
        full_air.set_minute(minute);
        short_air.set_minute(minute);
        for (int poll = 0; poll < (minute % 7 == 0 ? 2 : 1); ++poll, ++polls) {
            const QStringList by_full = seen(full.cycle.run(full.client.fetch()));
            const QStringList by_short = seen(brief.cycle.run(brief.client.fetch()));
            if (by_short != by_full)
                QFAIL(qPrintable(u"minute %1: %2 against %3"_s.arg(minute - first).arg(by_short.join(u'\n'),
                                                                                    by_full.join(u'\n'))));
        }
    }

    QCOMPARE(brief.log.read_rows().to_list(), full.log.read_rows().to_list());
    QVERIFY(full.log.read_rows().to_list().size() > 100);
    QCOMPARE(full_air.server().requests(), polls);
    // The three-day file on the first poll and after the suspend (whose
    // six-hour file showed the gap), else the six-hour file.
    QCOMPARE(short_air.server().requests(), 2);
    QCOMPARE(short_air.server().recent_requests(), polls - 1);
}

void TestShortFile::a_host_without_the_six_hour_file_still_answers()
{
    Air air(false);
    FluxFeedClient client(air.urls());
    air.set_minute(recorded_day().first_minute() + 100);
    QVERIFY(!client.fetch()->reading.outage);
    air.set_minute(recorded_day().first_minute() + 101);

    const std::shared_ptr<const FluxFetch> fetch = client.fetch();

    QVERIFY(!fetch->reading.outage);
    QCOMPARE(fetch->reading.time, u"2012-06-01T01:41:00Z"_s);
    QCOMPARE(air.server().requests(), 2);
}

QTEST_GUILESS_MAIN(TestShortFile)

#include "tst_shortfile.moc"
