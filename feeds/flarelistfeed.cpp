/*
 * Turns the body of the flare list into sorted records. The parse walks the JSON array and hands
 * each element to one reader, which runs a small reader per field and then checks the times
 * against each other; one refusal drops that record alone, while a bad document drops the whole
 * list. The field readers share a convention: false means present but unusable, and an optional
 * field that is missing or null is success with an empty output. Texts are copied into the
 * records, so nothing returned points into the parser's memory.
 */
#include "feeds/flarelistfeed.h"

#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vantrel {

namespace {

using namespace simdjson;

// A field as the list may send it: missing and null alike.
std::optional<dom::element> field_of(dom::object object, std::string_view key)
{
    // The element is a light handle into the parser's document, valid only until that parser
    // parses again.
    dom::element value;
    if (object.at_key(key).get(value) || value.is_null())
        return std::nullopt;
    return value;
}

// A time that must be there; false when it is missing or does not read.
bool read_begin(dom::object object, UtcTime &time)
{
    const auto value = field_of(object, "begin_time");
    std::string_view text;
    if (!value || value->get_string().get(text))
        return false;
    const auto parsed = parse_time_tag(text);
    if (!parsed)
        return false;
    time = *parsed;
    return true;
}

// A time that may be unknown: "Unk" or null is no time.
bool read_optional_time(dom::object object, std::string_view key, std::optional<UtcTime> &time)
{
    // Cleared first, so that a true return with no time means unknown and never an older value.
    time.reset();
    const auto value = field_of(object, key);
    if (!value)
        return true;
    std::string_view text;
    if (value->get_string().get(text))
        return false;
    if (text == "Unk" || text == "unk" || text == "UNK")
        return true;
    time = parse_time_tag(text);
    return time.has_value();
}

bool is_plain(std::string_view text)
{
    // Bytes from 0x80 up fail whether char is signed or not: negative values fail the first test,
    // large ones the second. An empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// A class such as "M2.5": an upper-case band letter, then digits with at
// most one point.
bool is_class_text(std::string_view text)
{
    if (text.size() < 2 || !is_plain(text))
        return false;
    // Each byte is known to be ASCII here, so Latin-1 conversion changes nothing.
    const FlareClass flare_class = FlareClass::parse(QString::fromLatin1(text.data(), qsizetype(text.size())));
    // The character after the letter is tested by itself, so "M.5" is refused whatever the class
    // parser makes of it.
    const bool digit_first = text[1] >= '0' && text[1] <= '9';
    return flare_class.letter() == text.front() && flare_class.magnitude() && digit_first;
}

bool read_class(dom::object object, std::string_view key, QString &out)
{
    out.clear();
    const auto value = field_of(object, key);
    if (!value)
        return true;
    std::string_view text;
    if (value->get_string().get(text) || qsizetype(text.size()) > FLARE_LIST_TEXT_CAP || !is_class_text(text))
        return false;
    out = QString::fromLatin1(text.data(), qsizetype(text.size()));
    return true;
}

bool read_flux(dom::object object, std::optional<double> &flux)
{
    flux.reset();
    const auto value = field_of(object, "max_xrlong");
    if (!value)
        return true;
    double number = 0.0;
    std::string_view text;
    if (value->is_number()) {
        // The type test above makes this conversion succeed, for integers too, so its error needs
        // no check.
        number = value->get_double().value_unsafe();
    } else if (!value->get_string().get(text)) {
        const auto parsed = parse_number(text);
        if (!parsed)
            return false;
        number = *parsed;
    } else {
        return false;
    }
    // An explicit zero refuses the record, whereas a missing flux is accepted as unknown.
    if (!std::isfinite(number) || number <= 0.0)
        return false;
    flux = number;
    return true;
}

// A number ("16") or a short plain text ("GOES-16").
bool read_satellite(dom::object object, QString &out)
{
    out.clear();
    const auto value = field_of(object, "satellite");
    if (!value)
        return true;
    if (value->is_number()) {
        const double number = value->get_double().value_unsafe();
        // Whole numbers from 0 to 999 pass: 16.0 becomes "16", while 16.5 and 1000 refuse the
        // record.
        if (!(number >= 0 && number <= 999) || number != std::floor(number))
            return false;
        out = QString::number(qint64(number));
        return true;
    }
    std::string_view text;
    if (value->get_string().get(text) || qsizetype(text.size()) > FLARE_LIST_TEXT_CAP || !is_plain(text))
        return false;
    out = QString::fromLatin1(text.data(), qsizetype(text.size()));
    return true;
}

std::optional<OfficialFlare> read_flare(dom::element element)
{
    dom::object object;
    if (element.get_object().get(object))
        return std::nullopt;
    OfficialFlare flare;
    if (!read_begin(object, flare.begin) || !read_optional_time(object, "max_time", flare.peak) ||
        !read_optional_time(object, "end_time", flare.end) ||
        !read_class(object, "begin_class", flare.begin_class) ||
        !read_class(object, "max_class", flare.peak_class) ||
        !read_class(object, "end_class", flare.end_class) || !read_flux(object, flare.peak_flux) ||
        !read_satellite(object, flare.satellite))
        return std::nullopt;
    // The peak lies in the flare's hours, and the end does not come before the begin.
    if (flare.end && *flare.end < flare.begin)
        return std::nullopt;
    // Equal times are allowed. With the end still unknown, the peak is held against the begin
    // alone.
    if (flare.peak && (*flare.peak < flare.begin || (flare.end && *flare.peak > *flare.end)))
        return std::nullopt;
    return flare;
}

} // namespace

QString flare_list_url(const Settings &settings)
{
    // The two parts are joined as they are; the path brings its own leading slash.
    return settings.host(Host::SwpcData) + QLatin1StringView(FLARE_LIST_PATH);
}

std::optional<FlareList> parse_flare_list(const QByteArray &body)
{
    if (body.size() > FLARE_LIST_MAX_BODY_BYTES)
        return std::nullopt;
    // One parser per thread keeps its buffers from call to call, and threads share no parsing
    // state.
    thread_local dom::parser parser;
    // simdjson may read past the end of its input, so it needs spare bytes there. When the array's
    // capacity already covers them the body is parsed in place; otherwise the parser makes a
    // padded copy.
    const bool padded = body.capacity() >= body.size() + qsizetype(SIMDJSON_PADDING);
    dom::element doc;
    dom::array array;
    if (parser.parse(body.constData(), std::size_t(body.size()), !padded).get(doc) ||
        doc.get_array().get(array))
        return std::nullopt;
    // An empty array gives an empty list, which is a success and differs from no list.
    FlareList list;
    for (const dom::element element : array) {
        if (auto flare = read_flare(element))
            list.flares.push_back(std::move(*flare));
        else
            ++list.skipped;
    }
    // Stable, so flares with the same begin keep the order the feed gave them.
    std::stable_sort(list.flares.begin(), list.flares.end(),
                     [](const OfficialFlare &a, const OfficialFlare &b) { return a.begin < b.begin; });
    return list;
}

} // namespace vantrel
