#pragma once

#include "feeds/fluxfeed.h"
#include "feeds/httpclient.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

// The flux feed as the poll cycle fetches it, poll after poll: the last good
// answer's validators go with each request, so an unchanged feed costs a
// `304 Not Modified` instead of the whole body and its parse. What it keeps
// lives in memory only and ends with the run.

namespace vantrel {

class FluxFeedClient final
{
    Q_DISABLE_COPY_MOVE(FluxFeedClient)

public:
    explicit FluxFeedClient(QString url);

    // One poll's fetch. A fresh good body replaces the kept one; a 304 gives
    // the kept parse back unchanged, so the poll runs as if the same body had
    // come again. Every failure (including a 304 with nothing kept) is the
    // outage reading and leaves the kept parse and its validators alone.
    // Never fails towards the caller. Blocking: run it off the GUI thread;
    // `cancel` abandons it (an outage, the kept parse untouched). A fetch
    // that was abandoned may still be ending while the next one runs: what
    // the client keeps is safe from both.
    std::shared_ptr<const FluxFetch> fetch(HttpCancel *cancel = nullptr);

    const QString &url() const { return m_url; }
    // Validators of the kept body, empty when it came without them.
    QByteArray etag() const;
    QByteArray last_modified() const;
    bool has_kept_body() const;

private:
    std::shared_ptr<const FluxFetch> fetch_or_throw(HttpCancel *cancel);

    QString m_url;
    mutable std::mutex m_mutex; // guards the kept body and its validators
    QByteArray m_etag;
    QByteArray m_last_modified;
    std::shared_ptr<const FluxFetch> m_kept;
};

} // namespace vantrel
