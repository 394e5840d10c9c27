/*
 * toggle goes by the window's current visibility, not a stored flag, and sets the button's text to
 * match.
 */
#include "ui/windowtoggle.h"

#include <QPushButton>

namespace vantrel {

WindowToggle::WindowToggle(QWidget *window, QPushButton *button, Options options)
    : m_window(window)
    , m_button(button)
    , m_options(std::move(options))
{
}

void WindowToggle::toggle()
{
    // Either QPointer turns null when its widget is deleted.
    if (!m_window || !m_button)
        return;
    if (m_window->isVisible()) {
        m_window->hide();
        m_button->setText(m_options.show_text);
        return;
    }
    if (m_options.before_show)
        m_options.before_show();
    m_window->show();
    m_window->raise();
    if (m_options.activate)
        m_window->activateWindow();
    m_button->setText(m_options.hide_text);
}

void WindowToggle::on_closed()
{
    // The button can be deleted before the window closes.
    if (m_button)
        m_button->setText(m_options.show_text);
}

} // namespace vantrel
