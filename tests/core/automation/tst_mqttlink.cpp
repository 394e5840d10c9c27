// The MQTT client against a real broker (Debian's mosquitto) on a loopback
// port: retained state and discovery, events in order, a reconnect after the
// broker restarts, and a quit that does not wait on a frozen broker.

#include "core/automation/mqttlink.h"

#include "tests/support/mosquittobroker.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

// Longer than the 5 s a QTRY_ macro waits by default, because a first retry that comes too early
// still leaves time for later ones.
constexpr int RECONNECT_WAIT_MS = 20000; // the client's second try comes 2 s after the first

// Only these three fields are set, so the rest keep MqttChoice's defaults. The tests rely on that
// for the topic prefix: the topics they expect all begin with "vantrel".
MqttChoice broker_at(int port)
{
    MqttChoice choice;
    choice.on = true;
    choice.host = u"127.0.0.1"_s;
    choice.port = port;
    return choice;
}

// The values are given by position and must follow the order of AutomationReading's members. They
// come back as payloads below: 2.3e-04 as "2.300e-04", the level 3 as "3".
AutomationReading x23()
{
    return {u"X2.3"_s,
            2.3e-04,
            u"peak"_s,
            u"2026-01-01T01:14:00Z"_s,
            u"GOES-16"_s,
            3,
            u"HF up to 28 MHz absorbed"_s};
}

// Flux and time are the same for every event, even the M8.5 one, because the test that reads
// events back compares only their kind and order.
AutomationEvent event_of(AutomationEventKind kind, const QString &flare_class)
{
    AutomationEvent event;
    event.kind = kind;
    event.flare_class = flare_class;
    event.flux = 2.3e-04;
    event.time_utc = u"2026-01-01T01:14:00Z"_s;
    return event;
}

} // namespace

// Qt Test calls init() before each test slot, so each test starts with a fresh broker. Retained
// topics from one test would otherwise upset the message counts of the next.
class TestMqttLink final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void the_state_is_retained_with_discovery_and_events_come_in_order();
    void it_comes_back_after_the_broker_restarts();
    void the_quit_does_not_wait_on_a_frozen_broker();

private:
    // Owned here and replaced in init(). The assignment destroys the previous broker before
    // start() is called on the new one.
    std::unique_ptr<MosquittoBroker> m_broker;
};

void TestMqttLink::init()
{
    m_broker = std::make_unique<MosquittoBroker>();
    // A failure inside init() makes Qt Test skip the test slot that would follow, so no test runs
    // without a broker.
    if (!m_broker->start())
        QFAIL("the mosquitto broker (Debian package mosquitto) did not start");
}

void TestMqttLink::the_state_is_retained_with_discovery_and_events_come_in_order()
{
    // Events are not retained, so this subscriber has to be in place before the first one is
    // published. Without the wait for subscribed(), an early event could pass unseen.
    MqttSubscriber events(m_broker->port(), "vantrel/event");
    QTRY_VERIFY(events.subscribed());
    MqttLink link;
    link.set_choice(broker_at(m_broker->port()));
    // Published without waiting for the connection: the link has to hold the reading and send it
    // once the broker answers.
    link.publish_reading(x23(), 12s);
    // The wait runs the event loop until the link is connected, so the three events below go out
    // over a live connection.
    QTRY_COMPARE(link.status(), u"Connected to 127.0.0.1:%1"_s.arg(m_broker->port()));
    link.publish_event(event_of(AutomationEventKind::class_change, u"X2.3"_s));
    link.publish_event(event_of(AutomationEventKind::peak, u"X2.3"_s));
    link.publish_event(event_of(AutomationEventKind::flare_end, u"M8.5"_s));

    QTRY_COMPARE(events.payloads(u"vantrel/event"_s).size(), 3);
    QStringList kinds;
    for (const QByteArray &payload : events.payloads(u"vantrel/event"_s))
        kinds.append(QJsonDocument::fromJson(payload).object()[u"kind"_s].toString());
    QCOMPARE(kinds, (QStringList{u"class_change"_s, u"peak"_s, u"flare_end"_s}));

    // One who subscribes later finds the state kept by the broker.
    MqttSubscriber late(m_broker->port());
    // Seven sensors' discovery, "online" and seven state topics are kept.
    QTRY_COMPARE(late.messages().size(), 15);
    // All 15 messages have arrived by now, so the checks that follow compare at once and need no
    // waiting.
    QCOMPARE(late.last(u"vantrel/xray/class"_s), "X2.3"_ba);
    QCOMPARE(late.last(u"vantrel/availability"_s), "online"_ba);
    QCOMPARE(late.last(u"vantrel/xray/flux"_s), "2.300e-04"_ba);
    QCOMPARE(late.last(u"vantrel/xray/phase"_s), "peak"_ba);
    QCOMPARE(late.last(u"vantrel/xray/radio_level"_s), "3"_ba);
    QCOMPARE(late.last(u"vantrel/xray/satellite"_s), "GOES-16"_ba);
    QCOMPARE(late.last(u"vantrel/xray/age_s"_s), "12"_ba);
    QCOMPARE(late.last(u"vantrel/xray/station_band"_s), "HF up to 28 MHz absorbed"_ba);
    // Despite the variable's name this is the discovery config of the class sensor, so its
    // state_topic has to be the class topic.
    const QJsonObject flux =
        QJsonDocument::fromJson(late.last(u"homeassistant/sensor/vantrel/class/config"_s)).object();
    QCOMPARE(flux[u"state_topic"_s].toString(), u"vantrel/xray/class"_s);
    QVERIFY(late.payloads(u"vantrel/event"_s).isEmpty()); // events are not kept

    // Only what changed goes out again.
    MqttSubscriber watching(m_broker->port());
    // The retained messages must all be in before the next publish. Otherwise a late one would be
    // counted as a change.
    QTRY_COMPARE(watching.messages().size(), 15);
    const qsizetype before = watching.messages().size();
    // Only the class text differs from the first reading. Flux and age stay at 2.3e-04 and 12 s,
    // so exactly one topic may go out: 15 messages become 16.
    AutomationReading lower = x23();
    lower.flare_class = u"X1.6"_s;
    link.publish_reading(lower, 12s);
    QTRY_COMPARE(watching.messages().size(), before + 1);
    QCOMPARE(watching.messages().last(), std::pair(u"vantrel/xray/class"_s, "X1.6"_ba));
}

void TestMqttLink::it_comes_back_after_the_broker_restarts()
{
    MqttLink link;
    link.set_choice(broker_at(m_broker->port()));
    link.publish_reading(x23(), 12s);
    QTRY_VERIFY(link.status().startsWith(u"Connected"_s));
    QVERIFY(m_broker->restart());
    // The restarted broker kept nothing: what a subscriber finds came again from the client.
    MqttSubscriber after(m_broker->port());
    // The subscriber may be connected before the client is back, so this waits through the
    // client's retries.
    QTRY_COMPARE_WITH_TIMEOUT(after.last(u"vantrel/xray/class"_s), "X2.3"_ba, RECONNECT_WAIT_MS);
    // Needs no wait of its own, since "online" goes ahead of the state, the order that the message
    // tests check for on_connected().
    QCOMPARE(after.last(u"vantrel/availability"_s), "online"_ba);
}

void TestMqttLink::the_quit_does_not_wait_on_a_frozen_broker()
{
    auto link = std::make_unique<MqttLink>();
    link->set_choice(broker_at(m_broker->port()));
    QTRY_VERIFY(link->status().startsWith(u"Connected"_s));
    // Frozen only after the connection stands, so the link quits with a live connection whose
    // other end no longer answers.
    m_broker->freeze();
    // The reading and the event leave the link with traffic the broker does not take up, the case
    // in which a quit that waits for delivery would hang.
    link->publish_reading(x23(), 12s);
    link->publish_event(event_of(AutomationEventKind::peak, u"X2.3"_s));
    QElapsedTimer quit;
    quit.start();
    // Destroys the link on the spot, so the whole of its shutdown falls inside the measured time.
    link.reset();
    QVERIFY2(quit.elapsed() < 1000, qPrintable(u"%1 ms"_s.arg(quit.elapsed())));
    m_broker->thaw();
}

// Gives the tests a QCoreApplication, whose event loop the network code needs, and no display.
QTEST_GUILESS_MAIN(TestMqttLink)
#include "tst_mqttlink.moc"
