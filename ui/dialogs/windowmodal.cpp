#include "ui/dialogs/windowmodal.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace vantrel {

namespace {

// Keeps a dialog and the window it belongs to together, as a window manager
// keeps a window and its transients: minimising the dialog minimises the
// window too (the monitor then goes to the tray, where a click brings both
// back), and the window shown or restored brings its dialog back. Lives as
// the dialog's child, so it ends with it.
class OwnerLink final : public QObject
{
public:
    OwnerLink(QDialog *dialog, QWidget *owner)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_owner(owner)
    {
        dialog->installEventFilter(this);
        owner->installEventFilter(this);
    }
    ~OwnerLink() override
    {
        if (m_owner)
            m_owner->removeEventFilter(this);
    }
    Q_DISABLE_COPY_MOVE(OwnerLink)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type comes first: the dialog still sends events (a child
        // removed) while it is being destroyed, and then is no QDialog.
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowStateChange && type != QEvent::Show)
            return false;
        if (!m_owner)
            return false;
        if (watched == m_dialog && type == QEvent::WindowStateChange && m_dialog->isMinimized()
            && !m_owner->isMinimized())
            m_owner->setWindowState(m_owner->windowState() | Qt::WindowMinimized);
        else if (watched == m_owner)
            // Once the window's own handling has run.
            QTimer::singleShot(0, m_dialog, [this] { follow_owner(); });
        return false;
    }

private:
    void follow_owner()
    {
        if (m_owner && m_owner->isVisible() && !m_owner->isMinimized() && is_out_of_sight(m_dialog))
            bring_back(m_dialog);
    }

    QWidget *const m_dialog; // our parent, so it outlives us
    QPointer<QWidget> m_owner;
};

} // namespace

void open_window_modal(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (QWidget *owner = dialog->parentWidget())
        new OwnerLink(dialog, owner->window());
    dialog->open();
}

void bring_back(QWidget *dialog)
{
    if (!dialog)
        return;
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
