// The monitor window's tracking and alert stages against a real HTTP server
// on 127.0.0.1: the flare log in the data folder of a temporary home, the
// rise and phase labels, the class-change sounds, outages, the "Open Flare
// Log" button and the release of the sound set at quit.

#include "app/flareapp.h"
#include "core/flare/soundplayer.h"
#include "log/flarelog.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"

#include "tests/support/feedanswer.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/tinywav.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Two long-band samples a minute apart.
QByteArray feed_body(double older_flux, double newest_flux)
{
    return QStringLiteral(R"([{"time_tag": "2026-08-12T08:54:00Z", "satellite": 16, "flux": %1, "energy": "0.1-0.8nm"},)"
                          R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": %2, "energy": "0.1-0.8nm"}])")
        .arg(older_flux, 0, 'g', 17)
        .arg(newest_flux, 0, 'g', 17)
        .toUtf8();
}

class RecordingPlayer final : public SoundPlayer
{
public:
    void play(AlertSound sound) override { played.append(sound); }
    QList<AlertSound> played;
};

// Receives what the window hands to the desktop's default handler.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

const QString LOG_HEADER = u"logged_at_local,event_time_utc,satellite,flux,class,note"_s;

} // namespace

class TestFlareAppTracking final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void first_poll_writes_header_and_class_change();
    void poll_shows_rise_and_phase();
    void class_changes_play_their_sounds();
    void outage_leaves_tracking_alone();
    void open_flare_log_button();
    void quit_releases_the_sound_set();

private:
    // A monitor window on the loopback feed; its first poll answered unless
    // the test looks at it before the event loop runs.
    // Class-change sounds go to `player` when given.
    std::unique_ptr<FlareApp> make_window(bool wait_for_first_poll = true, SoundPlayer *player = nullptr);
    QString flare_log_path() const;

    FeedAnswer m_feed;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestFlareAppTracking::initTestCase()
{
    qunsetenv("VANTREL_EXTRACT_DIR");
    qunsetenv("VANTREL_DATA_DIR");
    m_server = std::make_unique<LoopbackServer>();
    m_server->http().Get(FLUX_FEED_PATH, [this](const httplib::Request &, httplib::Response &res) {
        m_feed.answer(res);
    });
    QVERIFY(m_server->start());
}

void TestFlareAppTracking::init()
{
    // Nothing of the run may land in the real home folder.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("HOME", m_home->path().toLocal8Bit());
    m_feed.set(200, feed_body(2.2e-05, 2.3e-05));
}

void TestFlareAppTracking::cleanup()
{
    m_home.reset();
}

std::unique_ptr<FlareApp> TestFlareAppTracking::make_window(bool wait_for_first_poll, SoundPlayer *player)
{
    Settings settings;
    settings.set_host(Host::SwpcData, m_server->base_url());
    const QString data_dir = get_app_data_dir();
    AppContext context{DataPaths::in_folder(data_dir), settings};
    context.sound_player = player;
    auto window = std::make_unique<FlareApp>(std::move(context));
    if (wait_for_first_poll)
        wait_for_poll(*window);
    return window;
}

QString TestFlareAppTracking::flare_log_path() const
{
    return QDir(m_home->path()).filePath(u".local/share/Vantrel/flares.csv"_s);
}

void TestFlareAppTracking::first_poll_writes_header_and_class_change()
{
    const auto window = make_window();

    QFile log(flare_log_path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last terminator
    QCOMPARE(lines[0], LOG_HEADER.toUtf8());
    const QList<QByteArray> fields = lines[1].split(',');
    QCOMPARE(fields.size(), 6);
    QVERIFY(QDateTime::fromString(QString::fromLatin1(fields[0]), u"yyyy-MM-dd HH:mm:ss"_s).isValid());
    QCOMPARE(fields.mid(1), (QList<QByteArray>{"2026-08-12T08:55:00Z", "GOES-16", "2.300e-05", "M2.3", "class_change"}));
    // The class is remembered: the tray carries its mark.
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::M);
}

void TestFlareAppTracking::poll_shows_rise_and_phase()
{
    // +1e-06 W/m² in a minute: a strong rise from quiet at class M.
    m_feed.set(200, feed_body(2.2e-05, 2.32e-05));
    const auto window = make_window();
    QCOMPARE(label(window, "rise_label")->text(), u"Rise Rate: +2.00e-08/s"_s);

    m_feed.set(200, feed_body(2.2e-05, 4.6e-05));
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "rise_label")->text(), u"Rise Rate: +4.00e-07/s"_s);
    QCOMPARE(text_colour(label(window, "rise_label")), QColor(u"#ff3131"_s));
    QCOMPARE(label(window, "phase_label")->text(), u"Phase: RISING"_s);
    QCOMPARE(text_colour(label(window, "phase_label")), QColor(u"#ff9800"_s));
    QCOMPARE(label(window, "status_label")->text(), u"Status: STRONG RISE - possible flare onset"_s);
    QCOMPARE(text_colour(label(window, "status_label")), QColor(u"#ff9800"_s));
    // The class colour stage still runs after the tracking stage.
    QCOMPARE(text_colour(label(window, "class_label")), QColor(u"orange"_s));
}

void TestFlareAppTracking::class_changes_play_their_sounds()
{
    RecordingPlayer player;
    const auto window = make_window(true, &player);
    player.played.clear(); // the first poll's

    m_feed.set(200, feed_body(4.9e-04, 4.9e-04)); // X4.9
    QVERIFY(poll_now(*window));
    m_feed.set(200, feed_body(4.9e-04, 5.0e-04)); // X5.0
    QVERIFY(poll_now(*window));
    QVERIFY(poll_now(*window)); // the same class: nothing
    m_feed.set(200, feed_body(5.0e-04, 9.9e-05)); // M9.9
    QVERIFY(poll_now(*window));
    m_feed.set(200, feed_body(9.9e-05, 5e-07)); // B5.0: a row, no sound
    QVERIFY(poll_now(*window));

    QCOMPARE(player.played, (QList<AlertSound>{AlertSound::x, AlertSound::x5, AlertSound::m}));
    QFile log(flare_log_path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count("class_change"), 5);
}

void TestFlareAppTracking::outage_leaves_tracking_alone()
{
    m_feed.set(200, feed_body(2.2e-05, 4.6e-05));
    RecordingPlayer player;
    const auto window = make_window(true, &player);
    player.played.clear(); // the first poll's
    QCOMPARE(label(window, "phase_label")->text(), u"Phase: RISING"_s);
    const QByteArray log_before = [this] {
        QFile log(flare_log_path());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }();

    m_feed.set(503, {});
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "rise_label")->text(), u"Rise Rate: -"_s);
    QCOMPARE(text_colour(label(window, "rise_label")), QColor(u"gray"_s));
    QCOMPARE(label(window, "phase_label")->text(), u"Phase: RISING"_s);
    // The last class stays, and so its mark while the reading is current.
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::M);

    // Back with the same class, level now: no row, no sound, and the rise
    // holds (from quiet a level flux would be quiet).
    m_feed.set(200, feed_body(4.6e-05, 4.6e-05));
    QVERIFY(poll_now(*window));
    QVERIFY(player.played.isEmpty());
    QCOMPARE(label(window, "phase_label")->text(), u"Phase: RISING"_s);
    QFile log(flare_log_path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), log_before);
}

void TestFlareAppTracking::open_flare_log_button()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    const auto window = make_window();
    QCOMPARE(button(window, "open_log_btn")->toolTip(), flare_log_path());

    QFile log(flare_log_path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray content = log.readAll();
    log.close();
    QTest::mouseClick(button(window, "open_log_btn"), Qt::LeftButton);
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(flare_log_path())});
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), content);
    log.close();

    // A missing log is created with its header line before it is opened.
    QVERIFY(QFile::remove(flare_log_path()));
    window->open_flare_log();
    QCOMPARE(catcher.urls.size(), 2);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray(FLARE_LOG_HEADER) + platform::LINE_TERMINATOR);
    log.close();
    QDesktopServices::unsetUrlHandler(u"file"_s);
}

void TestFlareAppTracking::quit_releases_the_sound_set()
{
    // The sounds are found in the extraction folder when none lie next to
    // the executable.
    QTemporaryDir extracted;
    QVERIFY(QDir(extracted.path()).mkpath(u"sound"_s));
    for (const char *name : {"c-class-flare-detected.wav", "m-class-flare-detected.wav", "x-class-flare-detected.wav",
                             "x5-class-flare-detected.wav", "x10-class-flare-detected.wav",
                             "x50-class-flare-detected.wav"}) {
        QFile out(QDir(extracted.path()).filePath(u"sound/"_s + QString::fromLatin1(name)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(tiny_pcm_wav());
    }
    qputenv("VANTREL_EXTRACT_DIR", extracted.path().toLocal8Bit());
    // Looked at before the event loop runs: without an audio device Qt
    // reports every loaded effect's volume as 1.
    const auto window = make_window(false);
    // The quit sequence would hand a set extraction folder to the cleanup helper.
    qunsetenv("VANTREL_EXTRACT_DIR");
    const QList<QSoundEffect *> effects = {
        sound_effect(window, AlertSound::c),   sound_effect(window, AlertSound::m),
        sound_effect(window, AlertSound::x),   sound_effect(window, AlertSound::x5),
        sound_effect(window, AlertSound::x10), sound_effect(window, AlertSound::x50)};
    for (QSoundEffect *effect : effects)
        QVERIFY(!effect->source().isEmpty());
    QCOMPARE(sound_effect(window, AlertSound::x50)->source().fileName(), u"x50-class-flare-detected.wav"_s);
    QCOMPARE(sound_effect(window, AlertSound::m)->volume(), 0.9f);
    // The first poll's class, M2.3, plays the M sound; looped, so that it is
    // still playing at quit on a machine with a real audio device too.
    sound_effect(window, AlertSound::m)->setLoopCount(QSoundEffect::Infinite);
    QVERIFY(wait_for_poll(*window));
    QTRY_VERIFY(sound_effect(window, AlertSound::m)->isPlaying());
    window->quit_app();
    QVERIFY(!sound_effect(window, AlertSound::m)->isPlaying());
    for (QSoundEffect *effect : effects) {
        QVERIFY(!effect->isPlaying());
        QVERIFY(effect->source().isEmpty());
    }
}

QTEST_MAIN(TestFlareAppTracking)
#include "tst_flareapptracking.moc"
