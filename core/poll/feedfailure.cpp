#include "core/poll/feedfailure.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString feed_failure_text(const FeedFailure &failure)
{
    switch (failure.kind) {
    case FeedFailure::Kind::no_answer:
        return u"no answer"_s;
    case FeedFailure::Kind::status:
        return u"server answered %1"_s.arg(QString::number(failure.status));
    case FeedFailure::Kind::broken_body:
        return u"a broken body"_s;
    case FeedFailure::Kind::oversized:
        return u"an answer too large"_s;
    }
    return u"no answer"_s;
}

QString feed_retry_text(QStringView feed, const FeedFailure &failure, UtcTime failed_at, UtcTime retry_at)
{
    return u"%1: %2 at %3 UTC, retrying at %4"_s.arg(
        feed, feed_failure_text(failure), format_clock_minutes(failed_at), format_clock_minutes(retry_at));
}

} // namespace vantrel
