/*
 * Fills the function members of a ModalDialogs with Qt's static dialogs, each of which returns
 * only after the user has closed it.
 */
#include "ui/modaldialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vantrel {

ModalDialogs ModalDialogs::standard()
{
    ModalDialogs dialogs;
    dialogs.save_file_name = [](QWidget *parent, const QString &caption, const QString &proposed_name,
                                const QString &filter) {
        // A cancelled dialog returns an empty string, so the caller has to take empty as no file
        // chosen.
        return QFileDialog::getSaveFileName(parent, caption, proposed_name, filter);
    };
    dialogs.information = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox::information(parent, title, text);
    };
    dialogs.warning = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox::warning(parent, title, text);
    };
    return dialogs;
}

} // namespace vantrel
