#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// A synchronous HTTP GET over libcurl, as the poll cycle needs it: bounded by
// its time-outs, redirects followed (http and https only), TLS verified, gzip
// accepted, and any status from 400 to 599 a failure.

namespace vantrel {

struct HttpRequest
{
    QString url;
    // Applies to connecting and to each wait for data from the server.
    std::chrono::seconds timeout{10};
    // Validators of an earlier answer, sent as If-None-Match / If-Modified-Since.
    QByteArray if_none_match;
    QByteArray if_modified_since;
    // Cap on the whole request, so a server that trickles a byte now and then
    // cannot hold the poll (and the window) for ever. Zero means six times
    // `timeout`: a minute for the feeds, far beyond any honest answer.
    std::chrono::seconds total_timeout{0};
};

struct HttpResponse
{
    bool ok = false;     // a final status below 400 (or 600 and above)
    long status = 0;     // 0 when no answer arrived
    QByteArray body;     // decoded; has spare capacity for a JSON parser's padding
    QByteArray etag;
    QByteArray last_modified;
    QString error;       // why it failed, for the rare place that shows it
};

HttpResponse http_get(const HttpRequest &request);

// The User-Agent sent with every request.
QByteArray user_agent();

} // namespace vantrel
