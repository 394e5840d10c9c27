#include "ui/windowing/bringforward.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vantrel {

namespace {

// How often a move of the window manager's is put right: one that insists
// wins after that.
constexpr int HOLD_PLACE_CORRECTIONS = 2;

// Watches a window for the moment after its show; deletes itself.
class PlaceHolder final : public QObject
{
public:
    PlaceHolder(QWidget *window, const QRect &place, std::chrono::milliseconds hold)
        : QObject(window)
        , m_window(window)
        , m_place(place)
    {
        window->installEventFilter(this);
        QTimer::singleShot(hold, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (watched == m_window && moved && m_corrections < HOLD_PLACE_CORRECTIONS && !m_window->isMaximized() &&
            !m_window->isFullScreen() && m_window->geometry() != m_place) {
            ++m_corrections;
            // Not inside the window's own event: once it has been handled.
            QTimer::singleShot(0, m_window, [window = m_window, place = m_place] {
                if (window)
                    window->setGeometry(place);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QRect m_place;
    int m_corrections = 0;
};

} // namespace

QObject *hold_place(QWidget *window, const QRect &place, std::chrono::milliseconds hold)
{
    if (!window || window->isMaximized() || window->isFullScreen())
        return nullptr;
    if (window->geometry() != place)
        window->setGeometry(place);
    return new PlaceHolder(window, place, hold);
}

void restore_and_raise(QWidget *window)
{
    if (!window)
        return;
    // A window that has been on screen (minimised or hidden since, to the
    // tray too) has a place to keep; a never-shown one takes the place it
    // is given.
    const bool placed = window->isVisible() || window->isMinimized() || window->windowHandle();
    const QRect before = window->geometry();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    if (placed)
        hold_place(window, before);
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
    return std::max(low, std::min(start, high_end - length + 1));
}

} // namespace

QRect place_beside(const QRect &anchor, QSize size, const QRect &screen, int gap)
{
    const int w = size.width();
    const int h = size.height();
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
    const QSize frame_extra = window->frameGeometry().size() - window->geometry().size();
    const QRect anchor_frame = anchor->frameGeometry();
    const QSize size = fit_beside(anchor_frame, window->size() + frame_extra, window->minimumSize() + frame_extra,
                                  screen->availableGeometry());
    if (size != window->size() + frame_extra)
        window->resize(size - frame_extra);
    window->move(place_beside(anchor_frame, size, screen->availableGeometry()).topLeft());
}

} // namespace vantrel
