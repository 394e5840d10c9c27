#pragma once

#include "core/automation/automationevent.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

// What goes to the MQTT broker, decided without a connection: the retained
// state topics under the user's prefix, the availability topic and its last
// will, the events as JSON, Home Assistant's discovery messages, and of the
// state only what changed since it was last sent on this connection.

namespace vantrel {

struct MqttChoice
{
    bool on = false;
    QString host;
    int port = 1883;
    bool tls = false;
    QString user;
    QString password;
    QString prefix = QStringLiteral("vantrel");

    friend bool operator==(const MqttChoice &, const MqttChoice &) = default;
};

struct MqttMessage
{
    QString topic;
    QByteArray payload;
    bool retain = true;

    friend bool operator==(const MqttMessage &, const MqttMessage &) = default;
};

// A prefix fit for a topic: trimmed, without wildcards, a leading or
// trailing '/' or control characters; "vantrel" when nothing is left.
QString mqtt_prefix(const QString &typed);

// The wait before reconnect attempt `attempt` (1, 2, ...): 1 s doubling to MQTT_RECONNECT_MAX.
std::chrono::seconds mqtt_reconnect_delay(int attempt);

class MqttMessages final
{
public:
    explicit MqttMessages(const QString &prefix);

    const QString &prefix() const { return m_prefix; }
    QString availability_topic() const;
    static QByteArray online() { return QByteArrayLiteral("online"); }
    static QByteArray offline() { return QByteArrayLiteral("offline"); }

    // A poll's reading (none in an outage) and its age; the state kept.
    void update(const std::optional<AutomationReading> &reading, std::optional<std::chrono::seconds> age);
    // The state topics that differ from what this connection was sent, now counted as sent.
    std::vector<MqttMessage> take_changes();
    // A new connection: the discovery messages, "online", then the whole state.
    std::vector<MqttMessage> on_connected();
    // `<prefix>/event`: {"kind":"peak","class":"X2.3","flux":0.00023,"time":"2026-01-01T01:14:00Z"}.
    MqttMessage event_message(const AutomationEvent &event) const;
    // Home Assistant's discovery messages, one a sensor.
    std::vector<MqttMessage> discovery() const;

private:
    QString topic(const char *leaf) const;

    QString m_prefix;
    std::map<QString, QByteArray> m_state;
    std::map<QString, QByteArray> m_sent;
};

} // namespace vantrel
