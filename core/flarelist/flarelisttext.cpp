#include "core/flarelist/flarelisttext.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString two_digits(long long value)
{
    return QString::number(value).rightJustified(2, u'0');
}

QString clock_text(UtcTime time)
{
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::minutes>(time - day));
    return two_digits(clock.hours().count()) + u':' + two_digits(clock.minutes().count());
}

} // namespace

QString flare_list_time_text(std::optional<UtcTime> time)
{
    if (!time)
        return u"Unk"_s;
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(*time));
    return two_digits(unsigned(date.month())) + u'-' + two_digits(unsigned(date.day())) + u' ' +
           clock_text(*time);
}

QString flare_duration_text(const OfficialFlare &flare)
{
    if (!flare.end)
        return u"in progress"_s;
    const long long minutes = std::chrono::floor<std::chrono::minutes>(*flare.end - flare.begin).count();
    if (minutes < 60)
        return u"%1 min"_s.arg(minutes);
    return u"%1 h %2 min"_s.arg(minutes / 60).arg(two_digits(minutes % 60));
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
    const QString at = time ? clock_text(*time) : u"?"_s;
    return u"%1 %2 at %3, %4 %5"_s.arg(what, cls, at, QString::number(rows),
                                       rows == 1 ? u"row"_s : u"rows"_s);
}

QString flare_time_tag(UtcTime time)
{
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(time - day));
    return u"%1-%2-%3T%4:%5:%6Z"_s.arg(QString::number(int(date.year())).rightJustified(4, u'0'),
                                       two_digits(unsigned(date.month())), two_digits(unsigned(date.day())),
                                       two_digits(clock.hours().count()), two_digits(clock.minutes().count()),
                                       two_digits(clock.seconds().count()));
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

QString official_flare_name(const OfficialFlare &flare)
{
    const QString cls = !flare.peak_class.isEmpty()    ? flare.peak_class
                        : !flare.begin_class.isEmpty() ? flare.begin_class
                                                       : u"flare"_s;
    if (!flare.end)
        return u"SWPC %1 \u00b7 %2- (in progress)"_s.arg(cls, clock_text(flare.begin));
    return u"SWPC %1 \u00b7 %2-%3"_s.arg(cls, clock_text(flare.begin), clock_text(*flare.end));
}

} // namespace vantrel
