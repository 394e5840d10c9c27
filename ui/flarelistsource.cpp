/*
 * Fetches the flare list in the background for as long as a registered window is visible and wants
 * it. Window shows and hides, the one-shot timer and each answer lead to reconsider(), which asks
 * the schedule for the wait and then fetches, re-arms the timer or stops it. A list that is a
 * different object from the one held goes out through list_changed.
 */
#include "ui/flarelistsource.h"

#include "feeds/backgroundfetch.h"

#include <QEvent>
#include <QTimer>

namespace vantrel {

FlareListSource::FlareListSource(QString url, QObject *parent)
    : QObject(parent)
    , m_client(std::make_shared<FlareListClient>(std::move(url)))
    , m_fetch(new BackgroundFetch(this))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FlareListSource::reconsider);
}

FlareListSource::~FlareListSource()
{
    // The worker uses the client: end it before the client goes.
    delete m_fetch;
}

void FlareListSource::watch(QWidget *window, std::function<bool()> wants)
{
    m_watched.push_back({window, std::move(wants)});
    window->installEventFilter(this);
    // The window may already be on show, and then no Show event would come to start the first
    // fetch.
    reconsider();
}

bool FlareListSource::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // After the event is handled, when isVisible() tells the new state.
        QTimer::singleShot(0, this, &FlareListSource::reconsider);
    }
    return QObject::eventFilter(watched, event);
}

bool FlareListSource::wanted() const
{
    for (const Watched &entry : m_watched) {
        if (entry.window && entry.window->isVisible() && (!entry.wants || entry.wants()))
            return true;
    }
    return false;
}

bool FlareListSource::is_fetching() const
{
    return m_fetch && m_fetch->is_running();
}

void FlareListSource::reconsider()
{
    if (m_stopped)
        return;
    const bool want = wanted();
    // The schedule hears of the cancelled fetch before it is asked for the next wait below.
    if (!want && is_fetching()) {
        m_fetch->cancel();
        m_schedule.fetch_abandoned();
    }
    const auto wait = m_schedule.next_fetch_in(want, FlareListSchedule::Clock::now());
    if (!wait) {
        m_timer->stop();
        return;
    }
    if (wait->count() == 0 && !is_fetching()) {
        fetch();
        return;
    }
    // A zero wait while a fetch still runs becomes 1 ms: a zero timer, re-armed here, would fire
    // at each pass of the event loop.
    m_timer->start(std::max(wait->count(), std::chrono::milliseconds::rep(1)));
}

void FlareListSource::fetch()
{
    // Told before the reconsider() at the end, which would otherwise ask a schedule that knows
    // nothing of this fetch.
    m_schedule.fetch_started(FlareListSchedule::Clock::now());
    m_fetch->start<std::shared_ptr<const FlareList>>(
        [client = m_client](HttpCancel &cancel) { return client->fetch(&cancel); },
        [this](std::shared_ptr<const FlareList> list) { answered(std::move(list)); });
    // The next one FLARE_LIST_REFRESH from now, if a window still wants it.
    reconsider();
}

void FlareListSource::answered(std::shared_ptr<const FlareList> list)
{
    m_schedule.fetch_answered();
    // A failed fetch keeps the last list on show.
    if (list && list != m_list) {
        m_list = std::move(list);
        Q_EMIT list_changed(m_list);
    }
    reconsider();
}

void FlareListSource::stop()
{
    // Set first and not cleared here, so a queued show, hide or answer finds reconsider() doing
    // nothing.
    m_stopped = true;
    m_timer->stop();
    m_fetch->cancel();
}

} // namespace vantrel
