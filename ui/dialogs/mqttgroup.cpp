/*
 * Shows an MqttChoice as form fields and reads it back. The constructor creates the widgets and
 * ends with set_choice(), so the defaults are visible from the start; after that set_choice() and
 * choice() must cover the same fields. The status line is separate and is changed by set_status()
 * alone.
 */
#include "ui/dialogs/mqttgroup.h"

#include "core/settings/usersettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int MAX_PORT = 65535;

// The shared length limit holds for setText() too, so a longer stored value is cut when shown. The
// placeholder is only a hint: an edit left empty still reads as empty text.
QLineEdit *text_edit(QWidget *parent, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setMaxLength(int(UserSettings::MAX_TEXT_CHARS));
    return edit;
}

} // namespace

MqttGroup::MqttGroup(QWidget *parent)
    : QGroupBox(u"MQTT (Home Automation)"_s, parent)
{
    setObjectName(u"mqtt_group"_s);
    on_cb = new QCheckBox(u"Publish to a broker"_s, this);
    on_cb->setToolTip(u"Retained state under the prefix, events on <prefix>/event and Home Assistant's "
                      "discovery"_s);
    host_edit = text_edit(this, u"broker.lan"_s);
    port_spin = new QSpinBox(this);
    // The spin box also clamps values set from code: a stored port of 0 shows as 1, and 70000 as
    // 65535.
    port_spin->setRange(1, MAX_PORT);
    tls_cb = new QCheckBox(u"TLS"_s, this);
    user_edit = text_edit(this, u"none"_s);
    password_edit = text_edit(this, u"none"_s);
    password_edit->setEchoMode(QLineEdit::Password);
    password_edit->setToolTip(u"Kept in the settings file, which is then readable by you alone"_s);
    prefix_edit = text_edit(this, u"vantrel"_s);
    status_lbl = new QLabel(this);
    status_lbl->setObjectName(u"mqtt_status"_s);
    status_lbl->setWordWrap(true);
    status_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_lbl->hide();

    auto *where = new QHBoxLayout;
    where->addWidget(host_edit, 1);
    where->addWidget(port_spin);
    where->addWidget(tls_cb);
    auto *form = new QFormLayout(this);
    form->addRow(on_cb);
    form->addRow(u"Broker and port:"_s, where);
    form->addRow(u"User:"_s, user_edit);
    form->addRow(u"Password:"_s, password_edit);
    form->addRow(u"Topic prefix:"_s, prefix_edit);
    form->addRow(status_lbl);
    // Writes to all the input widgets, so it must follow their creation.
    set_choice(MqttChoice{});
}

MqttChoice MqttGroup::choice() const
{
    MqttChoice choice;
    choice.on = on_cb->isChecked();
    choice.host = host_edit->text().trimmed();
    choice.port = port_spin->value();
    choice.tls = tls_cb->isChecked();
    // User and password are taken as typed, since blanks may belong to them; only the host is
    // trimmed here.
    choice.user = user_edit->text();
    choice.password = password_edit->text();
    // The prefix passes through mqtt_prefix(), so the result can differ from the text in the
    // field.
    choice.prefix = mqtt_prefix(prefix_edit->text());
    return choice;
}

void MqttGroup::set_choice(const MqttChoice &choice)
{
    on_cb->setChecked(choice.on);
    host_edit->setText(choice.host);
    port_spin->setValue(choice.port);
    tls_cb->setChecked(choice.tls);
    user_edit->setText(choice.user);
    password_edit->setText(choice.password);
    prefix_edit->setText(choice.prefix);
}

void MqttGroup::set_status(const QString &status)
{
    status_lbl->setText(status);
    status_lbl->setVisible(!status.isEmpty());
}

} // namespace vantrel
