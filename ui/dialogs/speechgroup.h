#pragma once

#include "core/automation/announcement.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vantrel {

// Settings' "Spoken Announcements": on or off, from which class, a try, and
// what the speech engine last said of itself.
class SpeechGroup final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpeechGroup)

public:
    explicit SpeechGroup(QWidget *parent);

    SpeechChoice choice() const;
    void set_choice(const SpeechChoice &choice);
    void set_status(const QString &status);

    QCheckBox *on_cb = nullptr;
    QComboBox *level_combo = nullptr;
    QPushButton *try_btn = nullptr;
    QLabel *status_lbl = nullptr;

Q_SIGNALS:
    // "Try": speak a sample sentence now.
    void try_requested();
};

} // namespace vantrel
