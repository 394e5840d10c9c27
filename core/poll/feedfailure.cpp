/*
 * Puts a feed's failure into words: a short phrase, the monitor's full status line, and a retry
 * line built around the short phrase.
 */
#include "core/poll/feedfailure.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString feed_failure_text(const FeedFailure &failure)
{
    // Without a default label, a compiler can warn when a new kind has no text here; the return
    // after the switch serves a value outside the listed kinds.
    switch (failure.kind) {
    case FeedFailure::Kind::no_answer:
        return u"no answer"_s;
    case FeedFailure::Kind::status:
        return u"server answered %1"_s.arg(QString::number(failure.status));
    case FeedFailure::Kind::broken_body:
        return u"a broken body"_s;
    case FeedFailure::Kind::oversized:
        return u"an answer too large"_s;
    case FeedFailure::Kind::not_the_list:
        return u"not the feed's list"_s;
    case FeedFailure::Kind::ahead:
        return u"samples dated ahead of the clock"_s;
    }
    return u"no answer"_s;
}

QString flux_outage_text(const FeedFailure &failure)
{
    QString what;
    switch (failure.kind) {
    case FeedFailure::Kind::no_answer:
        what = u"no answer from the feed"_s;
        break;
    case FeedFailure::Kind::status:
        what = u"the feed answered HTTP %1"_s.arg(QString::number(failure.status));
        break;
    case FeedFailure::Kind::broken_body:
        what = u"the feed's answer was cut short"_s;
        break;
    case FeedFailure::Kind::oversized:
        what = u"the feed's answer is too large"_s;
        break;
    case FeedFailure::Kind::not_the_list:
        what = u"the feed sent no X-ray list"_s;
        // A type of "text/html" gives "the feed sent no X-ray list (text/html)"; without one the
        // brackets are left out too.
        if (!failure.content_type.isEmpty())
            what += u" (%1)"_s.arg(failure.content_type);
        break;
    case FeedFailure::Kind::ahead:
        what = u"the feed's newest sample lies in the future"_s;
        break;
    }
    return u"Status: DATA OUTAGE - %1 - auto-retrying\u2026"_s.arg(what);
}

QString feed_retry_text(QStringView feed, const FeedFailure &failure, UtcTime failed_at, UtcTime retry_at)
{
    // One arg() call with all four values fills the places in a single pass, so a "%2" inside the
    // feed's name would stay as it is.
    return u"%1: %2 at %3 UTC, retrying at %4"_s.arg(
        feed, feed_failure_text(failure), format_clock_minutes(failed_at), format_clock_minutes(retry_at));
}

} // namespace vantrel
