/*
 * Builds the speech section of the settings and converts between its controls and a SpeechChoice.
 * set_choice() and choice() are the two directions of that conversion; the Try button only passes
 * its click on as a signal, and nothing here speaks.
 */
#include "ui/dialogs/speechgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

SpeechGroup::SpeechGroup(QWidget *parent)
    : QGroupBox(u"Spoken Announcements"_s, parent)
{
    setObjectName(u"speech_group"_s);
    on_cb = new QCheckBox(u"Speak flares from class"_s, this);
    on_cb->setObjectName(u"speech_on_cb"_s);
    on_cb->setToolTip(u"A short sentence on each class change, peak and end of such a flare; "
                      "silent while sounds are off"_s);
    level_combo = new QComboBox(this);
    level_combo->setObjectName(u"speech_level_combo"_s);
    // The levels travel as ints in the item data, so choice() does not depend on the texts or
    // their order.
    for (const AutomationLevel level :
         {AutomationLevel::c1, AutomationLevel::m1, AutomationLevel::m5, AutomationLevel::x1})
        level_combo->addItem(automation_level_text(level), QVariant::fromValue(int(level)));
    try_btn = new QPushButton(u"Try"_s, this);
    try_btn->setObjectName(u"speech_try_btn"_s);
    try_btn->setToolTip(u"Speak the sentence of an X2.3 flare's peak now"_s);
    connect(try_btn, &QPushButton::clicked, this, &SpeechGroup::try_requested);
    status_lbl = new QLabel(this);
    status_lbl->setObjectName(u"speech_status"_s);
    status_lbl->setWordWrap(true);
    status_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_lbl->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(on_cb);
    row->addWidget(level_combo);
    row->addStretch();
    row->addWidget(try_btn);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(status_lbl);
    // Shows the defaults of SpeechChoice itself; the combo box must be filled by now, or no level
    // could be selected.
    set_choice(SpeechChoice{});
}

SpeechChoice SpeechGroup::choice() const
{
    return {on_cb->isChecked(), AutomationLevel(level_combo->currentData().toInt())};
}

void SpeechGroup::set_choice(const SpeechChoice &choice)
{
    on_cb->setChecked(choice.on);
    // A level outside the four listed selects the first, c1, and choice() then reports c1.
    level_combo->setCurrentIndex(std::max(0, level_combo->findData(QVariant::fromValue(int(choice.level)))));
}

void SpeechGroup::set_status(const QString &status)
{
    status_lbl->setText(status);
    // An empty status hides the line, so it takes no room in the group.
    status_lbl->setVisible(!status.isEmpty());
}

} // namespace vantrel
