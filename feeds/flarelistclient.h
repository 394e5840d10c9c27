#pragma once

#include "core/officialflare.h"
#include "feeds/httpclient.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// SWPC's flare list as the windows that show it fetch it, now and then: the
// last good answer's validators go with each request, so an unchanged list
// costs a `304 Not Modified`. What it keeps lives in memory only.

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
    // abandons it. An abandoned fetch may still be ending when the next one
    // starts: the second waits for it, on its own thread.
    std::shared_ptr<const FlareList> fetch(HttpCancel *cancel = nullptr) { return fetch_answer(cancel).list; }
    // The same, with why a failed fetch failed.
    FlareListAnswer fetch_answer(HttpCancel *cancel = nullptr);

    const QString &url() const { return m_url; }

private:
    FlareListAnswer fetch_or_throw(HttpCancel *cancel);

    QString m_url;
    Clock m_clock;
    std::mutex m_mutex; // one fetch at a time over the kept list and its validators
    QByteArray m_etag;
    QByteArray m_last_modified;
    std::shared_ptr<const FlareList> m_kept;
};

} // namespace vantrel
