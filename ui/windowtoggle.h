#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace vantrel {

// A secondary window and the monitor's button that shows and hides it. The
// button always names what its next click does ("Show …" / "Hide …").
class WindowToggle final
{
public:
    struct Options
    {
        QString show_text;
        QString hide_text;
        // Runs before the window is shown (the history window refreshes here).
        std::function<void()> before_show;
        // Also give the shown window the keyboard focus.
        bool activate = false;
    };

    WindowToggle(QWidget *window, QPushButton *button, Options options);

    // Hides a visible window, shows and raises a hidden one.
    void toggle();
    // The window's on-closed notification: it hid itself.
    void on_closed();

private:
    QPointer<QWidget> m_window;
    QPointer<QPushButton> m_button;
    Options m_options;
};

} // namespace vantrel
