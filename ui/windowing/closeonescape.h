#pragma once

class QWidget;

namespace vantrel {

// Esc closes the window as its title-bar button does: a secondary window
// hides and tells the monitor window, which resets its toggle button.
void close_on_escape(QWidget *window);

} // namespace vantrel
