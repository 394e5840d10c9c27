/*
 * Builds the addresses of SWPC's files and turns their downloaded JSON bodies into typed values.
 * Each parser hands the body to parse_body, which bounds its size and lets simdjson read it; small
 * helpers then turn each field into an optional, and a field that is missing, null or of the wrong
 * kind comes out empty. Elements and string views point into the parser's own memory, so whatever
 * a result keeps is copied out before the parser is used again. The list parsers finish by sorting
 * on time with a stable sort, so records with equal times stay in the order of the file.
 */
#include "feeds/spaceweatherfeed.h"

#include "core/flare/samplecheck.h"
#include "core/text/numbertext.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vantrel {

namespace {

using namespace simdjson;

// Longest text read as a number, a time or a code; SWPC's are far shorter.
constexpr std::size_t SHORT_TEXT_CAP = 40;

// The returned element refers to memory held by `parser`: it lasts until that parser reads another
// body or is destroyed.
std::optional<dom::element> parse_body(dom::parser &parser, const QByteArray &body, qsizetype cap)
{
    if (body.size() > cap)
        return std::nullopt;
    // simdjson reads in blocks and may touch SIMDJSON_PADDING bytes past the end of the text. The
    // body is parsed in place only when its allocation has that much room; otherwise the third
    // argument makes simdjson copy it into a padded buffer first.
    const bool padded = body.capacity() >= body.size() + qsizetype(SIMDJSON_PADDING);
    dom::element doc;
    if (parser.parse(body.constData(), std::size_t(body.size()), !padded).get(doc))
        return std::nullopt;
    return doc;
}

// A field as SWPC may send it: missing and null alike.
std::optional<dom::element> field_of(dom::object object, std::string_view key)
{
    dom::element value;
    // `get` returns an error code, so true here means that the key was not found.
    if (object.at_key(key).get(value) || value.is_null())
        return std::nullopt;
    return value;
}

// The cap counts bytes, and a longer text is refused rather than cut, so a shortened value is
// never mistaken for the real one.
std::optional<std::string_view> short_text_of(dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text) || text.size() > SHORT_TEXT_CAP)
        return std::nullopt;
    return text;
}

// A finite number, written as a number or as a numeric string.
std::optional<double> number_of(std::optional<dom::element> value)
{
    if (!value)
        return std::nullopt;
    double number = 0.0;
    if (value->is_number()) {
        // get_double converts integers as well, so after is_number there is no error left to
        // check.
        number = value->get_double().value_unsafe();
    } else if (const auto text = short_text_of(*value)) {
        const auto parsed = parse_number(*text);
        if (!parsed)
            return std::nullopt;
        number = *parsed;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// Has no check against the clock, unlike sample_time_of; it reads the issue times of alerts.
std::optional<UtcTime> time_of(std::optional<dom::element> value)
{
    if (!value)
        return std::nullopt;
    const auto text = short_text_of(*value);
    if (!text)
        return std::nullopt;
    return parse_time_tag(*text);
}

// A sample's time, checked as the X-ray feed's are: read whole and not
// ahead of the clock, so one record dated far ahead cannot stay the latest
// (and hold an S or G level) for ever.
std::optional<UtcTime> sample_time_of(std::optional<dom::element> value, UtcTime now)
{
    // Bypasses short_text_of: the whole string goes to checked_time, which decides on it together
    // with `now`.
    std::string_view text;
    if (!value || value->get_string().get(text))
        return std::nullopt;
    return checked_time(text, now);
}

// Passing a time makes a parse independent of the machine's clock. The cast brings the system
// clock's reading to the resolution of UtcTime.
UtcTime clock_or_now(std::optional<UtcTime> now)
{
    return now ? *now : std::chrono::time_point_cast<UtcTime::duration>(std::chrono::system_clock::now());
}

// Accepts 0x20 to 0x7e. Where char is signed, bytes from 0x80 up are negative and fail the first
// test; where it is unsigned they fail the second. An empty text passes.
bool is_plain(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Every failure gives an empty string, so callers cannot tell a bad field from an empty one.
// Decoding as Latin-1 is exact because is_plain has let only ASCII through.
QString plain_text_of(std::optional<dom::element> value)
{
    if (!value)
        return {};
    const auto text = short_text_of(*value);
    if (!text || !is_plain(*text))
        return {};
    return QString::fromLatin1(text->data(), qsizetype(text->size()));
}

// ---- protons ----

// ">=10 MeV", as SWPC writes it; blanks and case are not trusted to stay put.
bool is_ten_mev(std::string_view energy)
{
    // ">= 10 MeV" becomes ">=10mev" and matches. The whole text is compared, so ">=100 MeV" does
    // not. The cast matters because tolower is undefined for negative values.
    std::string squeezed;
    for (const char c : energy) {
        if (c != ' ')
            squeezed += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return squeezed == ">=10mev";
}

} // namespace

// The path constants begin with a slash, so here and in the address functions below the host is
// joined to them as it stands.
QString protons_primary_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(PROTONS_PRIMARY_PATH);
}

QString protons_secondary_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(PROTONS_SECONDARY_PATH);
}

QString kp_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(KP_PATH);
}

QString kp_minute_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(KP_MINUTE_PATH);
}

QString scales_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(SCALES_PATH);
}

QString alerts_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(ALERTS_PATH);
}

std::optional<ProtonSeries> parse_protons(const QByteArray &body, std::optional<UtcTime> now)
{
    const UtcTime clock = clock_or_now(now);
    // One parser per thread: its buffers are reused from call to call, and no two threads share
    // one. `doc` and `array` below point into it.
    thread_local dom::parser parser;
    const auto doc = parse_body(parser, body, PROTONS_MAX_BODY_BYTES);
    dom::array array;
    if (!doc || doc->get_array().get(array))
        return std::nullopt;
    ProtonSeries series;
    for (const dom::element element : array) {
        dom::object object;
        if (element.get_object().get(object))
            continue; // not a record of any channel
        const auto energy_field = field_of(object, "energy");
        const auto energy = energy_field ? short_text_of(*energy_field) : std::nullopt;
        // Records of other energies, or with no readable energy, are passed over without being
        // counted. `skipped` therefore counts only >=10 MeV records with a bad time or flux.
        if (!energy || !is_ten_mev(*energy))
            continue;
        const auto time = sample_time_of(field_of(object, "time_tag"), clock);
        const auto flux = number_of(field_of(object, "flux"));
        // A flux of exactly zero is kept.
        if (!time || !flux || *flux < 0.0) {
            ++series.skipped;
            continue;
        }
        series.samples.push_back({*time, *flux});
        // Runs before the sort, so the last usable number in file order wins, not the one with the
        // latest time. The range and whole-number tests make the conversion exact: 18 is taken,
        // while 18.5 or 1000 leaves the earlier value in place.
        if (const auto satellite = number_of(field_of(object, "satellite"));
            satellite && *satellite >= 0 && *satellite <= 999 && *satellite == std::floor(*satellite))
            series.satellite = QString::number(qint64(*satellite));
    }
    if (series.samples.empty())
        return std::nullopt;
    // The loop below compares neighbours only, so equal times must be brought together first.
    // Stability keeps them in file order, which is what makes "last one listed" hold.
    std::stable_sort(series.samples.begin(), series.samples.end(),
                     [](const ProtonSample &a, const ProtonSample &b) { return a.time < b.time; });
    // One sample per time tag: the last one listed.
    std::vector<ProtonSample> unique;
    // Samples of 1.0 and 2.0 at 12:00 and 3.0 at 12:05 become 2.0 at 12:00 and 3.0 at 12:05.
    for (const ProtonSample &sample : series.samples) {
        if (!unique.empty() && unique.back().time == sample.time)
            unique.back() = sample;
        else
            unique.push_back(sample);
    }
    series.samples = std::move(unique);
    return series;
}

namespace {

// ---- Kp ----

bool kp_in_range(std::optional<double> kp)
{
    // Both ends count as valid. An empty value fails, so callers may dereference `kp` once this
    // has returned true.
    return kp && *kp >= 0.0 && *kp <= 9.0;
}

// Reads one Kp record; false skips it. `predicted` records are left out
// without counting as broken.
enum class KpRead { kept, left_out, broken };

KpRead kp_record(std::optional<UtcTime> start, std::optional<double> kp, const QString &observed,
                 KpSeries &series)
{
    // Tested before the time: a predicted record may be dated ahead of the clock, which leaves
    // `start` empty, and would otherwise be counted as broken.
    if (observed == u"predicted")
        return KpRead::left_out;
    if (!start || !kp_in_range(kp))
        return KpRead::broken;
    // Any other text in "observed", including none, makes the sample a measured one.
    series.samples.push_back({*start, *kp, observed == u"estimated"});
    return KpRead::kept;
}

// The old form: ["time_tag","Kp","a_running","station_count"], then rows of strings.
bool read_kp_rows(dom::array array, UtcTime clock, KpSeries &series)
{
    // The array must not be empty, since its first element is read without a check; parse_kp makes
    // sure of it.
    auto rows = array.begin();
    dom::array header;
    if ((*rows).get_array().get(header))
        return false;
    // Columns are found by their header names, so their order may change. -1 stands for not found
    // and never equals an index; without an "observed" column every row thus reads as measured.
    int time_column = -1, kp_column = -1, observed_column = -1, column = 0;
    for (const dom::element name : header) {
        const QString text = plain_text_of(name);
        if (text == u"time_tag")
            time_column = column;
        else if (text.compare(u"kp", Qt::CaseInsensitive) == 0)
            kp_column = column;
        else if (text == u"observed")
            observed_column = column;
        ++column;
    }
    if (time_column < 0 || kp_column < 0)
        return false;
    for (++rows; rows != array.end(); ++rows) {
        dom::array row;
        if ((*rows).get_array().get(row)) {
            ++series.skipped;
            continue;
        }
        // A row that ends early leaves the missing cells empty, and kp_record then reports it as
        // broken. Null cells are treated likewise, as field_of does for objects.
        std::optional<dom::element> time, kp, observed;
        int index = 0;
        for (const dom::element cell : row) {
            const std::optional<dom::element> value = cell.is_null() ? std::nullopt : std::optional(cell);
            if (index == time_column)
                time = value;
            else if (index == kp_column)
                kp = value;
            else if (index == observed_column)
                observed = value;
            ++index;
        }
        if (kp_record(sample_time_of(time, clock), number_of(kp), plain_text_of(observed), series) ==
            KpRead::broken)
            ++series.skipped;
    }
    // True means only that the header was usable; parse_kp checks whether any row gave a sample.
    return true;
}

void read_kp_objects(dom::array array, UtcTime clock, KpSeries &series)
{
    for (const dom::element element : array) {
        dom::object object;
        if (element.get_object().get(object)) {
            ++series.skipped;
            continue;
        }
        // A null "Kp" also falls through to "kp", but a "Kp" that is present and unreadable does
        // not.
        auto kp = field_of(object, "Kp");
        if (!kp)
            kp = field_of(object, "kp");
        if (kp_record(sample_time_of(field_of(object, "time_tag"), clock), number_of(kp),
                      plain_text_of(field_of(object, "observed")), series) == KpRead::broken)
            ++series.skipped;
    }
}

// "3M" 2.67, "3Z" 3.00, "3P" 3.33: a 1-minute label.
std::optional<double> kp_label_value(const QString &label)
{
    // The label decides only the form, not the range: "0M" gives -0.33 and "9P" gives 9.33, and
    // the caller's kp_in_range refuses both.
    if (label.size() != 2 || !label[0].isDigit())
        return std::nullopt;
    const double whole = label[0].digitValue();
    switch (label[1].unicode()) {
    case u'M':
        return whole - 1.0 / 3.0;
    case u'Z':
        return whole;
    case u'P':
        return whole + 1.0 / 3.0;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<KpSeries> parse_kp(const QByteArray &body, std::optional<UtcTime> now)
{
    const UtcTime clock = clock_or_now(now);
    thread_local dom::parser parser;
    const auto doc = parse_body(parser, body, KP_MAX_BODY_BYTES);
    dom::array array;
    // An empty array is refused here because the next step reads the first element to tell the two
    // forms apart.
    if (!doc || doc->get_array().get(array) || array.size() == 0)
        return std::nullopt;
    KpSeries series;
    if ((*array.begin()).is_array()) {
        if (!read_kp_rows(array, clock, series))
            return std::nullopt;
    } else {
        read_kp_objects(array, clock, series);
    }
    if (series.samples.empty())
        return std::nullopt;
    // Samples with the same start are all kept, unlike in parse_protons.
    std::stable_sort(series.samples.begin(), series.samples.end(),
                     [](const KpSample &a, const KpSample &b) { return a.start < b.start; });
    return series;
}

std::optional<KpMinuteSeries> parse_kp_minute(const QByteArray &body, std::optional<UtcTime> now)
{
    const UtcTime clock = clock_or_now(now);
    thread_local dom::parser parser;
    const auto doc = parse_body(parser, body, KP_MINUTE_MAX_BODY_BYTES);
    dom::array array;
    if (!doc || doc->get_array().get(array))
        return std::nullopt;
    KpMinuteSeries series;
    for (const dom::element element : array) {
        dom::object object;
        if (element.get_object().get(object)) {
            ++series.skipped;
            continue;
        }
        const auto time = sample_time_of(field_of(object, "time_tag"), clock);
        // The label is consulted only when "estimated_kp" gives no number. A number outside 0-9 is
        // not replaced by the label; the record is skipped.
        std::optional<double> kp = number_of(field_of(object, "estimated_kp"));
        if (!kp)
            kp = kp_label_value(plain_text_of(field_of(object, "kp")));
        if (!time || !kp_in_range(kp)) {
            ++series.skipped;
            continue;
        }
        series.samples.push_back({*time, *kp});
    }
    if (series.samples.empty())
        return std::nullopt;
    std::stable_sort(series.samples.begin(), series.samples.end(),
                     [](const KpMinute &a, const KpMinute &b) { return a.time < b.time; });
    return series;
}

namespace {

// ---- scales ----

std::optional<int> bounded_int(std::optional<dom::element> value, int low, int high)
{
    // Both bounds are inclusive. They are tested before the conversion to int, which would be
    // undefined for a number too large for it. "3" gives 3, while 2.5 gives nothing.
    const auto number = number_of(value);
    if (!number || *number != std::floor(*number) || *number < low || *number > high)
        return std::nullopt;
    return int(*number);
}

std::optional<dom::object> object_field(dom::object object, std::string_view key)
{
    const auto value = field_of(object, key);
    dom::object inner;
    if (!value || value->get_object().get(inner))
        return std::nullopt;
    return inner;
}

// A day whose object exists is returned even if none of its fields reads; each unreadable field
// just stays empty.
std::optional<ScalesDay> read_scales_day(dom::object file, std::string_view key)
{
    const auto day_object = object_field(file, key);
    if (!day_object)
        return std::nullopt;
    ScalesDay day;
    const QString date = plain_text_of(field_of(*day_object, "DateStamp"));
    const QString clock = plain_text_of(field_of(*day_object, "TimeStamp"));
    // "2024-05-10" and "12:00:00" are joined as "2024-05-10T12:00:00"; without a clock the date is
    // read alone. The joined string is a temporary that lives until the call ends, so the view
    // must not be kept.
    if (!date.isEmpty())
        day.stamp = parse_time_tag(QStringView(clock.isEmpty() ? date : date + u'T' + clock));
    if (const auto r = object_field(*day_object, "R")) {
        day.r = bounded_int(field_of(*r, "Scale"), 0, 5);
        day.r_minor_prob = bounded_int(field_of(*r, "MinorProb"), 0, 100);
        day.r_major_prob = bounded_int(field_of(*r, "MajorProb"), 0, 100);
    }
    if (const auto s = object_field(*day_object, "S")) {
        day.s = bounded_int(field_of(*s, "Scale"), 0, 5);
        day.s_prob = bounded_int(field_of(*s, "Prob"), 0, 100);
    }
    if (const auto g = object_field(*day_object, "G"))
        day.g = bounded_int(field_of(*g, "Scale"), 0, 5);
    return day;
}

} // namespace

std::optional<NoaaScales> parse_scales(const QByteArray &body)
{
    thread_local dom::parser parser;
    const auto doc = parse_body(parser, body, SCALES_MAX_BODY_BYTES);
    dom::object file;
    if (!doc || doc->get_object().get(file))
        return std::nullopt;
    NoaaScales scales;
    // The file is an object keyed by day offset, not an array, so a missing day empties only its
    // own entry.
    scales.day_max = read_scales_day(file, "-1");
    scales.now = read_scales_day(file, "0");
    scales.outlook = {read_scales_day(file, "1"), read_scales_day(file, "2"), read_scales_day(file, "3")};
    if (!scales.day_max && !scales.now && !scales.outlook[0] && !scales.outlook[1] && !scales.outlook[2])
        return std::nullopt;
    return scales;
}

namespace {

// ---- alerts ----

// The message as lines joined by "\n": SWPC mixes "\r\n" and "\n"; other
// control characters and invalid text are dropped; capped.
QString clean_message(std::string_view raw)
{
    // The cap is applied to bytes before decoding and may split a multi-byte character. The broken
    // end decodes to replacement characters, which the loop drops.
    const QString text =
        QString::fromUtf8(raw.data(), qsizetype(std::min(raw.size(), std::size_t(ALERT_MESSAGE_CAP))));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Carriage returns fall to the control-character test below, so "\r\n" ends up as "\n".
        if (c == u'\n' || c == u'\t')
            out += c == u'\t' ? QChar(u' ') : c;
        else if (c.category() != QChar::Other_Control && c != QChar::ReplacementCharacter &&
                 !c.isNonCharacter())
            out += c;
    }
    return out.trimmed();
}

// "ALTK05" from "Space Weather Message Code: ALTK05".
QString message_code_of(const QString &message)
{
    static const QLatin1StringView prefix("Space Weather Message Code:");
    // Expects text from clean_message: the code runs to the next "\n", or to the end of the
    // message when there is none.
    const qsizetype at = message.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype end = message.indexOf(u'\n', at);
    const QString code = message.mid(at + prefix.size(), end < 0 ? -1 : end - at - prefix.size()).trimmed();
    // Takes 1 to 16 ASCII letters or digits. Anything else, such as a blank inside the code, gives
    // no code, but the alert itself is kept.
    if (code.isEmpty() || code.size() > 16 || !std::all_of(code.begin(), code.end(), [](QChar c) {
            return c.isLetterOrNumber() && c.unicode() < 0x80;
        }))
        return {};
    return code;
}

} // namespace

std::optional<SpaceAlerts> parse_alerts(const QByteArray &body)
{
    thread_local dom::parser parser;
    const auto doc = parse_body(parser, body, ALERTS_MAX_BODY_BYTES);
    dom::array array;
    if (!doc || doc->get_array().get(array))
        return std::nullopt;
    SpaceAlerts alerts;
    for (const dom::element element : array) {
        dom::object object;
        std::string_view message;
        // For an element that is not an object, `object` is never read: the empty field also
        // leaves `issued` empty, and the record is skipped below.
        const auto message_field =
            element.get_object().get(object) ? std::nullopt : field_of(object, "message");
        const auto issued = message_field ? time_of(field_of(object, "issue_datetime")) : std::nullopt;
        // `issued` can only be set when message_field is, so the test order makes the dereference
        // valid.
        if (!issued || message_field->get_string().get(message)) {
            ++alerts.skipped;
            continue;
        }
        SpaceAlert alert;
        alert.product_id = plain_text_of(field_of(object, "product_id")).left(16);
        alert.issued = *issued;
        alert.message = clean_message(message);
        alert.message_code = message_code_of(alert.message);
        alerts.alerts.push_back(std::move(alert));
    }
    std::stable_sort(alerts.alerts.begin(), alerts.alerts.end(),
                     [](const SpaceAlert &a, const SpaceAlert &b) { return a.issued > b.issued; });
    // Cut after sorting, so the oldest alerts are the ones dropped.
    if (qsizetype(alerts.alerts.size()) > ALERTS_KEPT)
        alerts.alerts.resize(std::size_t(ALERTS_KEPT));
    // An empty list is a good answer here, unlike in the series parsers: "[]" gives a value with
    // no alerts.
    return alerts;
}

} // namespace vantrel
