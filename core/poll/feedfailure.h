#pragma once

#include "core/text/timetag.h"

#include <QString>
#include <QStringView>

// Why a fetch of a side feed (SWPC's flare list, the active regions) failed,
// and how its window says so.

namespace vantrel {

struct FeedFailure
{
    enum class Kind {
        no_answer,   // no connection, a time-out
        status,      // an error status
        broken_body, // an answer cut short, or one that does not read
        oversized,   // an answer over the feed's size cap
        not_the_list, // a whole answer that is not the feed's JSON list
        ahead,        // a list whose samples all lie ahead of the clock
    };
    Kind kind = Kind::no_answer;
    long status = 0; // the status the server answered, for `status`
    // For `not_the_list`: the media type the answer named, when it names one
    // other than JSON (a checked token, never the header as it came).
    QString content_type{};

    friend bool operator==(const FeedFailure &, const FeedFailure &) = default;
};

// "server answered 404", "no answer", "a broken body", "an answer too large".
QString feed_failure_text(const FeedFailure &failure);

// The monitor's outage line, naming the kind of fault: "Status: DATA OUTAGE -
// the feed sent no X-ray list (text/html) - auto-retrying…".
QString flux_outage_text(const FeedFailure &failure);

// "SWPC flare list: server answered 404 at 12:03 UTC, retrying at 12:05".
QString feed_retry_text(QStringView feed, const FeedFailure &failure, UtcTime failed_at, UtcTime retry_at);

} // namespace vantrel
