// The drill with home automation: the real program (offscreen, its clock sped
// by libfaketime) reads the replayed X2.3 flare and publishes it to a real
// mosquitto broker as Home Assistant sensors and events, runs the user's
// command with the reading, and the broker tells "offline" once it is killed.

#include "tests/support/mosquittobroker.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString FAKETIME_LIBRARY = u"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"_s;
// Only the monitor runs on the faster clock: its 10 s poll comes every half second. The drill wait
// is real time, so 90 s gives the program 30 minutes of its own clock.
constexpr int CLOCK_SPEEDUP = 20;
constexpr int DRILL_WAIT_MS = 90000;

// Each run leaves one file named after its event and class, so a peak at X2.3 writes
// run-peak-X2.3; a second run with the same pair overwrites it.
constexpr char RELAY_SCRIPT[] = R"(#!/bin/sh
env | grep '^VANTREL_' | sort > "$RELAY_DIR/run-$VANTREL_EVENT-$VANTREL_CLASS"
)";

// Joins kind and class with one space, as in "peak X2.3". A payload that is not a JSON object
// gives a lone space, which matches none of the checks.
QString event_kind(const QByteArray &payload)
{
    const QJsonObject body = QJsonDocument::fromJson(payload).object();
    return body[u"kind"_s].toString() + u' ' + body[u"class"_s].toString();
}

} // namespace

class TestAutomationDrill final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_flare_reaches_the_broker_and_the_command();
};

void TestAutomationDrill::the_flare_reaches_the_broker_and_the_command()
{
    MosquittoBroker broker;
    QVERIFY2(broker.start(), "the mosquitto broker (Debian package mosquitto) did not start");
    // The subscription must stand before the monitor starts, or events published in between could
    // be missed.
    MqttSubscriber seen(broker.port());
    QTRY_VERIFY(seen.subscribed());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString relay = dir.filePath(u"relay"_s);
    QFile script(relay);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(RELAY_SCRIPT);
    // Closing flushes the script and drops the write handle; Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile settings(dir.filePath(u"settings.conf"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(u"[command]\nprogram=%1\n[mqtt]\non=true\nhost=127.0.0.1\nport=%2\n"_s.arg(relay)
                       .arg(broker.port())
                       .toUtf8());
    settings.close();

    QProcess replay;
    replay.start(QStringLiteral(VANTREL_REPLAY_EXECUTABLE),
                 {u"--day"_s, QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/x-class-drill.json"),
                  u"--start"_s, u"01:04"_s, u"--speed"_s, u"60"_s});
    QVERIFY(replay.waitForReadyRead(10000));
    // The first line has the form NAME=url. Section 1 to the end keeps everything after the first
    // equals sign, even if the url holds another.
    const QString url = QString::fromUtf8(replay.readLine()).trimmed().section(u'=', 1);

    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, dir.filePath(u"home"_s));
    env.insert(u"VANTREL_DATA_DIR"_s, dir.path());
    env.insert(u"VANTREL_SWPC_URL"_s, url);
    // No socket exists at this path in the fresh folder, so the program cannot reach the desktop's
    // own session bus.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + dir.filePath(u"no-bus"_s));
    env.insert(u"RELAY_DIR"_s, dir.path());
    env.insert(u"LD_PRELOAD"_s, FAKETIME_LIBRARY);
    env.insert(u"FAKETIME"_s, u"+0 x%1"_s.arg(CLOCK_SPEEDUP));
    // Child processes, such as the relay command, carry on the sped-up clock instead of starting
    // it anew.
    env.insert(u"FAKETIME_DONT_RESET"_s, u"1"_s);
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.start(QStringLiteral(VANTREL_EXECUTABLE), {});
    QVERIFY(monitor.waitForStarted());

    // The sensors appear by themselves, and the flare's events come in order.
    QTRY_VERIFY_WITH_TIMEOUT(seen.payloads(u"vantrel/event"_s).size() >= 1, DRILL_WAIT_MS);
    // Rebuilds the list from the subscriber on every call, so the retrying checks see events that
    // arrive while they wait.
    const auto events = [&] {
        QStringList kinds;
        for (const QByteArray &payload : seen.payloads(u"vantrel/event"_s))
            kinds.append(event_kind(payload));
        return kinds;
    };
    QTRY_VERIFY_WITH_TIMEOUT(events().filter(u"flare_end"_s).size() == 1, DRILL_WAIT_MS);
    // This must come before the order check: a missing peak gives index -1, which would count as
    // earlier than flare_end.
    QVERIFY2(events().indexOf(u"peak X2.3"_s) >= 0, qPrintable(events().join(u", "_s)));
    QVERIFY(events().indexOf(u"peak X2.3"_s) < events().indexOf(events().filter(u"flare_end"_s).first()));
    QVERIFY(events().contains(u"class_change X2.3"_s));
    QCOMPARE(seen.last(u"vantrel/availability"_s), "online"_ba);
    QCOMPARE(seen.last(u"vantrel/xray/satellite"_s), "GOES-16"_ba);
    QVERIFY(!seen.last(u"vantrel/xray/class"_s).isEmpty());
    QStringList configs;
    // A config topic published more than once counts once, so the total is of distinct sensors.
    for (const auto &[topic, payload] : seen.messages())
        if (topic.startsWith(u"homeassistant/sensor/vantrel/"_s) && !configs.contains(topic))
            configs.append(topic);
    QCOMPARE(configs.size(), 7);

    // The command ran for the peak with the top's reading.
    QTRY_VERIFY(QFile::exists(dir.filePath(u"run-peak-X2.3"_s)));
    QFile run(dir.filePath(u"run-peak-X2.3"_s));
    QVERIFY(run.open(QIODevice::ReadOnly));
    const QString recorded = QString::fromUtf8(run.readAll());
    QVERIFY2(recorded.contains(u"VANTREL_TIME_UTC=2026-01-01T01:14:00Z\n"_s), qPrintable(recorded));
    // The newline in the pattern pins the end of the value, so a longer number would not match.
    // X2.3 is 2.3e-04 W/m², and X1 up to X10 is R3 on NOAA's scale.
    QVERIFY2(recorded.contains(u"VANTREL_FLUX=2.300e-04\n"_s), qPrintable(recorded));
    QVERIFY2(recorded.contains(u"VANTREL_RADIO_LEVEL=R3\n"_s), qPrintable(recorded));

    // Killed, it cannot say goodbye: the broker gives its last will.
    ::kill(pid_t(monitor.processId()), SIGKILL);
    QVERIFY(monitor.waitForFinished());
    // Retried because the broker sends the will only after it notices the broken connection, which
    // may be later than the process's end.
    QTRY_COMPARE(seen.last(u"vantrel/availability"_s), "offline"_ba);

    replay.kill();
    replay.waitForFinished();
}

QTEST_GUILESS_MAIN(TestAutomationDrill)
#include "tst_automationdrill.moc"
