// The poll cycle on conditional requests: a monitor whose feed answers
// `304 Not Modified` while the data stands still must show, log, sound and
// graph exactly what a monitor that fetched the whole body every time does.

#include "app/flareapp.h"
#include "core/flare/soundplayer.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/alert/xclassalertwindow.h"

#include "tests/support/loopbackserver.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <atomic>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

class RecordingPlayer final : public SoundPlayer
{
public:
    void play(AlertSound sound) override { played.append(sound); }
    QList<AlertSound> played;
};

// Newest long-band flux of each minute: a quiet start, an X-class flare with
// its rise, peak and decay, and the calm after it.
const std::vector<double> FLUX_BY_MINUTE = {4e-07, 4.1e-07, 2e-06, 9e-06, 3e-05, 8e-05, 1.6e-04, 2.1e-04,
                                            2.0e-04, 1.5e-04, 9e-05, 4e-05, 1e-05, 3e-06, 9e-07};

// The feed as it stood after `minutes` minutes: one sample per minute so far.
QByteArray feed_at(std::size_t minutes)
{
    QByteArray body = "[";
    for (std::size_t m = 0; m < minutes; ++m) {
        if (m > 0)
            body += ", ";
        body += R"({"time_tag": "2026-08-12T08:)" + QByteArray::number(qulonglong(10 + m))
            + R"(:00Z", "satellite": 16, "flux": )" + QByteArray::number(FLUX_BY_MINUTE[m], 'g', 6)
            + R"(, "energy": "0.1-0.8nm"})";
    }
    return body + "]";
}

// Serves the feed at the minute the test sets, with or without validators.
class MinuteFeed final
{
public:
    explicit MinuteFeed(bool validators)
        : m_validators(validators)
    {
    }
    void set_minutes(std::size_t minutes) { m_minutes = minutes; }
    int not_modified_count() const { return m_not_modified; }

    void answer(const httplib::Request &req, httplib::Response &res)
    {
        const std::size_t minutes = m_minutes;
        if (m_validators) {
            const std::string etag = "\"v" + std::to_string(minutes) + "\"";
            res.set_header("ETag", etag);
            if (req.get_header_value("If-None-Match") == etag) {
                res.status = 304;
                ++m_not_modified;
                return;
            }
        }
        res.set_content(feed_at(minutes).toStdString(), "application/json");
    }

private:
    const bool m_validators;
    std::atomic<std::size_t> m_minutes = 1;
    std::atomic<int> m_not_modified = 0;
};

// Everything a poll leaves for the user to see, hear or find in the log.
QStringList observe(const FlareApp &app, const RecordingPlayer &player, const FlareLog &log)
{
    QStringList out;
    for (const QLabel *label : std::initializer_list<const QLabel *>{
             label(app, "sat_label"), label(app, "time_label"), label(app, "flux_label"),
             label(app, "class_label"), label(app, "rise_label"), label(app, "phase_label"),
             label(app, "status_label")})
        out << label->text() + u" | "_s + text_colour(const_cast<QLabel *>(label)).name();
    out << u"sounds %1"_s.arg(player.played.size());
    for (const AlertSound sound : player.played)
        out << u"sound %1"_s.arg(int(sound));
    // The local time a row was written at differs between the two runs.
    for (const FlareLogRow &row : log.read_rows().to_list())
        out << row.event_time + u',' + row.sat + u',' + row.flux + u',' + row.flare_class + u',' + row.note;
    out << u"graph %1 %2"_s.arg(graph_window()->points().size()).arg(graph_window()->flare_class());
    if (!graph_window()->points().empty())
        out << QString::number(graph_window()->points().back().flux, 'g', 17);
    out << u"alert %1"_s.arg(x_alert_window()->isVisible());
    return out;
}

} // namespace

class TestFlareAppConditional final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void not_modified_polls_run_as_full_ones();
};

void TestFlareAppConditional::initTestCase()
{
    static QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestFlareAppConditional::not_modified_polls_run_as_full_ones()
{
    MinuteFeed conditional(true);
    MinuteFeed plain(false);
    LoopbackServer conditional_server;
    LoopbackServer plain_server;
    conditional_server.http().Get(FLUX_FEED_PATH, [&](const httplib::Request &req, httplib::Response &res) {
        conditional.answer(req, res);
    });
    plain_server.http().Get(FLUX_FEED_PATH, [&](const httplib::Request &req, httplib::Response &res) {
        plain.answer(req, res);
    });
    QVERIFY(conditional_server.start());
    QVERIFY(plain_server.start());

    QTemporaryDir conditional_data;
    QTemporaryDir plain_data;
    const auto make_app = [](const LoopbackServer &server, const QTemporaryDir &data, SoundPlayer *player) {
        Settings settings;
        settings.set_host(Host::SwpcData, server.base_url());
        AppContext context{DataPaths::in_folder(data.path()), settings};
        context.sound_player = player;
        auto app = std::make_unique<FlareApp>(std::move(context));
        poll_timer(app)->stop(); // the test drives the polls
        wait_for_poll(*app);
        return app;
    };
    RecordingPlayer with_304_sounds;
    RecordingPlayer with_200_sounds;
    const auto with_304 = make_app(conditional_server, conditional_data, &with_304_sounds);
    const auto with_200 = make_app(plain_server, plain_data, &with_200_sounds);
    graph_window()->show();
    graph_window()->show();
    const FlareLog with_304_log(DataPaths::in_folder(conditional_data.path()).flare_log_path);
    const FlareLog with_200_log(DataPaths::in_folder(plain_data.path()).flare_log_path);

    // Six polls a minute, as at the default interval: five of them unchanged.
    for (std::size_t minutes = 1; minutes <= FLUX_BY_MINUTE.size(); ++minutes) {
        conditional.set_minutes(minutes);
        plain.set_minutes(minutes);
        for (int poll = 0; poll < 6; ++poll) {
            QVERIFY(poll_now(*with_304));
            QVERIFY(poll_now(*with_200));
            QCOMPARE(observe(*with_304, with_304_sounds, with_304_log),
                     observe(*with_200, with_200_sounds, with_200_log));
        }
    }

    // The flare went through every stage, and nearly every poll was a 304.
    const QStringList seen = observe(*with_304, with_304_sounds, with_304_log);
    QVERIFY(seen.filter(u"class_change"_s).size() >= 4);
    QVERIFY(!seen.filter(u"peak:"_s).isEmpty());
    QVERIFY(!seen.filter(u"decay:"_s).isEmpty());
    QCOMPARE(conditional.not_modified_count(), int(FLUX_BY_MINUTE.size()) * 5 + 1);
}

QTEST_MAIN(TestFlareAppConditional)
#include "tst_flareappconditional.moc"
