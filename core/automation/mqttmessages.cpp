/*
 * Builds the topics and payloads for the broker and remembers which state values it has handed
 * out. Readings go into a map of topic to payload; a second map holds what the current connection
 * was given, and the difference between the two is what gets published. A new connection clears
 * the second map, so the whole state follows the discovery messages. Events bypass both maps. The
 * object has no locking, so its calls belong on one thread.
 */
#include "core/automation/mqttmessages.h"

#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"
#include "core/tuning.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// One row makes one discovered sensor. The leaf is both the state topic below the prefix and,
// after its '/', the sensor's id.
struct Sensor
{
    const char *leaf;
    const char *name;
    const char *unit; // empty for none
    const char *icon;
};

// Each leaf here must match a topic written in update(), or the sensor is announced but never gets
// a value.
constexpr Sensor SENSORS[] = {
    {"xray/class", "X-ray class", "", "mdi:white-balance-sunny"},
    {"xray/flux", "X-ray flux", "W/m²", "mdi:sun-wireless"},
    {"xray/phase", "Flare phase", "", "mdi:chart-bell-curve"},
    {"xray/radio_level", "Radio blackout level", "", "mdi:radio-tower"},
    {"xray/satellite", "GOES satellite", "", "mdi:satellite-variant"},
    {"xray/age_s", "Reading age", "s", "mdi:timer-sand"},
    {"xray/station_band", "HF at the station", "", "mdi:antenna"},
};

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// For unique ids and the discovery topic's node: letters, digits and '_'.
QString node_id(const QString &prefix)
{
    QString id = prefix;
    // The ASCII test is needed because isLetterOrNumber also accepts letters such as 'é'.
    // "home/sun" becomes "home_sun".
    for (QChar &c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = u'_';
    return id;
}

} // namespace

QString mqtt_prefix(const QString &typed)
{
    QString prefix = typed.trimmed();
    // Wildcards go before the slashes are stripped, as removing one can expose a slash: "sun/#"
    // becomes "sun/" and then "sun", and "/#" ends up empty and gives "vantrel".
    prefix.removeIf([](QChar c) { return c == u'#' || c == u'+' || c.category() == QChar::Other_Control; });
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    return prefix.isEmpty() ? u"vantrel"_s : prefix;
}

std::chrono::seconds mqtt_reconnect_delay(int attempt)
{
    // Attempt 1 gives no doubling and 1 s, attempt 4 gives three and 8 s. The clamp keeps the
    // shift in range however long an outage lasts, and takes an attempt of 0 as the first.
    const int doublings = std::clamp(attempt - 1, 0, 16);
    return std::min(std::chrono::seconds(1LL << doublings), MQTT_RECONNECT_MAX);
}

MqttMessages::MqttMessages(const QString &prefix)
    : m_prefix(mqtt_prefix(prefix))
{
}

QString MqttMessages::topic(const char *leaf) const
{
    return m_prefix + u'/' + QLatin1StringView(leaf);
}

QString MqttMessages::availability_topic() const
{
    return topic("availability");
}

void MqttMessages::update(const std::optional<AutomationReading> &reading,
                          std::optional<std::chrono::seconds> age)
{
    // Without a reading the last values stay in the state, while the age below can still move on
    // and show how old they are.
    if (reading) {
        m_state[topic("xray/class")] = utf8(reading->flare_class);
        m_state[topic("xray/flux")] = utf8(format_flux(reading->flux));
        m_state[topic("xray/phase")] = utf8(reading->phase);
        m_state[topic("xray/radio_level")] = utf8(fixed_text(reading->radio_level, 0));
        m_state[topic("xray/satellite")] = utf8(reading->satellite);
        m_state[topic("xray/station_band")] = utf8(reading->station_band);
    }
    if (age)
        m_state[topic("xray/age_s")] = utf8(fixed_text(double(age->count()), 0));
}

std::vector<MqttMessage> MqttMessages::take_changes()
{
    std::vector<MqttMessage> changes;
    for (const auto &[name, payload] : m_state) {
        const auto sent = m_sent.find(name);
        if (sent != m_sent.end() && sent->second == payload)
            continue;
        // Counted as sent when handed out, not when delivered, so the caller must publish
        // everything it takes.
        m_sent[name] = payload;
        changes.push_back({name, payload, true});
    }
    return changes;
}

std::vector<MqttMessage> MqttMessages::on_connected()
{
    // Forgetting what was sent makes take_changes below return every topic held. This has to come
    // before that call.
    m_sent.clear();
    std::vector<MqttMessage> messages = discovery();
    messages.push_back({availability_topic(), online(), true});
    for (MqttMessage &change : take_changes())
        messages.push_back(std::move(change));
    return messages;
}

MqttMessage MqttMessages::event_message(const AutomationEvent &event) const
{
    QJsonObject body{{u"kind"_s, automation_event_name(event.kind)}, {u"class"_s, event.flare_class}};
    // A flux, time or radio level that is not known or is zero is left out of the JSON, so a
    // receiver must treat these keys as optional.
    if (event.flux > 0)
        body.insert(u"flux"_s, event.flux);
    if (!event.time_utc.isEmpty())
        body.insert(u"time"_s, event.time_utc);
    if (event.radio_level > 0)
        body.insert(u"radio_level"_s, event.radio_level);
    // Not retained, so a client that subscribes later is not handed an old event as if it were
    // new.
    return {topic("event"), QJsonDocument(body).toJson(QJsonDocument::Compact), false};
}

std::vector<MqttMessage> MqttMessages::discovery() const
{
    const QString node = node_id(m_prefix);
    // Every sensor carries the same device block, which makes Home Assistant group them under one
    // device.
    const QJsonObject device{{u"identifiers"_s, QJsonArray{u"vantrel_"_s + node}},
                             {u"name"_s, u"Vantrel"_s},
                             {u"manufacturer"_s, u"Vantrel"_s},
                             {u"model"_s, u"GOES X-ray flare monitor"_s}};
    std::vector<MqttMessage> messages;
    for (const Sensor &sensor : SENSORS) {
        // Takes what follows the first '/': "xray/radio_level" gives "radio_level". With the
        // prefix "vantrel" its unique id is then "vantrel_vantrel_radio_level".
        const QString object = QString::fromLatin1(sensor.leaf).section(u'/', 1);
        QJsonObject config{{u"name"_s, QString::fromUtf8(sensor.name)},
                           {u"unique_id"_s, u"vantrel_%1_%2"_s.arg(node, object)},
                           {u"object_id"_s, u"vantrel_%1"_s.arg(object)},
                           {u"state_topic"_s, topic(sensor.leaf)},
                           {u"availability_topic"_s, availability_topic()},
                           {u"icon"_s, QLatin1StringView(sensor.icon)},
                           {u"device"_s, device}};
        // Only the flux and the age have a unit. Marking them as measurements has Home Assistant
        // treat them as numbers; the others go without either key.
        if (*sensor.unit) {
            config.insert(u"unit_of_measurement"_s, QString::fromUtf8(sensor.unit));
            config.insert(u"state_class"_s, u"measurement"_s);
        }
        messages.push_back(
            {u"%1/sensor/%2/%3/config"_s.arg(QLatin1StringView(MQTT_DISCOVERY_PREFIX), node, object),
             QJsonDocument(config).toJson(QJsonDocument::Compact), true});
    }
    return messages;
}

} // namespace vantrel
