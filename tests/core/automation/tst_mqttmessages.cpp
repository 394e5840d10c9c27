// What goes to the broker, decided without one: the state topics, only what
// changed, the events' JSON and Home Assistant's discovery.

#include "core/automation/mqttmessages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

// The radio level follows from the flux: 2.3e-04 gives 3, while 5.2e-05 and 5.4e-05 both give 1.
// The time is fixed and the station band left empty, so neither can show up as a change between
// two readings.
AutomationReading reading(const QString &flare_class, double flux, const QString &phase)
{
    return {flare_class, flux, phase, u"2026-01-01T01:14:00Z"_s, u"GOES-16"_s, flux >= 1e-4 ? 3 : 1, {}};
}

// Keeps the order of sending, which the tests compare as well as the names.
QStringList topics(const std::vector<MqttMessage> &messages)
{
    QStringList names;
    for (const MqttMessage &message : messages)
        names.append(message.topic);
    return names;
}

} // namespace

// These tests call MqttMessages directly, with no network. update() takes in a reading and its
// age, on_connected() returns everything a new connection needs, and take_changes() returns what
// differs from what was handed out before.
class TestMqttMessages final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_connection_gets_discovery_online_and_the_whole_state();
    void a_poll_sends_only_what_changed();
    void an_event_is_json_off_the_retained_state();
    void the_prefix_is_made_fit_for_a_topic_data();
    void the_prefix_is_made_fit_for_a_topic();
    void reconnects_wait_longer_each_time();
};

void TestMqttMessages::a_connection_gets_discovery_online_and_the_whole_state()
{
    MqttMessages messages(u"vantrel"_s);
    // The reading comes before the connection, so on_connected() has to build the state from what
    // update() stored.
    messages.update(reading(u"X2.3"_s, 2.3e-04, u"peak"_s), 42s);
    const std::vector<MqttMessage> sent = messages.on_connected();
    const QStringList names = topics(sent);
    QCOMPARE(names.filter(u"homeassistant/sensor/vantrel/"_s).size(), 7);
    const qsizetype online = names.indexOf(u"vantrel/availability"_s);
    // Zero would mean no discovery ahead of "online", and indexOf() gives -1 when the topic is
    // missing. Either one fails here, before the index is used below.
    QVERIFY(online > 0);
    QCOMPARE(sent[std::size_t(online)].payload, "online"_ba);
    // State follows "online", every topic retained.
    QCOMPARE(names.mid(online + 1),
             (QStringList{u"vantrel/xray/age_s"_s, u"vantrel/xray/class"_s, u"vantrel/xray/flux"_s,
                          u"vantrel/xray/phase"_s, u"vantrel/xray/radio_level"_s, u"vantrel/xray/satellite"_s,
                          u"vantrel/xray/station_band"_s}));
    // The member pointer serves as the predicate. A topic that was not retained would be missing
    // for a subscriber who connects later.
    QVERIFY(std::ranges::all_of(sent, &MqttMessage::retain));
    // The offsets count from "online" in the order checked above: +1 is the age, +2 the class, +3
    // the flux and +5 the radio level. A new state topic that sorts earlier would shift them.
    QCOMPARE(sent[std::size_t(online) + 2].payload, "X2.3"_ba);
    QCOMPARE(sent[std::size_t(online) + 3].payload, "2.300e-04"_ba);
    QCOMPARE(sent[std::size_t(online) + 1].payload, "42"_ba);
    QCOMPARE(sent[std::size_t(online) + 5].payload, "3"_ba);

    // The flux sensor, as Home Assistant reads it.
    const auto flux =
        std::ranges::find(sent, u"homeassistant/sensor/vantrel/flux/config"_s, &MqttMessage::topic);
    // Stops the test before the iterator is dereferenced if the config topic was not sent.
    QVERIFY(flux != sent.end());
    const QJsonObject config = QJsonDocument::fromJson(flux->payload).object();
    QCOMPARE(config[u"state_topic"_s].toString(), u"vantrel/xray/flux"_s);
    QCOMPARE(config[u"availability_topic"_s].toString(), u"vantrel/availability"_s);
    QCOMPARE(config[u"unit_of_measurement"_s].toString(), u"W/m²"_s);
    // Home Assistant recognises an entity by its unique_id, so a changed text here would show up
    // there as a new sensor beside the old one.
    QCOMPARE(config[u"unique_id"_s].toString(), u"vantrel_vantrel_flux"_s);
    QCOMPARE(config[u"device"_s].toObject()[u"name"_s].toString(), u"Vantrel"_s);

    // A second connection (the broker restarted) is sent everything again.
    QCOMPARE(topics(messages.on_connected()), names);
}

void TestMqttMessages::a_poll_sends_only_what_changed()
{
    MqttMessages messages(u"home/sun"_s);
    messages.update(reading(u"M5.2"_s, 5.2e-05, u"rising"_s), 10s);
    // The result is dropped on purpose. The call marks the whole state as sent, and the changes
    // below are measured from there.
    messages.on_connected();
    messages.update(reading(u"M5.2"_s, 5.2e-05, u"rising"_s), 10s);
    QVERIFY(messages.take_changes().empty());
    // Class, flux and age differ from the last update. Phase and satellite are the same, and the
    // radio level stays 1 because both fluxes lie under 1e-4, so three topics go out.
    messages.update(reading(u"M5.4"_s, 5.4e-05, u"rising"_s), 20s);
    QCOMPARE(topics(messages.take_changes()),
             (QStringList{u"home/sun/xray/age_s"_s, u"home/sun/xray/class"_s, u"home/sun/xray/flux"_s}));
    // An outage keeps the reading and tells its age.
    messages.update(std::nullopt, 80s);
    // The age went from 20 to 80 and nothing else moved. It also shows that take_changes() forgets
    // what it has handed out, or class and flux would be here again.
    const std::vector<MqttMessage> outage = messages.take_changes();
    QCOMPARE(topics(outage), QStringList{u"home/sun/xray/age_s"_s});
    QCOMPARE(outage.front().payload, "80"_ba);
}

void TestMqttMessages::an_event_is_json_off_the_retained_state()
{
    AutomationEvent event;
    event.kind = AutomationEventKind::peak;
    event.flare_class = u"X2.3"_s;
    event.flux = 2.3e-04;
    event.time_utc = u"2026-01-01T01:14:00Z"_s;
    event.radio_level = 3;
    // An event needs neither a reading nor a connection first: the message is built from the event
    // and the prefix alone.
    const MqttMessage message = MqttMessages(u"vantrel"_s).event_message(event);
    QCOMPARE(message.topic, u"vantrel/event"_s);
    // A retained event would reach each later subscriber as if the peak had just happened.
    QVERIFY(!message.retain);
    const QJsonObject body = QJsonDocument::fromJson(message.payload).object();
    QCOMPARE(body[u"kind"_s].toString(), u"peak"_s);
    QCOMPARE(body[u"class"_s].toString(), u"X2.3"_s);
    QCOMPARE(body[u"flux"_s].toDouble(), 2.3e-04);
    QCOMPARE(body[u"time"_s].toString(), u"2026-01-01T01:14:00Z"_s);
    QCOMPARE(body[u"radio_level"_s].toInt(), 3);
}

// Qt Test finds these rows by the _data suffix, so the two slot names have to be changed together.
void TestMqttMessages::the_prefix_is_made_fit_for_a_topic_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prefix");
    // Nothing typed falls back to the default prefix.
    QTest::newRow("default") << QString() << u"vantrel"_s;
    QTest::newRow("kept") << u"home/sun"_s << u"home/sun"_s;
    QTest::newRow("slashes and spaces") << u" /home/sun/ "_s << u"home/sun"_s;
    // MQTT allows '#' and '+' in subscriptions only, not in a topic one publishes to. With both
    // taken out "sun//" is left, and the empty levels must go too.
    QTest::newRow("wildcards") << u"sun/#/+"_s << u"sun"_s;
}

void TestMqttMessages::the_prefix_is_made_fit_for_a_topic()
{
    QFETCH(QString, typed);
    QFETCH(QString, prefix);
    QCOMPARE(mqtt_prefix(typed), prefix);
}

void TestMqttMessages::reconnects_wait_longer_each_time()
{
    // The delay doubles with each attempt: 1 s, 2 s, then 8 s at the fourth. The seventh would be
    // 64 s and is held at 60 s.
    QCOMPARE(mqtt_reconnect_delay(1), 1s);
    QCOMPARE(mqtt_reconnect_delay(2), 2s);
    QCOMPARE(mqtt_reconnect_delay(4), 8s);
    QCOMPARE(mqtt_reconnect_delay(7), 60s);
    // Doubling 999 times would overflow any integer type, so the cap has to hold for large attempt
    // counts as well.
    QCOMPARE(mqtt_reconnect_delay(1000), 60s);
}

QTEST_GUILESS_MAIN(TestMqttMessages)
#include "tst_mqttmessages.moc"
