// The user's command run for real: a script on the PATH records what it is
// given, one holds on until the test lets it go, one cannot start.

#include "core/automation/commandrunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

// Writes "run-<event>-<class>" with its arguments and the VANTREL_ variables,
// then holds on while a file "hold" exists.
constexpr char RELAY_SCRIPT[] = R"(#!/bin/sh
out="$RELAY_DIR/run-$VANTREL_EVENT-$VANTREL_CLASS"
{ printf 'args:'; for a in "$@"; do printf ' [%s]' "$a"; done; echo; env | grep '^VANTREL_' | sort; } > "$out.tmp"
mv "$out.tmp" "$out"
while [ -e "$RELAY_DIR/hold" ]; do sleep 0.05; done
)";

// Runs CommandRunner against real child processes and judges it by what they leave behind.
// initTestCase puts a shell script in m_bin and that folder on the PATH; each run writes one file
// into m_dir, which runs() and run_text() read back. A file named "hold" keeps the scripts alive,
// so a test can post events while a command runs. Processes start and end on their own time, so
// results are awaited with the QTRY macros, and init empties m_dir so that one test does not see
// the runs of another.
AutomationEvent event_of(AutomationEventKind kind, const QString &flare_class)
{
    AutomationEvent event;
    event.kind = kind;
    event.flare_class = flare_class;
    // The flux is the same whatever class is given: M2.1 here is just text that ends up in the
    // file name.
    event.flux = 2.3e-04;
    event.level_flux = 2.3e-04;
    event.phase = u"peak"_s;
    event.time_utc = u"2026-01-01T01:14:00Z"_s;
    event.satellite = u"GOES-16"_s;
    event.radio_level = 3;
    return event;
}

// Ticks every event kind, so no post is ignored for its kind.
CommandChoice relay(const QString &program = u"vantrel-test-relay"_s, const QString &arguments = {})
{
    CommandChoice choice;
    choice.program = program;
    choice.arguments = arguments;
    choice.on.fill(true);
    return choice;
}

} // namespace

class TestCommandRunner final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void the_script_gets_its_words_and_the_reading();
    void the_next_event_waits_for_a_running_command();
    void a_command_past_its_time_is_left_running_and_the_next_event_dropped();
    void a_program_that_cannot_start_is_told_once();

private:
    QStringList runs() const
    {
        // QDir::Time lists the newest first, so Reversed gives the runs oldest first. The pattern
        // leaves out the "hold" file.
        return QDir(m_dir.path()).entryList({u"run-*"_s}, QDir::Files, QDir::Time | QDir::Reversed);
    }
    QString run_text(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Only the existence of the file counts, not its content. The script looks every 0.05 s, so a
    // command ends shortly after the file is removed.
    void hold(bool on)
    {
        QFile file(m_dir.filePath(u"hold"_s));
        if (on)
            QVERIFY(file.open(QIODevice::WriteOnly));
        else
            QVERIFY(file.remove());
    }

    // Kept apart from m_dir, because init deletes all files there and the script must outlive the
    // single tests.
    QTemporaryDir m_bin;
    QTemporaryDir m_dir;
};

void TestCommandRunner::initTestCase()
{
    QVERIFY(m_bin.isValid() && m_dir.isValid());
    QFile script(m_bin.filePath(u"vantrel-test-relay"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(RELAY_SCRIPT);
    // Closed before the first run: Linux refuses to execute a file that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Never given the execute bit, so starting it fails with "Permission denied".
    QFile plain(m_bin.filePath(u"not-executable"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // The user's environment reaches the command: the script finds its folder there.
    qputenv("RELAY_DIR", QFile::encodeName(m_dir.path()));
    // The test folder goes in front, and the old PATH stays because the script itself needs env,
    // sort, mv and sleep.
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
}

void TestCommandRunner::init()
{
    // This also removes a "hold" left by a failed test, which would keep later scripts from
    // ending.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

void TestCommandRunner::the_script_gets_its_words_and_the_reading()
{
    CommandRunner runner;
    // Quotes make "antenna one" a single word, while $(touch pwned) must arrive as plain text. A
    // shell in between would run it and create the file looked for below.
    runner.set_choice(relay(u"vantrel-test-relay"_s, u"--relay 2 \"antenna one\" \"$(touch pwned)\""_s));
    AutomationEvent event = event_of(AutomationEventKind::peak, u"X2.3"_s);
    event.satellite = u"GOES-16;$(touch pwned)"_s;
    event.station_band = u"HF up to 28 MHz absorbed"_s;
    runner.post(event);

    // The script writes to a .tmp name and renames it when done, so a file under its final name is
    // complete.
    QTRY_COMPARE(runs(), QStringList{u"run-peak-X2.3"_s});
    const QStringList lines = run_text(runs().front()).split(u'\n', Qt::SkipEmptyParts);
    // The script sorts the variables, which fixes the order of the lines.
    QCOMPARE(lines,
             (QStringList{u"args: [--relay] [2] [antenna one] [$(touch pwned)]"_s, u"VANTREL_CLASS=X2.3"_s,
                          u"VANTREL_EVENT=peak"_s, u"VANTREL_FLUX=2.300e-04"_s, u"VANTREL_PHASE=peak"_s,
                          u"VANTREL_RADIO_LEVEL=R3"_s, u"VANTREL_SATELLITE=GOES-16;$(touch pwned)"_s,
                          u"VANTREL_STATION_BAND=HF up to 28 MHz absorbed"_s,
                          u"VANTREL_TIME_UTC=2026-01-01T01:14:00Z"_s}));
    QVERIFY(!QFile::exists(m_dir.filePath(u"pwned"_s)));
    QVERIFY(!QFile::exists(u"pwned"_s));
    // The file appears before the script exits, so the status needs its own wait.
    QTRY_VERIFY(runner.status().startsWith(u"Ran \"vantrel-test-relay\" for peak X2.3"_s));
}

void TestCommandRunner::the_next_event_waits_for_a_running_command()
{
    hold(true);
    // With an hour allowed, the first command cannot run past its time, so later events wait
    // instead of being dropped.
    CommandRunner runner(1h);
    QSignalSpy started(&runner, &CommandRunner::started);
    QSignalSpy ended(&runner, &CommandRunner::ended);
    runner.set_choice(relay());
    runner.post(event_of(AutomationEventKind::class_change, u"M2.1"_s));
    QTRY_COMPARE(runs(), QStringList{u"run-class_change-M2.1"_s});
    // M4.7 takes the one waiting place of its kind and X1.0 then replaces it.
    runner.post(event_of(AutomationEventKind::class_change, u"M4.7"_s));
    runner.post(event_of(AutomationEventKind::class_change, u"X1.0"_s));
    // Another kind is not held up.
    runner.post(event_of(AutomationEventKind::peak, u"X2.3"_s));
    QTRY_COMPARE(runs().size(), 2);
    // The two starts are M2.1 and the peak X2.3; X1.0 is still waiting.
    QCOMPARE(started.size(), 2);

    hold(false);
    // The newest waiting event runs once the first has ended; the one before it never.
    QTRY_COMPARE(ended.size(), 3);
    QCOMPARE(started.size(), 3);
    QVERIFY(runs().contains(u"run-class_change-X1.0"_s));
    QVERIFY(!runs().contains(u"run-class_change-M4.7"_s));
}

void TestCommandRunner::a_command_past_its_time_is_left_running_and_the_next_event_dropped()
{
    hold(true);
    // With a limit of zero, the first command is past its time as soon as another event of its
    // kind comes.
    CommandRunner runner(0ms);
    QSignalSpy ended(&runner, &CommandRunner::ended);
    runner.set_choice(relay());
    runner.post(event_of(AutomationEventKind::peak, u"X2.3"_s));
    QTRY_COMPARE(runs(), QStringList{u"run-peak-X2.3"_s});
    runner.post(event_of(AutomationEventKind::peak, u"X3.0"_s));
    QTRY_COMPARE(
        runner.status(),
        u"The command for peak still runs after 0 s: left running, peak events dropped until it ends"_s);

    hold(false);
    // The end must be noticed before X3.1 is posted, or that event would be dropped like X3.0.
    QTRY_COMPARE(ended.size(), 1);
    runner.post(event_of(AutomationEventKind::peak, u"X3.1"_s));
    QTRY_COMPARE(ended.size(), 2);
    QCOMPARE(runs(), (QStringList{u"run-peak-X2.3"_s, u"run-peak-X3.1"_s}));
}

void TestCommandRunner::a_program_that_cannot_start_is_told_once()
{
    CommandRunner runner;
    QSignalSpy told(&runner, &CommandRunner::status_changed);
    runner.set_choice(relay(u"/nonexistent/relay"_s));
    runner.post(event_of(AutomationEventKind::peak, u"X2.3"_s));
    // The same program fails for another kind and adds no message: a failure is told once per
    // choice, not once per kind.
    runner.post(event_of(AutomationEventKind::class_change, u"X2.3"_s));
    runner.set_choice(relay(m_bin.filePath(u"not-executable"_s)));
    runner.post(event_of(AutomationEventKind::peak, u"X2.3"_s));
    // A bare name is searched on the PATH, so its failure reads differently from that of a full
    // path.
    runner.set_choice(relay(u"no-such-relay"_s));
    runner.post(event_of(AutomationEventKind::peak, u"X2.3"_s));
    runner.set_choice(relay());
    runner.post(event_of(AutomationEventKind::peak, u"X2.3"_s));

    // Five posts give four messages: one for each of the three failing choices and one for the run
    // that works.
    QTRY_COMPARE(told.size(), 4);
    QCOMPARE(told.at(0).at(0).toString(),
             u"Cannot start the command \"/nonexistent/relay\": No such file or directory"_s);
    QCOMPARE(told.at(1).at(0).toString(), u"Cannot start the command \"%1\": Permission denied"_s.arg(
                                              m_bin.filePath(u"not-executable"_s)));
    QCOMPARE(told.at(2).at(0).toString(),
             u"Cannot start the command \"no-such-relay\": not found on the PATH"_s);
    QVERIFY(told.at(3).at(0).toString().startsWith(u"Ran "_s));
}

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
