#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <chrono>
#include <span>

class QObject;
class QWidget;

// Bringing a window back to the user: out of the minimised state, in front,
// where it was; and where a secondary window first appears.

namespace vantrel {

// Restores `window` from minimised (keeping maximised), shows it and raises
// it, at the place and size it had: a window manager that moves it on the
// way is put right.
void restore_and_raise(QWidget *window);

// How long after a show a move of the window manager's is put right.
inline constexpr std::chrono::milliseconds HOLD_PLACE_TIME{1500};

// Sets `window` (not a maximised one) to `place`, and puts it back there
// when the window manager moves or resizes it within `hold`: one may place
// a window it maps again anew, a little after the show. Gives the watcher,
// deleted when the hold ends (null when nothing is held).
QObject *hold_place(QWidget *window, const QRect &place, std::chrono::milliseconds hold = HOLD_PLACE_TIME);

// restore_and_raise, then gives it the keyboard focus: the notification's
// action, a second start and the tray use it.
void bring_forward(QWidget *window);

// A frame of `size` (at most the screen's) on `screen` (available
// geometry) beside `anchor`, with `gap` between, covering neither it nor
// any frame of `taken`: right of the anchor if that is free, else left,
// below, above; else beside one of `taken` in the same order. Where nothing
// is free, the place that covers the least of them. Always on the screen.
QRect place_beside(const QRect &anchor, QSize size, const QRect &screen, std::span<const QRect> taken = {},
                   int gap = 8);

// The size of a frame beside `anchor`: `size` when it fits whole on some
// side; else as large as the side with most room allows (the larger area),
// not below `minimum`; `size` itself when even the minimum fits nowhere.
QSize fit_beside(const QRect &anchor, QSize size, QSize minimum, const QRect &screen, int gap = 8);

// Moves a window that has no kept place beside `anchor` (its frame) on the
// anchor's screen, before its first show, clear of the frames of `others`
// that show; one too big for any side is made smaller to fit beside it,
// down to its minimum size. A window not yet framed by the window manager
// is reckoned with the anchor's frame.
void place_first_beside(QWidget *window, const QWidget *anchor, const QList<const QWidget *> &others = {});

} // namespace vantrel
