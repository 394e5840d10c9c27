/*
 * Builds the English strings that describe an official flare, its matching log rows and the list's
 * header. Each function works only from its arguments and keeps no state, so they can be called in
 * any order. A missing time, class or end turns into a placeholder word instead of an empty gap.
 */
#include "core/flarelist/flarelisttext.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace vantrel {

QString flare_list_time_text(std::optional<UtcTime> time)
{
    if (!time)
        return u"Unk"_s;
    return format_month_day(*time) + u' ' + format_clock_minutes(*time);
}

QString flare_duration_text(const OfficialFlare &flare)
{
    if (!flare.end)
        return u"in progress"_s;
    // Part minutes are dropped: 43 min 50 s counts as 43.
    const long long minutes = std::chrono::floor<std::chrono::minutes>(*flare.end - flare.begin).count();
    if (minutes < 60)
        return u"%1 min"_s.arg(minutes);
    // The minutes are padded to two digits, so 125 minutes reads "2 h 05 min".
    return u"%1 h %2 min"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString flare_peak_text(const OfficialFlare &flare)
{
    return flare.peak_class.isEmpty() ? u"in progress"_s : flare.peak_class;
}

QString logged_match_text(qsizetype rows, bool is_peak, const QString &flare_class,
                          std::optional<UtcTime> time)
{
    if (rows <= 0)
        return u"not logged here"_s;
    const QString what = is_peak ? u"peak"_s : u"highest"_s;
    const QString cls = flare_class.isEmpty() ? u"-"_s : flare_class;
    const QString at = time ? format_clock_minutes(*time) : u"?"_s;
    // One arg call with several strings fills the markers in a single pass, so a percent sign
    // inside a class text is never taken for a marker. That form takes strings, hence the
    // converted row count.
    return u"%1 %2 at %3, %4 %5"_s.arg(what, cls, at, QString::number(rows),
                                       rows == 1 ? u"row"_s : u"rows"_s);
}

QString flare_list_header_text(const FlareList &list)
{
    const qsizetype count = qsizetype(list.flares.size());
    QString text = u"SWPC flare list (7 days) - %1 %2, fetched %3 UTC"_s.arg(
        QString::number(count), count == 1 ? u"flare"_s : u"flares"_s, flare_list_time_text(list.fetched_at));
    if (list.skipped > 0)
        text += u"  \u00b7  %1 %2 skipped"_s.arg(QString::number(list.skipped),
                                                 list.skipped == 1 ? u"record"_s : u"records"_s);
    return text;
}

// The peak class is preferred; a flare without one goes by its class at begin, and the plain word
// "flare" stands in when both are empty.
QString official_flare_name(const OfficialFlare &flare)
{
    const QString cls = !flare.peak_class.isEmpty()    ? flare.peak_class
                        : !flare.begin_class.isEmpty() ? flare.begin_class
                                                       : u"flare"_s;
    if (!flare.end)
        return u"SWPC %1 \u00b7 %2- (in progress)"_s.arg(cls, format_clock_minutes(flare.begin));
    return u"SWPC %1 \u00b7 %2-%3"_s.arg(cls, format_clock_minutes(flare.begin), format_clock_minutes(*flare.end));
}

} // namespace vantrel
