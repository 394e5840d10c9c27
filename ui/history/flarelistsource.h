#pragma once

#include "core/poll/feedretry.h"
#include "core/flarelist/flarelistschedule.h"
#include "core/flarelist/officialflare.h"
#include "feeds/flarelistclient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace vantrel {

class BackgroundFetch;

// Fetches SWPC's flare list off the GUI thread for the windows that show it:
// when one of them opens (or starts wanting it) and every FLARE_LIST_REFRESH
// while one is open, sooner after a failure (FeedRetry); nothing while none is.
class FlareListSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlareListSource)

public:
    explicit FlareListSource(QString url, QObject *parent = nullptr, FeedClock clock = FeedClock::system());
    ~FlareListSource() override;

    // Follows the window's showing and hiding. A visible window wants the list
    // when `wants` says so (always without it).
    void watch(QWidget *window, std::function<bool()> wants = {});
    // Looks again at which windows want the list; the windows' view changes call it.
    void reconsider();
    // Abandons a fetch in flight and fetches no more (the quit sequence).
    void stop();

    bool is_fetching() const;
    // The last list fetched; null before the first good answer.
    std::shared_ptr<const FlareList> list() const { return m_list; }
    // Runs until the next fetch is due.
    const QTimer *fetch_timer() const { return m_timer; }

Q_SIGNALS:
    void list_changed(std::shared_ptr<const FlareList> list);
    // A fetch failed: "SWPC flare list: server answered 404 at 12:03 UTC, retrying at 12:04".
    void fetch_failed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watched
    {
        QPointer<QWidget> window;
        std::function<bool()> wants;
    };

    bool wanted() const;
    void fetch();
    void answered(FlareListAnswer answer);

    // Used by one fetch at a time, on the fetch's thread.
    // Shared with each fetch: a cancelled one may still be ending after this
    // object is gone.
    std::shared_ptr<FlareListClient> m_client;
    // Deleted by the destructor, which cancels a running fetch and returns at
    // once: the fetch is never joined, it ends by itself on its own share of the client.
    BackgroundFetch *m_fetch = nullptr;
    QTimer *m_timer = nullptr;
    FeedClock m_clock;
    FlareListSchedule m_schedule;
    std::vector<Watched> m_watched;
    std::shared_ptr<const FlareList> m_list;
    bool m_stopped = false;
};

} // namespace vantrel
