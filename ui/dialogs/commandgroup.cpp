/*
 * Shows a CommandChoice as form fields and reads it back from them. The constructor builds the
 * widgets and fills them through set_choice(), so a new group already shows the default choice.
 * Afterwards set_choice() and choice() are the two directions of one mapping, and a field added to
 * one needs its counterpart in the other. The status line stands apart from this: set_status()
 * changes it and choice() ignores it.
 */
#include "ui/dialogs/commandgroup.h"

#include "core/settings/usersettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace vantrel {

CommandGroup::CommandGroup(QWidget *parent)
    : QGroupBox(u"Command on Events"_s, parent)
{
    setObjectName(u"command_group"_s);
    program_edit = new QLineEdit(this);
    program_edit->setObjectName(u"command_program"_s);
    program_edit->setPlaceholderText(u"/usr/local/bin/antenna-relay, or a name on the PATH"_s);
    // The limit also applies to setText(), so set_choice() cuts a longer program text down to it.
    program_edit->setMaxLength(int(UserSettings::MAX_TEXT_CHARS));
    program_edit->setClearButtonEnabled(true);
    program_edit->setToolTip(
        u"Run without a shell, detached, with the reading in VANTREL_EVENT, "
        "VANTREL_CLASS, VANTREL_FLUX, VANTREL_PHASE, VANTREL_TIME_UTC, "
        "VANTREL_SATELLITE, VANTREL_RADIO_LEVEL and VANTREL_STATION_BAND. Empty for none."_s);
    arguments_edit = new QLineEdit(this);
    arguments_edit->setObjectName(u"command_arguments"_s);
    arguments_edit->setMaxLength(int(UserSettings::MAX_TEXT_CHARS));
    arguments_edit->setToolTip(u"Words given to the program as they are typed; double quotes group words, "
                               "nothing is expanded"_s);
    on_class_change_cb = new QCheckBox(u"Class change"_s, this);
    on_peak_cb = new QCheckBox(u"Peak"_s, this);
    on_flare_end_cb = new QCheckBox(u"Flare end"_s, this);
    on_outage_cb = new QCheckBox(u"Outage begun or ended"_s, this);
    level_combo = new QComboBox(this);
    // Each item carries its level as an int. Reading and selecting go by that value and not by the
    // row, so the order of the list can change freely.
    for (const AutomationLevel level :
         {AutomationLevel::c1, AutomationLevel::m1, AutomationLevel::m5, AutomationLevel::x1})
        level_combo->addItem(automation_level_text(level), QVariant::fromValue(int(level)));
    level_combo->setToolTip(u"Class changes, peaks and ends of flares from this class up run the command"_s);
    status_lbl = new QLabel(this);
    status_lbl->setObjectName(u"command_status"_s);
    status_lbl->setWordWrap(true);
    status_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_lbl->hide();

    auto *ticks = new QGridLayout;
    ticks->addWidget(on_class_change_cb, 0, 0);
    ticks->addWidget(on_peak_cb, 0, 1);
    ticks->addWidget(on_flare_end_cb, 1, 0);
    ticks->addWidget(on_outage_cb, 1, 1);
    auto *form = new QFormLayout(this);
    form->addRow(u"Program:"_s, program_edit);
    form->addRow(u"Arguments:"_s, arguments_edit);
    form->addRow(u"Run on:"_s, ticks);
    form->addRow(u"Flares from class:"_s, level_combo);
    form->addRow(status_lbl);
    // Runs last because it writes to the edits, the boxes and the combo created above.
    set_choice(CommandChoice{});
}

CommandChoice CommandGroup::choice() const
{
    CommandChoice choice;
    // Blanks around the program are dropped, so a field of spaces counts as empty; the arguments
    // are kept exactly as typed.
    choice.program = program_edit->text().trimmed();
    choice.arguments = arguments_edit->text();
    choice.on[std::size_t(AutomationEventKind::class_change)] = on_class_change_cb->isChecked();
    choice.on[std::size_t(AutomationEventKind::peak)] = on_peak_cb->isChecked();
    choice.on[std::size_t(AutomationEventKind::flare_end)] = on_flare_end_cb->isChecked();
    // One box stands for both outage events, so they are always switched together.
    choice.on[std::size_t(AutomationEventKind::outage_begun)] = on_outage_cb->isChecked();
    choice.on[std::size_t(AutomationEventKind::outage_ended)] = on_outage_cb->isChecked();
    choice.level = AutomationLevel(level_combo->currentData().toInt());
    return choice;
}

void CommandGroup::set_choice(const CommandChoice &choice)
{
    program_edit->setText(choice.program);
    arguments_edit->setText(choice.arguments);
    on_class_change_cb->setChecked(choice.runs_on(AutomationEventKind::class_change));
    on_peak_cb->setChecked(choice.runs_on(AutomationEventKind::peak));
    on_flare_end_cb->setChecked(choice.runs_on(AutomationEventKind::flare_end));
    // Only the begun event is looked at, since choice() gives both outage events the same value.
    on_outage_cb->setChecked(choice.runs_on(AutomationEventKind::outage_begun));
    // findData() returns -1 for a level that is not in the list, and max() turns that into row 0,
    // c1. A level of m5 is found at row 2. Some row is therefore selected whenever choice() reads
    // the level.
    level_combo->setCurrentIndex(std::max(0, level_combo->findData(QVariant::fromValue(int(choice.level)))));
}

void CommandGroup::set_status(const QString &status)
{
    status_lbl->setText(status);
    status_lbl->setVisible(!status.isEmpty());
}

} // namespace vantrel
