#pragma once

#include "core/flarelist/officialflare.h"
#include "feeds/conditionalclient.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// SWPC's flare list as the windows that show it fetch it, now and then: the
// last good answer's validators go with each request, so an unchanged list
// costs a `304 Not Modified` (the rules of every feed, in ConditionalClient).

namespace vantrel {

// One fetch's outcome: the list, or why there is none.
struct FlareListAnswer
{
    std::shared_ptr<const FlareList> list;
    std::optional<FeedFailure> failure; // set exactly when `list` is null
};

class FlareListClient final
{
    Q_DISABLE_COPY_MOVE(FlareListClient)

public:
    using Clock = std::function<UtcTime()>;

    // `clock` stamps each answer's fetch time; the system clock by default.
    explicit FlareListClient(QString url, Clock clock = {});

    // One fetch. A fresh good body replaces the kept list; a 304 gives the kept
    // list back with the new fetch time. Every failure (a 304 with nothing
    // kept included) is null and leaves the kept list alone. Never fails
    // towards the caller. Blocking: run it off the GUI thread; `cancel`
    // abandons it.
    std::shared_ptr<const FlareList> fetch(HttpCancel *cancel = nullptr) { return fetch_answer(cancel).list; }
    // The same, with why a failed fetch failed.
    FlareListAnswer fetch_answer(HttpCancel *cancel = nullptr);

    const QString &url() const { return m_client.url(); }

private:
    Clock m_clock;
    ConditionalClient<FlareList> m_client;
};

} // namespace vantrel
