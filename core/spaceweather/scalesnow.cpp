/*
 * Holds the latest X-ray, proton, Kp and outlook readings and turns them into the texts for R, S
 * and G. The setters store readings, not levels; the levels are worked out again on each request,
 * so a text matches whatever was stored last. Both forms of the line are built from the same three
 * parts and differ in how a part is written out. The free functions at the end word an outlook
 * day, a day's observed levels or an alert, and keep no state.
 */
#include "core/spaceweather/scalesnow.h"

#include "core/display/palette.h"
#include "core/radio/radioblackout.h"
#include "core/spaceweather/spacescales.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr QStringView SEPARATOR = u" \u00b7 ";

struct Part
{
    QString level;  // "S1", "S …"
    int value = 0;  // the level, for its colour
    QString detail; // "12 pfu", empty for none
};

QString plain(const Part &part)
{
    return part.detail.isEmpty() ? part.level : part.level + u" ("_s + part.detail + u')';
}

QString rich(const Part &part)
{
    // Level and detail are escaped before they join the tags, so only the markup written here
    // counts as markup.
    const QString level = u"<span style=\"color:"_s + QLatin1StringView(scale_level_colour(part.value)) +
                          u"\">"_s + part.level.toHtmlEscaped() + u"</span>"_s;
    return part.detail.isEmpty() ? level : level + u" ("_s + part.detail.toHtmlEscaped() + u')';
}

QString day_label(const ScalesDay &day)
{
    // Must come before the dereference below; a day without a stamp is labelled "?".
    if (!day.stamp)
        return u"?"_s;
    static constexpr const char *MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto date = std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(*day.stamp)};
    // month() counts from 1 and the table from 0: October is 10 and reads index 9. The day is not
    // padded, so the fifth gives "Oct 5".
    return QLatin1StringView(MONTHS[unsigned(date.month()) - 1]) + u' ' +
           QString::number(unsigned(date.day()));
}

QString percent(std::optional<int> value)
{
    // Reads the value unchecked: the caller must have tested that it is there, as outlook_day_text
    // does for each probability.
    return QString::number(*value) + u'%';
}

// R, S and G as the line shows them.
std::array<Part, 3> parts(const ScalesNow &now)
{
    const auto pfu = now.pfu();
    const auto kp = now.kp();
    // An unread S or G still carries level 0, which picks its colour in the rich line, while the
    // text shows an ellipsis instead of a number. R has no such waiting form: its number is shown
    // even before a flux is set.
    return {{
        {u"R"_s + QString::number(now.r_level()), now.r_level(), {}},
        {pfu ? u"S"_s + QString::number(now.s_level()) : u"S \u2026"_s, now.s_level(),
         pfu ? pfu_text(*pfu) + u" pfu"_s : QString()},
        {kp ? u"G"_s + QString::number(now.g_level()) : u"G \u2026"_s, now.g_level(),
         kp ? u"Kp "_s + kp_text(*kp) : QString()},
    }};
}

} // namespace

void ScalesNow::set_protons(const ProtonSeries &series)
{
    // An empty series leaves the previous flux in place, so a poll without samples does not blank
    // the S part.
    if (const auto latest = series.latest())
        m_pfu = latest->pfu;
}

void ScalesNow::set_kp(const KpSeries *three_hour, const KpMinuteSeries *minute)
{
    std::optional<UtcTime> last_start;
    // Either pointer may be null; when neither series holds a sample, the old Kp and its time
    // stay.
    if (three_hour && !three_hour->samples.empty()) {
        last_start = three_hour->samples.back().start;
        m_kp = three_hour->samples.back().kp;
        m_kp_time = last_start;
    }
    // The estimate from within the last 3-hour interval on is the newer word.
    if (minute && !minute->samples.empty() && (!last_start || minute->samples.back().time >= *last_start)) {
        // With a last interval from 12:00, an estimate of 12:00 or 13:10 replaces its Kp and one
        // of 11:59 does not. Value and time are set as a pair so that kp_time() belongs to kp().
        m_kp = minute->samples.back().kp;
        m_kp_time = minute->samples.back().time;
    }
}

int ScalesNow::r_level() const
{
    return radio_level(m_xray);
}

int ScalesNow::s_level() const
{
    return proton_level(m_pfu);
}

int ScalesNow::g_level() const
{
    return storm_level(m_kp);
}

QString ScalesNow::line_text() const
{
    QStringList texts;
    for (const Part &part : parts(*this))
        texts << plain(part);
    return u"Scales: "_s + texts.join(SEPARATOR);
}

QString ScalesNow::line_rich_text() const
{
    QStringList texts;
    for (const Part &part : parts(*this))
        texts << rich(part);
    return u"<a href=\""_s + QLatin1StringView(SCALES_LINK) + u"\" style=\"color:"_s +
           QLatin1StringView(palette::TEXT) + u"\">Scales:</a> "_s + texts.join(SEPARATOR);
}

QString ScalesNow::outlook_tooltip() const
{
    if (!m_scales)
        return u"SWPC's outlook: not yet fetched"_s;
    QStringList lines{u"SWPC's 3-day outlook"_s};
    // An empty slot is passed over, so the tooltip may list fewer than three days.
    for (const auto &day : m_scales->outlook)
        if (day)
            lines << outlook_day_text(*day);
    if (m_scales->day_max)
        lines << u"Last 24 hours' maximum: "_s + observed_levels_text(*m_scales->day_max);
    lines << u"Click \"Scales:\" for the outlook and SWPC's alerts"_s;
    return lines.join(u'\n');
}

QString outlook_day_text(const ScalesDay &day)
{
    // The tests below are for presence, not for zero: a probability of 0 still prints as "0%".
    QStringList parts;
    if (day.r_minor_prob)
        parts << u"R1-R2 "_s + percent(day.r_minor_prob);
    if (day.r_major_prob)
        parts << u"R3+ "_s + percent(day.r_major_prob);
    if (day.s_prob)
        parts << u"S1+ "_s + percent(day.s_prob);
    if (day.g)
        parts << u"G"_s + QString::number(*day.g) + u" predicted"_s;
    return day_label(day) + u": "_s + (parts.isEmpty() ? u"no outlook"_s : parts.join(SEPARATOR));
}

QString observed_levels_text(const ScalesDay &day)
{
    const auto level = [](char scale, std::optional<int> value) {
        // An absent level prints as "?", which keeps it apart from an observed 0: "R1 · S? · G0".
        return QLatin1Char(scale) + (value ? QString::number(*value) : u"?"_s);
    };
    return QStringList{level('R', day.r), level('S', day.s), level('G', day.g)}.join(SEPARATOR);
}

QString alert_code(const SpaceAlert &alert)
{
    return alert.message_code.isEmpty() ? alert.product_id : alert.message_code;
}

QStringList alert_first_lines(const SpaceAlert &alert, int count)
{
    static const QLatin1StringView HEADER[] = {QLatin1StringView("Space Weather Message Code:"),
                                               QLatin1StringView("Serial Number:"),
                                               QLatin1StringView("Issue Time:")};
    QStringList lines;
    for (const QString &raw : alert.message.split(u'\n')) {
        // Trimming comes first, so a line of blanks counts as empty and an indented header line is
        // still recognised.
        const QString line = raw.trimmed();
        // Header lines are dropped wherever they stand in the message, not only at its top, and do
        // not use up `count`.
        if (line.isEmpty() ||
            std::any_of(std::begin(HEADER), std::end(HEADER), [&line](QLatin1StringView head) {
                return line.startsWith(head, Qt::CaseInsensitive);
            }))
            continue;
        lines << line;
        if (lines.size() >= count)
            break;
    }
    return lines;
}

} // namespace vantrel
