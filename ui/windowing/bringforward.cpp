#include "ui/windowing/bringforward.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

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

namespace {

// The four places beside `base`, in the order they are tried, each pulled
// onto the screen along the side it lies on.
std::array<QRect, 4> sides_of(const QRect &base, QSize size, const QRect &screen, int gap)
{
    const int w = size.width();
    const int h = size.height();
    const int top = clamp_into(base.top(), h, screen.top(), screen.bottom());
    const int left = clamp_into(base.left(), w, screen.left(), screen.right());
    return {QRect(base.right() + 1 + gap, top, w, h), QRect(base.left() - gap - w, top, w, h),
            QRect(left, base.bottom() + 1 + gap, w, h), QRect(left, base.top() - gap - h, w, h)};
}

QRect onto_screen(const QRect &place, const QRect &screen)
{
    return {clamp_into(place.left(), place.width(), screen.left(), screen.right()),
            clamp_into(place.top(), place.height(), screen.top(), screen.bottom()), place.width(), place.height()};
}

qint64 covered(const QRect &place, const QRect &anchor, std::span<const QRect> taken)
{
    const auto area = [&place](const QRect &other) {
        const QRect common = place.intersected(other);
        return common.isEmpty() ? qint64(0) : qint64(common.width()) * common.height();
    };
    qint64 sum = area(anchor);
    for (const QRect &other : taken)
        sum += area(other);
    return sum;
}

} // namespace

namespace {

// How far a free place is from the anchor, and how well it sits there: the
// distance between them, then the side (right, left, below, above), then how
// far it is out of line with the anchor's top or left edge.
std::tuple<int, int, int> remoteness(const QRect &place, const QRect &anchor)
{
    const int dx = std::max({0, anchor.left() - place.right(), place.left() - anchor.right()});
    const int dy = std::max({0, anchor.top() - place.bottom(), place.top() - anchor.bottom()});
    const int side = place.left() > anchor.right() ? 0 : place.right() < anchor.left() ? 1 : place.top() > anchor.bottom() ? 2 : 3;
    const int out_of_line = side < 2 ? std::abs(place.top() - anchor.top()) : std::abs(place.left() - anchor.left());
    return {dx + dy, side, out_of_line};
}

} // namespace

QRect place_beside(const QRect &anchor, QSize size, const QRect &screen, std::span<const QRect> taken, int gap)
{
    size = size.boundedTo(screen.size());
    const int w = size.width();
    const int h = size.height();
    // Every place whose edges meet the screen's, the anchor's or another
    // window's, a gap apart: the free ones among them are the candidates.
    std::vector<int> xs{screen.left(), screen.right() - w + 1};
    std::vector<int> ys{screen.top(), screen.bottom() - h + 1};
    std::vector<QRect> edges{anchor};
    edges.insert(edges.end(), taken.begin(), taken.end());
    for (const QRect &edge : edges) {
        xs.insert(xs.end(), {edge.left(), edge.right() + 1 + gap, edge.left() - gap - w, edge.right() - w + 1});
        ys.insert(ys.end(), {edge.top(), edge.bottom() + 1 + gap, edge.top() - gap - h, edge.bottom() - h + 1});
    }
    std::optional<QRect> nearest;
    for (const int x : xs) {
        for (const int y : ys) {
            const QRect place(x, y, w, h);
            if (!screen.contains(place) || covered(place, anchor, taken) != 0)
                continue;
            if (!nearest || remoteness(place, anchor) < remoteness(*nearest, anchor))
                nearest = place;
        }
    }
    if (nearest)
        return *nearest;
    // Nothing is free: beside the anchor or another window, on the screen,
    // over as little as can be.
    QRect best;
    qint64 least = -1;
    for (const QRect &edge : edges) {
        for (const QRect &side : sides_of(edge, size, screen, gap)) {
            const QRect place = onto_screen(side, screen);
            const qint64 over = covered(place, anchor, taken);
            if (least < 0 || over < least) {
                best = place;
                least = over;
            }
        }
    }
    return best;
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

void place_first_beside(QWidget *window, const QWidget *anchor, const QList<const QWidget *> &others)
{
    if (!window || !anchor)
        return;
    QScreen *screen = anchor->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Before its first show the window has no frame yet; the window manager
    // will give it one as the monitor's.
    QSize frame_extra = window->frameGeometry().size() - window->geometry().size();
    if (frame_extra.isNull())
        frame_extra = anchor->frameGeometry().size() - anchor->geometry().size();
    const QRect anchor_frame = anchor->frameGeometry();
    std::vector<QRect> taken;
    for (const QWidget *other : others)
        if (other && other != window && other->isVisible())
            taken.push_back(other->frameGeometry());
    QSize size = fit_beside(anchor_frame, window->size() + frame_extra, window->minimumSize() + frame_extra, available);
    size = size.boundedTo(available.size());
    if (size != window->size() + frame_extra)
        window->resize(size - frame_extra);
    window->move(place_beside(anchor_frame, size, available, taken).topLeft());
}

} // namespace vantrel
