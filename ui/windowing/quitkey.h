#pragma once

#include <QObject>

class QEvent;

namespace vantrel {

// Ctrl+Q from any window of the program, a dialog's included: watches the
// key presses of the whole application, so a window that a dialog blocks
// (where a plain shortcut would not fire) still quits.
class QuitKey final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitKey)

public:
    // Watches from now until it is destroyed.
    explicit QuitKey(QObject *parent);

Q_SIGNALS:
    void quit_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vantrel
