#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace vantrel {

// A secondary window and the monitor's button that shows and hides it. The
// button always names what its next click does: "Hide …" while the window is
// shown and not minimised, "Show …" while it is minimised or hidden, however
// it got there (this toggle, its own title-bar buttons, Esc). A double-click
// on the button is one click: its second press does not undo the first.
class WindowToggle final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowToggle)

public:
    struct Options
    {
        QString show_text;
        QString hide_text;
        // Runs before a hidden window is shown (the history window refreshes here).
        std::function<void()> before_show;
        // Also give the shown window the keyboard focus.
        bool activate = false;
    };

    // `window` may come later, through attach: until then a click does nothing.
    WindowToggle(QWidget *window, QPushButton *button, Options options);

    // The window the button shows and hides, once it exists.
    void attach(QWidget *window);

    // Hides a window that is shown and not minimised; brings a hidden or
    // minimised one back, normal and raised, where it was.
    void toggle();
    // The window's on-closed notification: it hid itself.
    void on_closed();
    // Shown and not minimised: what the button's "Hide …" stands for.
    bool window_shown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show_text_for(bool shown);
    void reserve_width();

    QPointer<QWidget> m_window;
    QPointer<QPushButton> m_button;
    Options m_options;
};

} // namespace vantrel
