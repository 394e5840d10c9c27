/*
 * Supplies the real Qt dialogs behind the replaceable functions of ModalDialogs.
 */
#include "ui/dialogs/modaldialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vantrel {

namespace {

// The text can be selected and copied: a path or an error to paste elsewhere.
void message_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Runs its own event loop: the caller resumes only after the box is closed, while timers and
    // other events are still handled.
    box.exec();
}

} // namespace

// The functions capture nothing and build a fresh dialog on each call, so the returned struct can
// be copied and kept freely.
ModalDialogs ModalDialogs::standard()
{
    ModalDialogs dialogs;
    dialogs.save_file_name = [](QWidget *parent, const QString &caption, const QString &proposed_name,
                                const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed_name, filter);
    };
    dialogs.information = [](QWidget *parent, const QString &title, const QString &text) {
        message_box(parent, QMessageBox::Information, title, text);
    };
    dialogs.warning = [](QWidget *parent, const QString &title, const QString &text) {
        message_box(parent, QMessageBox::Warning, title, text);
    };
    return dialogs;
}

} // namespace vantrel
