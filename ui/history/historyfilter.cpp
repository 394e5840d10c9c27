#include "ui/history/historyfilter.h"

#include "core/flare/flareclass.h"
#include "core/text/timetag.h"
#include "core/display/palette.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QChar class_letter(QStringView cls)
{
    return cls.front().toUpper();
}

} // namespace

bool history_class_ok(QStringView cls, int mode)
{
    if (cls.isEmpty())
        return false;
    const QChar letter = class_letter(cls);
    const int x_level = _x_level(cls);
    switch (static_cast<HistoryFilter>(mode)) {
    case HistoryFilter::AllClasses: return true;
    case HistoryFilter::COnly: return letter == u'C';
    case HistoryFilter::MOnly: return letter == u'M';
    case HistoryFilter::XOnly: return x_level >= 1;
    case HistoryFilter::X5Only: return x_level == 5;
    case HistoryFilter::X10Only: return x_level == 10;
    case HistoryFilter::X50Only: return x_level >= 50;
    case HistoryFilter::CMX: return letter == u'C' || letter == u'M' || x_level >= 1;
    }
    return false;
}

bool history_class_ok_utf8(QByteArrayView cls, int mode)
{
    // Class texts are a few ASCII characters: widened on the stack rather than
    // decoded into a string per row of a year of log.
    std::array<char16_t, 16> wide;
    if (cls.size() > qsizetype(wide.size()))
        return history_class_ok(QString::fromUtf8(cls), mode);
    for (qsizetype i = 0; i < cls.size(); ++i) {
        const auto byte = uchar(cls[i]);
        if (byte >= 0x80)
            return history_class_ok(QString::fromUtf8(cls), mode);
        wide[std::size_t(i)] = byte;
    }
    return history_class_ok(QStringView(wide.data(), cls.size()), mode);
}

QString history_row_color(QStringView cls)
{
    if (cls.startsWith(u'X'))
        return QLatin1StringView(palette::X_CLASS);
    if (cls.startsWith(u'M'))
        return QLatin1StringView(palette::M_CLASS);
    if (cls.startsWith(u'C'))
        return QLatin1StringView(palette::C_CLASS);
    return {};
}

QString history_header_text(qsizetype shown, qsizetype total, const QString &log_path)
{
    return u"Flare history - %1 shown / %2 total  \u00b7  %3"_s.arg(QString::number(shown), QString::number(total), log_path);
}

HistoryJumpStatus history_jump_status(const QString &event_time, int graph_hours)
{
    if (event_time.isEmpty() || !parse_time_tag(QStringView(event_time)))
        return {u"Status: History - %1 (open graph)"_s.arg(event_time.isEmpty() ? u"no time"_s : event_time), {}};
    return {u"Status: History focus %1 - graph shows last %2h of live flux"_s.arg(event_time, QString::number(graph_hours)),
            palette::bold_style(palette::LOW_FLUX)};
}

} // namespace vantrel
