// What the monitor says at a glance over a long run: how old its reading
// is, sounds on or off (and the voice with them), and the band absorbed at
// the user's station.

#include "app/flareapp.h"
#include "core/display/monitortext.h"
#include "core/radio/radioblackout.h"
#include "core/radio/solarposition.h"
#include "core/settings/usersettings.h"
#include "tests/support/handclock.h"
#include "tests/support/monitorfixture.h"
#include "tests/support/monitorparts.h"
#include "ui/desktop/announcer.h"
#include "ui/dialogs/dialogkeeper.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/speechgroup.h"
#include "ui/radiomap/radiomapwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vantrel;

namespace {

// A feed whose newest 0.1-0.8 nm sample is `flux` at `time_tag`.
QByteArray feed_at(const char *time_tag, const char *flux)
{
    // The flux text goes in without quotes, so it must be a valid JSON number such as 2.3e-05.
    // Each body holds one sample only, which makes its time tag the newest one.
    return QByteArray(R"([{"time_tag": ")") + time_tag + R"(", "satellite": 16, "flux": )" + flux +
           R"(, "energy": "0.1-0.8nm"}])";
}

// Stands in for the audio output: it makes no sound and lists what was asked for, in order. The
// window gets it as a raw pointer, so a test declares it before the windows that use it.
class RecordingPlayer final : public SoundPlayer
{
public:
    void play(AlertSound sound) override { played.append(sound); }
    QList<AlertSound> played;
};

} // namespace

// One fixture serves all the tests, while the data folder is new for each test and each data row.
// Qt Test finds the tests as private slots and pairs the_station_line with its rows through the
// _data suffix.
class TestFlareAppGlance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_monitor.start()); }
    // A new folder each time keeps the settings.conf and flares.csv of one test out of the next.
    void init() { QVERIFY(m_monitor.new_data_folder()); }
    void cleanup() { m_monitor.drop_data_folder(); }

    void a_start_without_data_says_so_in_the_tray();
    void an_old_reading_is_dimmed_until_a_new_one_comes();
    void sounds_off_plays_nothing_else_changes_and_is_kept();
    void speech_is_kept_and_silenced_with_the_sounds();
    void the_station_line_data();
    void the_station_line();

private:
    MonitorFixture m_monitor;
};

void TestFlareAppGlance::a_start_without_data_says_so_in_the_tray()
{
    const auto window = m_monitor.make_window();
    QCOMPARE(monitor_tray(window)->icon()->toolTip(), u"Vantrel\nNo data yet - waiting for the first reading"_s);
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::None);
    // No sound was asked for: the audio back end has not started.
    QVERIFY(!part<SoundSet>(window)->loaded());
}

// An outage, then a feed that answers but repeats its newest sample: the
// reading grows old by the monotonic clock; a new sample brings it back.
void TestFlareAppGlance::an_old_reading_is_dimmed_until_a_new_one_comes()
{
    // The clock moves only when the test advances it, so the ages below are exact and need no
    // waiting.
    HandClock clock(twelve_oh_three());
    m_monitor.feed.set(200, feed_at("2026-08-12T08:55:00Z", "2.3e-05"));
    const auto window = m_monitor.make_window({}, clock.feed_clock());
    const QString time_line = u"Time: 2026-08-12 08:55:00 UTC"_s;
    QCOMPARE(label(window, "time_label")->text(), time_line);
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::M);
    // Taken while the reading is fresh, to compare with once the grey has gone again.
    const QColor class_colour = text_colour(label(window, "class_label"));
    const QColor reading_colour = text_colour(label(window, "flux_label"));

    m_monitor.feed.set(503, {});
    clock.advance(80s);
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "time_label")->text(), time_line); // two intervals and a minute: not yet
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::M);

    // The feed is back but frozen: the same newest sample is no new reading.
    m_monitor.feed.set(200, feed_at("2026-08-12T08:55:00Z", "2.3e-05"));
    // 80 s and 7 min make 500 s since the sample was first read, shown as 8 whole minutes.
    clock.advance(7min);
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "time_label")->text(), time_line + u" (8 min old)"_s);
    // Grey, as an outage's class.
    for (const char *name : {"sat_label", "time_label", "flux_label", "class_label", "radio_label"})
        QCOMPARE(text_colour(label(window, name)), QColor(u"gray"_s));
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::Outage);
    // The tray words a frozen feed like an outage, although the last poll was answered. 12:03 is
    // when the sample was first read, not its own time of 08:55.
    QCOMPARE(monitor_tray(window)->icon()->toolTip(), u"Vantrel\nNo data since 12:03 UTC (8 min) - retrying"_s);
    QVERIFY2(radio_map_window()->title().endsWith(u"stale reading"_s), qPrintable(radio_map_window()->title()));

    // A tag one minute later is enough to count as new. The hand clock stands still here, so the
    // dimming ends because of the sample and not because of the time.
    m_monitor.feed.set(200, feed_at("2026-08-12T08:56:00Z", "2.4e-05"));
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "time_label")->text(), u"Time: 2026-08-12 08:56:00 UTC"_s);
    QCOMPARE(text_colour(label(window, "flux_label")), reading_colour);
    QCOMPARE(text_colour(label(window, "class_label")), class_colour);
    // The radio line takes the class colour.
    QCOMPARE(text_colour(label(window, "radio_label")), QColor(u"orange"_s));
    QCOMPARE(monitor_tray(window)->mark(), TrayMark::M);
    QCOMPARE(monitor_tray(window)->icon()->toolTip(), u"Vantrel\nM2.4 - R1 Minor radio blackout"_s);
    QVERIFY(!radio_map_window()->title().contains(u"stale"_s));
}

void TestFlareAppGlance::sounds_off_plays_nothing_else_changes_and_is_kept()
{
    // Both windows below open this same path; the file is all that carries the choice from the
    // first to the second.
    const QString settings_path = m_monitor.data_file(u"settings.conf"_s);
    RecordingPlayer player;
    {
        // The inner block destroys this window before the next one is built, as between two runs
        // of the program.
        auto window = m_monitor.make_window({}, {}, std::make_shared<UserSettings>(settings_path), &player);
        QVERIFY(monitor_tray(window)->sounds_action()->isChecked());
        // trigger() flips the check mark and emits triggered as a click does; setChecked() would
        // not emit that signal.
        monitor_tray(window)->sounds_action()->trigger(); // off, from the tray
        QVERIFY(!kept_choices(window)->sounds_on());

        m_monitor.feed.set(200, feed_at("2026-08-12T08:55:00Z", "2.3e-05"));
        QVERIFY(poll_now(*window));
        QCOMPARE(label(window, "class_label")->text(), u"Class: M2.3"_s);
        QVERIFY(player.played.isEmpty());
        // Turning sounds off must not stop the log: the M2.3 class change is still written.
        QVERIFY(QFile(m_monitor.data_file(u"flares.csv"_s)).size() > 0);
    }
    auto next = m_monitor.make_window({}, {}, std::make_shared<UserSettings>(settings_path), &player);
    QVERIFY(!kept_choices(next)->sounds_on());
    QVERIFY(!monitor_tray(next)->sounds_action()->isChecked());
    m_monitor.feed.set(200, feed_at("2026-08-12T08:56:00Z", "1.2e-04"));
    QVERIFY(poll_now(*next));
    QVERIFY(player.played.isEmpty());

    next->set_sounds_on(true);
    m_monitor.feed.set(200, feed_at("2026-08-12T08:57:00Z", "5.5e-04"));
    QVERIFY(poll_now(*next));
    // The whole list is compared: X5.5 gives x5 and nothing stands before it, so sounds skipped
    // while off are not made up for later.
    QCOMPARE(player.played, QList<AlertSound>{AlertSound::x5});
}

void TestFlareAppGlance::speech_is_kept_and_silenced_with_the_sounds()
{
    const QString settings_path = m_monitor.data_file(u"settings.conf"_s);
    RecordingPlayer player;
    {
        auto window = m_monitor.make_window({}, {}, std::make_shared<UserSettings>(settings_path), &player);
        window->open_settings();
        SettingsDialog *dialog = dialogs(window)->settings();
        SpeechGroup *group = dialog->speech_group;
        QVERIFY(!group->on_cb->isChecked());
        QCOMPARE(group->level_combo->currentText(), u"M1.0"_s);
        group->on_cb->setChecked(true);
        // findText() gives -1 for a missing entry, which would clear the choice; the check for
        // X1.0 in the next window would then fail.
        group->level_combo->setCurrentIndex(group->level_combo->findText(u"X1.0"_s));
        // Applying is what keeps the choices; the reject() after it only closes the dialog and
        // must not undo them.
        QVERIFY(dialog->_apply());
        dialog->reject();
    }
    auto next = m_monitor.make_window({}, {}, std::make_shared<UserSettings>(settings_path), &player);
    next->open_settings();
    SpeechGroup *group = dialogs(next)->settings()->speech_group;
    QVERIFY(group->on_cb->isChecked());
    QCOMPARE(group->level_combo->currentText(), u"X1.0"_s);
    dialogs(next)->settings()->reject();

    QSignalSpy spoken(next->announcer(), &Announcer::spoken);
    next->set_sounds_on(false);
    // X2.3 is above the X1.0 level kept earlier, so only the sounds switch can hold the voice
    // back.
    m_monitor.feed.set(200, feed_at("2026-08-12T08:55:00Z", "2.3e-04"));
    QVERIFY(poll_now(*next));
    QVERIFY(spoken.isEmpty());
    next->set_sounds_on(true);
    m_monitor.feed.set(200, feed_at("2026-08-12T08:56:00Z", "5.5e-04"));
    QVERIFY(poll_now(*next));
    // Exactly one: the X2.3 passed over in silence is not spoken afterwards.
    QCOMPARE(spoken.size(), 1);
    QVERIFY2(spoken[0][0].toString().startsWith(u"X5.5 flare"_s), qPrintable(spoken[0][0].toString()));
}

void TestFlareAppGlance::the_station_line_data()
{
    QTest::addColumn<QString>("reading_time");
    QTest::addColumn<QString>("line");
    // The Sun over 14.91 N 47.52 E at 08:55 UTC: JO62 sees the X2.3's
    // 28.6 MHz fall to 22 MHz; at 22:00 UTC it is night there. The
    // computer's clock is half a day on: the reading's time counts.
    QTest::newRow("day side") << u"2026-08-12T08:55:00Z"_s << u"At JO62: HF up to 22 MHz absorbed"_s;
    QTest::newRow("night side") << u"2026-08-12T22:00:00Z"_s << u"At JO62: night side, no absorption"_s;
}

void TestFlareAppGlance::the_station_line()
{
    QFETCH(QString, reading_time);
    QFETCH(QString, line);
    const UtcTime read = *parse_time_tag(reading_time);
    // 08:55 becomes 20:55 and 22:00 becomes 10:00 the next day. Day and night at JO62 would swap
    // if the line went by this clock, and both rows would fail.
    HandClock clock(read + std::chrono::hours(12));
    // The temporary from toLatin1() lives until the end of this statement, and feed_at copies the
    // text before that.
    m_monitor.feed.set(200, feed_at(reading_time.toLatin1().constData(), "2.3e-04"));
    const auto window = m_monitor.make_window({}, clock.feed_clock());
    QCOMPARE(label(window, "radio_label")->text(), radio_line_text(2.3e-04));

    window->set_station(u"ZZ99"_s); // not a locator: no station
    window->set_station(u"jo62"_s);
    // The sample is the same as before, yet the poll must still bring the new station into the
    // line. The locator was typed in lower case and shows as JO62.
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "radio_label")->text(), radio_line_text(2.3e-04) + u'\n' + line);
    QVERIFY(monitor_tray(window)->icon()->toolTip().endsWith(u'\n' + line));
    // The window widens to the longer line rather than cutting it.
    window->show();
    // The narrowest size allowed is the hard case; activate() then lays the window out at once, so
    // the widths compared next are current.
    window->resize(window->minimumWidth(), window->height());
    window->layout()->activate();
    QVERIFY(label(window, "radio_label")->width() >= label(window, "radio_label")->sizeHint().width());
    // The map's Sun follows the reading's time too; twelve hours' difference would put it about
    // 180 degrees away.
    QCOMPARE(radio_map_window()->subsolar().lon, subsolar_point(read).lon);

    // An empty station takes the second line away again at the next poll.
    window->set_station({});
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "radio_label")->text(), radio_line_text(2.3e-04));
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFlareAppGlance)
#include "tst_flareappglance.moc"
