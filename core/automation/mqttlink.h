#pragma once

#include "core/automation/mqttmessages.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QThread;

// The MQTT client, through libmosquitto, on a thread of its own: the poll
// hands it the reading and the events and goes on; connecting, reconnecting
// with a growing wait, and publishing happen there. Its destruction never
// waits on the broker: a broker that does not answer is left, and it sends
// the last will.

namespace vantrel {

class MqttWorker;

class MqttLink final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttLink)

public:
    explicit MqttLink(QObject *parent = nullptr);
    ~MqttLink() override;

    // None waits.
    void set_choice(const MqttChoice &choice);
    void publish_reading(const std::optional<AutomationReading> &reading,
                         std::optional<std::chrono::seconds> age);
    void publish_event(const AutomationEvent &event);

    // "Connected to host:1883", "Cannot reach host:1883 (...): trying again in 4 s", "Off".
    const QString &status() const { return m_status; }

Q_SIGNALS:
    void status_changed(const QString &status);

private:
    void tell(const QString &status);

    QThread *m_thread;
    MqttWorker *m_worker;
    QString m_status;
};

} // namespace vantrel
