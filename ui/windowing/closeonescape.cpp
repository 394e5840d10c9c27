/*
 * Ties Esc to close() through a shortcut owned by the window.
 */
#include "ui/windowing/closeonescape.h"

#include <QShortcut>
#include <QWidget>

namespace vantrel {

void close_on_escape(QWidget *window)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // Works whichever child widget has the focus.
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

} // namespace vantrel
