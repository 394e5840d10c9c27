// The voice: which events reach the engine (its choice, its level, the mute),
// one status line when there is no engine or it cannot speak, and the real
// flite engine, where the machine has Qt's plug-in for it, without audio.

#include "ui/desktop/announcer.h"

#include <QSignalSpy>
#include <QTextToSpeech>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Builds the event the tests announce. The level flux copies the flux and the phase is "rising"
// even for a peak or an end, so a caller that needs another combination changes the result, as the
// outage row does.
AutomationEvent event_of(AutomationEventKind kind, const QString &flare_class, double flux)
{
    AutomationEvent event;
    event.kind = kind;
    event.flare_class = flare_class;
    event.flux = flux;
    event.level_flux = flux;
    event.phase = u"rising"_s;
    // Two radio levels are enough for the sentences checked here: 5.2e-05 gives 1, read out as
    // "R1", and 2.3e-04 gives 3, read out as "R3".
    event.radio_level = flux >= 1e-04 ? 3 : 1;
    return event;
}

// An engine name Qt has no plug-in for: the announcer has no engine.
const QString NO_ENGINE = u"no-such-engine"_s;

} // namespace

// Each test builds its own Announcer, so no choice, level or mute carries over. Qt Test runs the
// slots in the order declared, and the last one changes an environment variable for the whole
// process.
class TestAnnouncer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speaks_what_its_choice_and_the_mute_let_through_data();
    void speaks_what_its_choice_and_the_mute_let_through();
    void without_an_engine_says_so_in_its_status();
    void try_is_silenced_by_the_mute();
    void flite_without_audio_says_why();
};

// The enums travel as int and are cast back in the test. An empty sentence stands for an event
// that must not be spoken.
void TestAnnouncer::speaks_what_its_choice_and_the_mute_let_through_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<double>("flux");
    QTest::addColumn<QString>("sentence");

    const int m1 = int(AutomationLevel::m1);
    const int x1 = int(AutomationLevel::x1);
    const int change = int(AutomationEventKind::class_change);
    QTest::newRow("off by default") << false << false << m1 << change << u"X2.3"_s << 2.3e-04 << QString();
    QTest::newRow("on, a class change from M1") << true << false << m1 << change << u"M5.2"_s << 5.2e-05
                                                << u"M5.2 flare, rising. Radio blackout R1."_s;
    QTest::newRow("below the level") << true << false << m1 << change << u"C9.9"_s << 9.9e-06 << QString();
    // The same 5.2e-05 that is spoken from M1 stays silent here, as X1 begins at 1e-04.
    QTest::newRow("below a chosen X1") << true << false << x1 << change << u"M5.2"_s << 5.2e-05 << QString();
    QTest::newRow("a peak from X1") << true << false << x1 << int(AutomationEventKind::peak) << u"X2.3"_s
                                    << 2.3e-04 << u"X2.3 flare peaked. Radio blackout R3."_s;
    QTest::newRow("the end") << true << false << m1 << int(AutomationEventKind::flare_end) << u"M5.2"_s
                             << 5.2e-05 << u"The M5.2 flare has ended."_s;
    QTest::newRow("muted with the sounds")
        << true << true << m1 << change << u"X2.3"_s << 2.3e-04 << QString();
    QTest::newRow("an outage is not spoken")
        << true << false << m1 << int(AutomationEventKind::outage_begun) << u"OUTAGE"_s << 0.0 << QString();
}

// The choice, mute and level are set before the event is announced, since they decide its fate.
// The spoken signal carries the sentence even with no engine, so the rows need neither a plug-in
// nor sound.
void TestAnnouncer::speaks_what_its_choice_and_the_mute_let_through()
{
    QFETCH(bool, on);
    QFETCH(bool, muted);
    QFETCH(int, level);
    QFETCH(int, kind);
    QFETCH(QString, flare_class);
    QFETCH(double, flux);
    QFETCH(QString, sentence);

    Announcer announcer(nullptr, NO_ENGINE);
    QSignalSpy spoken(&announcer, &Announcer::spoken);
    announcer.set_on(on);
    announcer.set_muted(muted);
    announcer.set_level(AutomationLevel(level));
    AutomationEvent event = event_of(AutomationEventKind(kind), flare_class, flux);
    // event_of() has put 0.0 in the level flux; an outage is to carry no value there, which
    // differs from a flux of zero.
    if (event.kind == AutomationEventKind::outage_begun)
        event.level_flux.reset();
    announcer.announce(event);
    // The count comes first: a failed QCOMPARE leaves the function, so spoken[0] is read only when
    // there is an entry.
    QCOMPARE(spoken.size(), sentence.isEmpty() ? 0 : 1);
    if (!sentence.isEmpty())
        QCOMPARE(spoken[0][0].toString(), sentence);
}

void TestAnnouncer::without_an_engine_says_so_in_its_status()
{
    Announcer announcer(nullptr, NO_ENGINE);
    announcer.set_on(true);
    announcer.announce(event_of(AutomationEventKind::class_change, u"X2.3"_s, 2.3e-04));
    // QTRY_COMPARE runs the event loop while it waits, so the status may also arrive after
    // announce() has returned.
    QTRY_COMPARE(announcer.status(),
                 u"No speech engine: Qt's speech-dispatcher or flite plug-in is not installed"_s);
}

// The mute wins over a try, while the on/off choice does not hold it back.
void TestAnnouncer::try_is_silenced_by_the_mute()
{
    Announcer announcer(nullptr, NO_ENGINE);
    QSignalSpy spoken(&announcer, &Announcer::spoken);
    announcer.set_muted(true);
    announcer.try_speaking();
    QVERIFY(spoken.isEmpty());
    QCOMPARE(announcer.status(), u"Sounds are off: nothing is spoken"_s);
    announcer.set_muted(false);
    announcer.try_speaking(); // off, at M1: the try speaks anyway
    QCOMPARE(spoken.size(), 1);
    QCOMPARE(spoken[0][0].toString(), u"X2.3 flare peaked. Radio blackout R3."_s);
}

void TestAnnouncer::flite_without_audio_says_why()
{
    if (!QTextToSpeech::availableEngines().contains(u"flite"_s))
        QSKIP("Qt's flite plug-in (Debian: qt6-speech-flite-plugin) is not installed here");
    // No audio server answers there.
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    // Built only after PULSE_SERVER is set, so that its engine looks for the audio server at the
    // dead address.
    Announcer announcer(nullptr, u"flite"_s);
    announcer.set_on(true);
    announcer.announce(event_of(AutomationEventKind::peak, u"X2.3"_s, 2.3e-04));
    QTRY_COMPARE(announcer.status(), u"Cannot speak through flite: no audio output"_s);
    // The next sentence tries a new engine, with the same answer.
    announcer.try_speaking();
    QTRY_COMPARE(announcer.status(), u"Cannot speak through flite: no audio output"_s);
}

// The application object made here gives the QTRY waits their event loop. The moc file is included
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
