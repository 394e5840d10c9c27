// The voice through Qt's real flite engine to a real audio server: a
// PulseAudio started by the test with a null sink, in a folder of its own.

#include "ui/desktop/announcer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QtTest/QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestAnnouncerAudio final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void flite_speaks_a_flare();
    void ends_in_the_middle_of_a_sentence();

private:
    QTemporaryDir m_dir;
    qint64 m_server = 0;
};

void TestAnnouncerAudio::initTestCase()
{
    if (!QTextToSpeech::availableEngines().contains(u"flite"_s))
        QSKIP("Qt's flite plug-in (Debian: qt6-speech-flite-plugin) is not installed here");
    const QString pulseaudio = QStandardPaths::findExecutable(u"pulseaudio"_s);
    if (pulseaudio.isEmpty())
        QSKIP("pulseaudio is not installed here: no audio server to speak to (scripts/test installs it)");
    QVERIFY(m_dir.isValid());
    // Its own runtime and home folders: no desktop's server is touched. It
    // ends by itself 10 s after its last client, should this test crash.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
    environment.insert(u"HOME"_s, m_dir.path());
    const QString socket = m_dir.filePath(u"native"_s);
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(pulseaudio,
                 {u"-n"_s, u"--daemonize=yes"_s, u"--exit-idle-time=10"_s, u"--use-pid-file=yes"_s,
                  u"--load=module-null-sink sink_name=null"_s,
                  u"--load=module-native-protocol-unix socket="_s + socket, u"--load=module-always-sink"_s});
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);
    QFile pid(m_dir.filePath(u"pulse/pid"_s));
    QVERIFY(pid.open(QIODevice::ReadOnly));
    m_server = pid.readAll().trimmed().toLongLong();
    QVERIFY(m_server > 0);
    qputenv("PULSE_SERVER", (u"unix:"_s + socket).toLocal8Bit());
}

void TestAnnouncerAudio::cleanupTestCase()
{
    if (m_server <= 0)
        return;
    ::kill(pid_t(m_server), SIGTERM);
    // Gone once it has taken its pid file away: then its folder can go too.
    QTRY_VERIFY(!QFile::exists(m_dir.filePath(u"pulse/pid"_s)));
}

void TestAnnouncerAudio::flite_speaks_a_flare()
{
    Announcer announcer(nullptr, u"flite"_s);
    announcer.set_on(true);
    AutomationEvent peak;
    peak.kind = AutomationEventKind::peak;
    peak.flare_class = u"X2.3"_s;
    peak.flux = 2.3e-04;
    peak.level_flux = 2.3e-04;
    peak.radio_level = 3;
    announcer.announce(peak);
    QTRY_COMPARE(announcer.status(), u"Speaking through flite"_s);
    QTRY_COMPARE_WITH_TIMEOUT(announcer.status(), u"Spoken through flite"_s, 30000);
}

// The quit while a sentence is spoken: Qt's flite engine taken down in the
// middle of one has crashed the program.
void TestAnnouncerAudio::ends_in_the_middle_of_a_sentence()
{
    for (int round = 0; round < 5; ++round) {
        auto announcer = std::make_unique<Announcer>(nullptr, u"flite"_s);
        announcer->try_speaking();
        QTRY_COMPARE(announcer->status(), u"Speaking through flite"_s);
        announcer.reset();
    }
}

QTEST_MAIN(TestAnnouncerAudio)
#include "tst_announceraudio.moc"
