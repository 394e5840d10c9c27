#pragma once

#include <QCloseEvent>
#include <QWidget>

#include <functional>

namespace vantrel {

// The close handling the secondary windows share: closing only hides the
// window, then tells the monitor window through its on-closed notification.
// A failing notification must not keep the window from closing.
inline void hide_and_notify(QWidget *window, QCloseEvent *event, const std::function<void()> &on_closed)
{
    window->hide();
    if (on_closed) {
        try {
            on_closed();
        } catch (...) {
        }
    }
    event->ignore();
}

} // namespace vantrel
