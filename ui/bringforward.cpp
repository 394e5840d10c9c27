/*
 * Brings windows back to the front, and finds a first spot for a window next to another one.
 * place_first_beside drives the placement: fit_beside may shrink the size to the room around the
 * anchor, then place_beside picks the side, trying right, left, below and above in that order.
 * Both work out the same four rooms, so with an equal gap a size that fits in one fits in the
 * other.
 */
#include "ui/bringforward.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vantrel {

void restore_and_raise(QWidget *window)
{
    if (!window)
        return;
    // A window that was on screen (or minimised there) has a place to keep;
    // a never-shown one takes the place it is given.
    const bool placed = window->isVisible() || window->isMinimized();
    // Read before the state change and show(), either of which may let the window manager move the
    // window.
    const QRect before = window->geometry();
    // Clears the minimised bit alone, so a window minimised while maximised comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    if (placed && !window->isMaximized() && !window->isFullScreen() && window->geometry() != before)
        window->setGeometry(before);
    window->raise();
}

void bring_forward(QWidget *window)
{
    if (!window)
        return;
    restore_and_raise(window);
    window->activateWindow();
}

namespace {

int clamp_into(int start, int length, int low, int high_end)
{
    // The maximum comes last, so a piece longer than the range starts at low and runs over the far
    // end. With low 0, high_end 1079 and length 300, a start of 900 becomes 780.
    return std::max(low, std::min(start, high_end - length + 1));
}

} // namespace

QRect place_beside(const QRect &anchor, QSize size, const QRect &screen, int gap)
{
    const int w = size.width();
    const int h = size.height();
    // QRect's right() and bottom() are the last pixels inside, so these are exact counts: screen
    // right 1919, anchor right 499 and gap 8 leave 1412 columns, the first at 508.
    const int room_right = screen.right() - anchor.right() - gap;
    const int room_left = anchor.left() - screen.left() - gap;
    const int room_below = screen.bottom() - anchor.bottom() - gap;
    const int room_above = anchor.top() - screen.top() - gap;
    const int top = clamp_into(anchor.top(), h, screen.top(), screen.bottom());
    const int left = clamp_into(anchor.left(), w, screen.left(), screen.right());
    if (room_right >= w)
        return {anchor.right() + 1 + gap, top, w, h};
    if (room_left >= w)
        return {anchor.left() - gap - w, top, w, h};
    if (room_below >= h)
        return {left, anchor.bottom() + 1 + gap, w, h};
    if (room_above >= h)
        return {left, anchor.top() - gap - h, w, h};
    // Nothing fits whole: the side with the most room, as little over the
    // anchor as the screen allows.
    const int best = std::max({room_right, room_left, room_below, room_above});
    if (best == room_right)
        return {clamp_into(anchor.right() + 1 + gap, w, screen.left(), screen.right()), top, w, h};
    if (best == room_left)
        return {std::max(screen.left(), anchor.left() - gap - w), top, w, h};
    if (best == room_below)
        return {left, clamp_into(anchor.bottom() + 1 + gap, h, screen.top(), screen.bottom()), w, h};
    return {left, std::max(screen.top(), anchor.top() - gap - h), w, h};
}

QSize fit_beside(const QRect &anchor, QSize size, QSize minimum, const QRect &screen, int gap)
{
    const int room_right = screen.right() - anchor.right() - gap;
    const int room_left = anchor.left() - screen.left() - gap;
    const int room_below = screen.bottom() - anchor.bottom() - gap;
    const int room_above = anchor.top() - screen.top() - gap;
    const QSize beside_room(std::max(room_right, room_left), screen.height());
    const QSize over_room(screen.width(), std::max(room_below, room_above));
    const auto fits = [](QSize what, QSize room) { return what.width() <= room.width() && what.height() <= room.height(); };
    if (fits(size, beside_room) || fits(size, over_room))
        return size;
    // The larger shrunk area that keeps the minimum wins, a tie going to the sides. If neither
    // keeps it, the full size stands and place_beside lets it overlap.
    QSize best = size;
    qint64 best_area = -1;
    for (const QSize room : {beside_room, over_room}) {
        const QSize shrunk = size.boundedTo(room);
        const qint64 area = qint64(shrunk.width()) * shrunk.height();
        if (shrunk.width() >= minimum.width() && shrunk.height() >= minimum.height() && area > best_area) {
            best = shrunk;
            best_area = area;
        }
    }
    return best;
}

void place_first_beside(QWidget *window, const QWidget *anchor)
{
    if (!window || !anchor)
        return;
    QScreen *screen = anchor->screen();
    if (!screen)
        return;
    // move() places the outer frame but resize() sets the inside, so the difference is added for
    // fitting and taken off for resizing.
    const QSize frame_extra = window->frameGeometry().size() - window->geometry().size();
    const QRect anchor_frame = anchor->frameGeometry();
    const QSize size = fit_beside(anchor_frame, window->size() + frame_extra, window->minimumSize() + frame_extra,
                                  screen->availableGeometry());
    if (size != window->size() + frame_extra)
        window->resize(size - frame_extra);
    window->move(place_beside(anchor_frame, size, screen->availableGeometry()).topLeft());
}

} // namespace vantrel
