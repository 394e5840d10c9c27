#include "ui/windowing/windowtoggle.h"

#include "ui/windowing/bringforward.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>

namespace vantrel {

WindowToggle::WindowToggle(QWidget *window, QPushButton *button, Options options)
    : m_button(button)
    , m_options(std::move(options))
{
    if (m_button)
        m_button->installEventFilter(this);
    reserve_width();
    attach(window);
}

void WindowToggle::attach(QWidget *window)
{
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    show_text_for(window_shown());
}

void WindowToggle::reserve_width()
{
    if (!m_button)
        return;
    // One width for both texts: the row never jumps, and neither text clips
    // at the width the monitor computes from its buttons.
    m_button->ensurePolished();
    int widest = 0;
    for (const QString &text : {m_options.show_text, m_options.hide_text}) {
        m_button->setText(text);
        widest = std::max(widest, m_button->sizeHint().width());
    }
    m_button->setMinimumWidth(widest);
}

bool WindowToggle::window_shown() const
{
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}

void WindowToggle::toggle()
{
    if (!m_window || !m_button)
        return;
    if (window_shown()) {
        m_window->hide();
        show_text_for(false);
        return;
    }
    // A minimised window is still shown: only a hidden one is refreshed first.
    if (!m_window->isVisible() && m_options.before_show)
        m_options.before_show();
    if (m_options.activate)
        bring_forward(m_window);
    else
        restore_and_raise(m_window);
    show_text_for(window_shown());
}

void WindowToggle::on_closed()
{
    show_text_for(false);
}

bool WindowToggle::eventFilter(QObject *watched, QEvent *event)
{
    // The window system sends a double-click's second press as a press and
    // then a double-click: letting the button go up again makes its release
    // no click, so the window the first click opened stays open.
    if (watched == m_button && event->type() == QEvent::MouseButtonDblClick) {
        m_button->setDown(false);
        return true;
    }
    if (watched == m_window) {
        switch (event->type()) {
        // Hide comes before the window stops counting as visible.
        case QEvent::Hide:
            show_text_for(false);
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
            show_text_for(window_shown());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowToggle::show_text_for(bool shown)
{
    if (!m_button)
        return;
    m_button->setText(shown ? m_options.hide_text : m_options.show_text);
    // A checkable button with one text for both states shows the state pressed.
    if (m_button->isCheckable())
        m_button->setChecked(shown);
}

} // namespace vantrel
