#pragma once

#include "core/automation/eventcommand.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vantrel {

// Settings' "Command on Events": the user's program and its arguments (no
// shell), the events that run it, from which class, and what became of the
// last run.
class CommandGroup final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandGroup)

public:
    explicit CommandGroup(QWidget *parent);

    CommandChoice choice() const;
    void set_choice(const CommandChoice &choice);
    // The runner's last word ("Cannot start …"); hidden while empty.
    void set_status(const QString &status);

    QLineEdit *program_edit = nullptr;
    QLineEdit *arguments_edit = nullptr;
    QCheckBox *on_class_change_cb = nullptr;
    QCheckBox *on_peak_cb = nullptr;
    QCheckBox *on_flare_end_cb = nullptr;
    QCheckBox *on_outage_cb = nullptr;
    QComboBox *level_combo = nullptr;
    QLabel *status_lbl = nullptr;
};

} // namespace vantrel
