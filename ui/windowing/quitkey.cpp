/*
 * Filters the events of the whole application and turns Ctrl+Q into a signal.
 */
#include "ui/windowing/quitkey.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vantrel {

QuitKey::QuitKey(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Exactly Ctrl: Ctrl+Shift+Q passes on, as do the repeats of a held key.
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier && !key->isAutoRepeat()) {
            Q_EMIT quit_requested();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel
