/*
 * Opens self-deleting dialogs that block their parent windows, and brings windows back into sight.
 */
#include "ui/windowmodal.h"

#include <QDialog>

namespace vantrel {

void open_window_modal(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void bring_back(QWidget *dialog)
{
    if (!dialog)
        return;
    // showNormal would also undo a maximised state, so a window in sight skips it.
    if (dialog->isMinimized() || !dialog->isVisible())
        dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
}

bool is_out_of_sight(const QWidget *dialog)
{
    return dialog && (dialog->isMinimized() || !dialog->isVisible());
}

} // namespace vantrel
