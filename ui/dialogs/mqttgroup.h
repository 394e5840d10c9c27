#pragma once

#include "core/automation/mqttmessages.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vantrel {

// Settings' "MQTT (Home Automation)": the broker, how to reach it, the topic
// prefix, and the link's last word.
class MqttGroup final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttGroup)

public:
    explicit MqttGroup(QWidget *parent);

    MqttChoice choice() const;
    void set_choice(const MqttChoice &choice);
    void set_status(const QString &status);

    QCheckBox *on_cb = nullptr;
    QLineEdit *host_edit = nullptr;
    QSpinBox *port_spin = nullptr;
    QCheckBox *tls_cb = nullptr;
    QLineEdit *user_edit = nullptr;
    QLineEdit *password_edit = nullptr;
    QLineEdit *prefix_edit = nullptr;
    QLabel *status_lbl = nullptr;
};

} // namespace vantrel
