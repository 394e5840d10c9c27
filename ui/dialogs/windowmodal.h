#pragma once

class QDialog;
class QWidget;

namespace vantrel {

// Opens a dialog modal to the window it belongs to (its parent) and never to
// the whole application, without a nested event loop: the tray, the X-class
// alert window and the other windows keep working while it is open. The
// dialog deletes itself when it closes. Minimising it minimises its window
// too, and showing or restoring the window brings the dialog back.
void open_window_modal(QDialog *dialog);

// Brings an open dialog back when it was minimised, hidden or buried, and
// gives it the keyboard. Null does nothing.
void bring_back(QWidget *dialog);

// True when the dialog is open but cannot be seen: minimised or hidden.
bool is_out_of_sight(const QWidget *dialog);

} // namespace vantrel
