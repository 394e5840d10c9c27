#include "ui/history/flarelistsource.h"

#include "core/poll/feedfailure.h"
#include "feeds/backgroundfetch.h"

#include <QEvent>
#include <QTimer>

namespace vantrel {

FlareListSource::FlareListSource(QString url, QObject *parent, FeedClock clock)
    : QObject(parent)
    , m_client(std::make_shared<FlareListClient>(std::move(url), clock.utc))
    , m_fetch(new BackgroundFetch(this))
    , m_timer(new QTimer(this))
    , m_clock(std::move(clock))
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
    if (!want && is_fetching()) {
        m_fetch->cancel();
        m_schedule.fetch_abandoned();
    }
    const auto wait = m_schedule.next_fetch_in(want, m_clock.steady());
    if (!wait) {
        m_timer->stop();
        return;
    }
    if (wait->count() == 0 && !is_fetching()) {
        fetch();
        return;
    }
    m_timer->start(std::max(wait->count(), std::chrono::milliseconds::rep(1)));
}

void FlareListSource::fetch()
{
    m_schedule.fetch_started(m_clock.steady());
    // A job that throws gives the default answer: no list, no answer.
    m_fetch->start<FlareListAnswer>(
        [client = m_client](HttpCancel &cancel) { return client->fetch_answer(&cancel); },
        [this](FlareListAnswer answer) { answered(std::move(answer)); });
    // The next one FLARE_LIST_REFRESH from now, if a window still wants it.
    reconsider();
}

void FlareListSource::answered(FlareListAnswer answer)
{
    if (!answer.list) {
        // The last list stays on show; the windows say what failed and when the next try is.
        const auto now = m_clock.steady();
        m_schedule.fetch_failed(now);
        const auto wait = m_schedule.next_fetch_in(true, now).value_or(std::chrono::milliseconds(0));
        const UtcTime failed_at = m_clock.utc();
        reconsider();
        Q_EMIT fetch_failed(feed_retry_text(u"SWPC flare list", answer.failure.value_or(FeedFailure{}),
                                            failed_at, failed_at + wait));
        return;
    }
    m_schedule.fetch_answered();
    if (answer.list != m_list) {
        m_list = std::move(answer.list);
        Q_EMIT list_changed(m_list);
    }
    reconsider();
}

void FlareListSource::stop()
{
    m_stopped = true;
    m_timer->stop();
    m_fetch->cancel();
}

} // namespace vantrel
