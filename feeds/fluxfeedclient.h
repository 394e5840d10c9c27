#pragma once

#include "feeds/conditionalclient.h"
#include "feeds/fluxfeed.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The flux feed as the poll cycle fetches it, poll after poll: the last good
// answer's validators go with each request, so an unchanged feed costs a
// `304 Not Modified` instead of the whole body and its parse (the rules of
// every feed, in ConditionalClient).

namespace vantrel {

class FluxFeedClient final
{
    Q_DISABLE_COPY_MOVE(FluxFeedClient)

public:
    // `timeout`: how long a fetch waits for a byte of the answer.
    explicit FluxFeedClient(QString url, std::chrono::milliseconds timeout = FLUX_FEED_TIMEOUT);

    // One poll's fetch. A fresh good body replaces the kept one; a 304 gives
    // the kept parse back unchanged, so the poll runs as if the same body had
    // come again. Every failure (including a 304 with nothing kept) is the
    // outage reading and leaves the kept parse and its validators alone.
    // Never fails towards the caller. Blocking: run it off the GUI thread;
    // `cancel` abandons it (an outage, the kept parse untouched). A fetch
    // that was abandoned may still be ending while the next one runs: what
    // the client keeps is safe from both.
    std::shared_ptr<const FluxFetch> fetch(HttpCancel *cancel = nullptr);

    const QString &url() const { return m_client.url(); }
    // Validators of the kept body, empty when it came without them.
    QByteArray etag() const { return m_client.etag(); }
    QByteArray last_modified() const { return m_client.last_modified(); }
    bool has_kept_body() const { return m_client.has_kept_value(); }

private:
    ConditionalClient<FluxFetch> m_client;
};

} // namespace vantrel
