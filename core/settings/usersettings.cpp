/*
 * Keeps each setting as checked text in memory and mirrors changes to an INI file. Loading fills
 * in the defaults, splits the file into raw entries and lets valid values replace the defaults;
 * the typed getters convert the text on each call. The setters turn their value into text and meet
 * in one place, which checks it, updates memory and rewrites the whole file. A single flag decides
 * whether the file may be written: a file that could not be used, or a write that failed, leaves
 * changes in memory only.
 */
#include "core/settings/usersettings.h"

#include "core/text/numbertext.h"
#include "core/radio/station.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int DECIMAL_PLACES = 2;

// The index serves both the table and m_texts, which run in parallel.
std::size_t index_of(UserSetting setting)
{
    for (std::size_t i = 0; i < USER_SETTINGS.size(); ++i)
        if (USER_SETTINGS[i].setting == setting)
            return i;
    return 0; // every name has its entry; a test keeps it so
}

// Gives back a tidied text, so equal numbers compare equal as text. For a whole number "10.0"
// passes and becomes "10", while "10.5" is refused.
std::optional<QString> valid_number(const UserSettingSpec &spec, const QString &text)
{
    const std::optional<double> value = parse_number(text);
    // The finite check matters for NaN, which would slip through both range comparisons.
    if (!value || !std::isfinite(*value) || *value < spec.minimum || *value > spec.maximum)
        return std::nullopt;
    if (spec.kind == UserSettingKind::Decimal)
        return fixed_text(*value, DECIMAL_PLACES);
    if (*value != std::floor(*value))
        return std::nullopt;
    return fixed_text(*value, 0);
}

// The text length is checked first, so that a huge value is not decoded at all; the decoded size
// is the real limit. 1024 bytes take 1368 base64 characters, well within the 2048 let through. An
// empty text is valid and means no geometry.
std::optional<QString> valid_geometry(const QString &text)
{
    // Base64 of a window's saved geometry; whether Qt accepts the bytes is
    // for the window to say when it restores them.
    if (text.size() > UserSettings::MAX_GEOMETRY_BYTES * 2)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > UserSettings::MAX_GEOMETRY_BYTES)
        return std::nullopt;
    return text;
}

// The value of an INI line as text, read as QSettings writes it: quoted
// stretches, backslash escapes, a comment after ';'. None for what is not one
// text (a list, "@Variant(...)").
std::optional<QString> ini_text(QStringView raw)
{
    // A single '@' marks a typed value, which is no plain text; a doubled one stands for a real
    // '@', so "@@home" reads as "@home".
    if (raw.startsWith(u'@')) {
        if (!raw.startsWith(u"@@"))
            return std::nullopt;
        raw = raw.sliced(1);
    }
    QString text;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && i + 1 < raw.size()) {
            // An escaped character without a meaning of its own stands for itself, which covers \"
            // and \\. A lone backslash at the very end is kept as text.
            const QChar next = raw[++i];
            text += next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        } else if (!quoted && c == u',') {
            // Outside quotes a comma separates the items of a list, so this is not one text.
            return std::nullopt;
        } else if (!quoted && c == u';') {
            break;
        } else {
            text += c;
        }
    }
    return quoted ? text : text.trimmed();
}

// `text` as an INI value QSettings reads back as the same text.
QString ini_value(const QString &text)
{
    QString value = text.startsWith(u'@') ? u"@"_s : QString();
    bool needs_quotes = text.startsWith(u' ') || text.endsWith(u' ');
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            value += u'\\';
        // Without quotes ini_text() would cut "a;b" at the semicolon and refuse "a,b" as a list.
        needs_quotes = needs_quotes || c == u';' || c == u',' || c == u'=';
        // Line breaks are written as escapes because parse() splits the file at each newline; a
        // raw one would tear the entry in two.
        value += c == u'\n' ? u"\\n"_s : c == u'\r' ? u"\\r"_s : c == u'\t' ? u"\\t"_s : QString(c);
    }
    return needs_quotes ? u'"' + value + u'"' : value;
}

// Relies on each key in the table having a '/': "monitor/opacity" gives the group "monitor" and,
// in name_of(), the name "opacity".
QString group_of(const UserSettingSpec &spec)
{
    const QLatin1StringView key(spec.key);
    return key.first(key.indexOf(u'/'));
}

QString name_of(const UserSettingSpec &spec)
{
    const QLatin1StringView key(spec.key);
    return key.sliced(key.indexOf(u'/') + 1);
}

} // namespace

const UserSettingSpec &user_setting_spec(UserSetting setting)
{
    return USER_SETTINGS[index_of(setting)];
}

std::optional<QString> valid_user_setting_text(const UserSettingSpec &spec, const QString &text)
{
    switch (spec.kind) {
    case UserSettingKind::Whole:
    case UserSettingKind::Decimal:
        return valid_number(spec, text);
    case UserSettingKind::Flag:
        if (text == u"true"_s || text == u"false"_s)
            return text;
        return std::nullopt;
    case UserSettingKind::Choice:
        // The list has four places and unused ones are empty; skipping them keeps an empty text
        // from passing as a choice.
        for (const std::string_view choice : spec.choices)
            if (!choice.empty() && text == QLatin1StringView(choice.data(), qsizetype(choice.size())))
                return text;
        return std::nullopt;
    case UserSettingKind::Geometry:
        return valid_geometry(text);
    case UserSettingKind::Station:
        // No station is a valid answer, so the empty text is let through before the parser sees
        // it.
        if (text.isEmpty())
            return text;
        if (text.size() > UserSettings::MAX_STATION_CHARS || !parse_station(text).station)
            return std::nullopt;
        return text.trimmed();
    case UserSettingKind::Text:
    case UserSettingKind::Secret:
        // Control characters include line breaks and tabs, so these texts stay on one line.
        if (text.size() > UserSettings::MAX_TEXT_CHARS ||
            std::ranges::any_of(text, [](QChar c) { return c.category() == QChar::Other_Control; }))
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

QString UserSettings::default_path()
{
    const QString data_dir = qEnvironmentVariable("VANTREL_DATA_DIR");
    if (!data_dir.isEmpty())
        return QDir(data_dir).filePath(u"settings.conf"_s);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/Vantrel/Vantrel.conf"_s;
}

// Defaults go in first, so load() may give up at any point and each setting still has a text.
UserSettings::UserSettings(const QString &path)
    : m_path(path)
{
    for (std::size_t i = 0; i < USER_SETTINGS.size(); ++i)
        m_texts[i] = QLatin1StringView(USER_SETTINGS[i].default_text);
    load();
}

UserSettings::~UserSettings() = default;

// m_writable starts false and turns true only when there is no file yet or the file was read in
// full. Each early return after a report therefore leaves the file protected from later writes.
void UserSettings::load()
{
    // A folder not made yet holds no file: the first change makes both.
    if (!QFileInfo::exists(QFileInfo(m_path).path())) {
        m_writable = true;
        return;
    }
    const platform::OwnFile own = platform::open_own_file(QFile::encodeName(m_path).toStdString(),
                                                          platform::OwnFileAccess::read);
    if (!own.refusal.empty()) {
        report(u"cannot be used (%1); using the defaults and leaving it alone"_s.arg(QString::fromStdString(own.refusal)));
        return;
    }
    if (own.missing) {
        m_writable = true;
        return;
    }
    QFile file;
    // Once opened, the QFile owns the descriptor and closes it on each return below. If opening
    // fails the descriptor is still ours and has to be closed by hand.
    if (!file.open(own.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        platform::close_file(own.descriptor);
        report(u"cannot be read; using the defaults and leaving it alone"_s);
        return;
    }
    // One byte more than allowed is asked for: getting 65537 bytes shows the file is too large,
    // while exactly 65536 is accepted.
    const QByteArray bytes = file.read(MAX_FILE_BYTES + 1);
    if (file.error() != QFileDevice::NoError) {
        report(u"cannot be read; using the defaults and leaving it alone"_s);
        return;
    }
    if (bytes.size() > MAX_FILE_BYTES) {
        report(u"is not a settings file of a sensible size; using the defaults and leaving it alone"_s);
        return;
    }
    // Set before parsing, since a senseless value costs only its own setting and does not bar the
    // file from being written.
    m_writable = true;
    parse(QString::fromUtf8(bytes));
}

// Works in two passes: the first collects the entries, known or not, and the second looks up each
// setting of the table among them.
void UserSettings::parse(const QString &text)
{
    QString group;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed();
        // Blank lines and comments do not become entries, so they are not part of what file_text()
        // writes.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.sliced(1, line.size() - 2).trimmed().toString();
            continue;
        }
        // Splits at the first '=', so "a=b=c" is key "a" with value "b=c". A line with no '=' or
        // no key is passed over.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // The value is stored undecoded, so that lists and typed values of unknown keys go back
        // into the file as they were.
        m_entries.push_back({group, line.first(equals).trimmed().toString(), line.sliced(equals + 1).toString()});
    }
    for (std::size_t i = 0; i < USER_SETTINGS.size(); ++i) {
        const UserSettingSpec &spec = USER_SETTINGS[i];
        // With a duplicate key the first entry wins; write() changes that same first entry, so
        // reading and writing agree.
        const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const IniEntry &e) {
            return e.group == group_of(spec) && e.key == name_of(spec);
        });
        if (entry == m_entries.end())
            continue;
        const std::optional<QString> stored = ini_text(entry->raw);
        // A refused value leaves the default in m_texts, but its entry stays as written until the
        // setting is changed.
        const std::optional<QString> valid = stored ? valid_user_setting_text(spec, *stored) : std::nullopt;
        if (valid)
            m_texts[i] = *valid;
        else
            report(u"has a value for %1 that makes no sense; using the default %2"_s.arg(
                QLatin1StringView(spec.key), m_texts[i].isEmpty() ? u"(none)"_s : m_texts[i]));
    }
}

// Groups come out in the order they first appeared, and a group that was split across the file is
// joined under one header.
QByteArray UserSettings::file_text() const
{
    QStringList groups;
    for (const IniEntry &entry : m_entries)
        if (!groups.contains(entry.group))
            groups << entry.group;
    QString text;
    for (const QString &group : groups) {
        if (!text.isEmpty())
            text += u'\n';
        if (!group.isEmpty())
            text += u'[' + group + u"]\n"_s;
        for (const IniEntry &entry : m_entries)
            if (entry.group == group)
                text += entry.key + u'=' + entry.raw + u'\n';
    }
    return text.toUtf8();
}

void UserSettings::write(const UserSettingSpec &spec, const QString &value)
{
    const QString group = group_of(spec);
    const QString name = name_of(spec);
    auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const IniEntry &e) { return e.group == group && e.key == name; });
    // A known entry keeps its place in the file; a new one goes to the end of its group.
    if (entry != m_entries.end())
        entry->raw = ini_value(value);
    else
        m_entries.push_back({group, name, ini_value(value)});
    QString problem;
    const QString folder = QFileInfo(m_path).path();
    // The folder may not exist yet, as load() accepts that case as writable.
    if (!QDir().mkpath(folder))
        problem = u"its folder cannot be made"_s;
    else
        problem = QString::fromStdString(
            platform::replace_own_file(QFile::encodeName(m_path).toStdString(), file_text().toStdString()));
    if (!problem.isEmpty()) {
        report(u"cannot be written (%1); changes last for this run only"_s.arg(problem));
        // After one failure no further write is tried in this run, so the same problem is not
        // reported at each change.
        m_writable = false;
    }
}

void UserSettings::report(const QString &problem)
{
    const QString line = u"Vantrel: the settings file %1 %2."_s.arg(QDir::toNativeSeparators(m_path), problem);
    m_problems << line;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

const QString &UserSettings::text(UserSetting setting) const
{
    return m_texts[index_of(setting)];
}

// Meant for Whole settings, whose kept text has passed the range check and so fits an int. A text
// that is no number gives 0.
int UserSettings::whole(UserSetting setting) const
{
    return int(parse_number(text(setting)).value_or(0));
}

double UserSettings::decimal(UserSetting setting) const
{
    return parse_number(text(setting)).value_or(0);
}

bool UserSettings::flag(UserSetting setting) const
{
    return text(setting) == u"true"_s;
}

QString UserSettings::choice(UserSetting setting) const
{
    return text(setting);
}

// Finds the kept text in the table's list: a graph span of "24" is index 1 in {"6", "24", "72"}.
int UserSettings::choice_index(UserSetting setting) const
{
    const auto &choices = user_setting_spec(setting).choices;
    const QString &chosen = text(setting);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (!choices[i].empty() &&
            chosen == QLatin1StringView(choices[i].data(), qsizetype(choices[i].size())))
            return int(i);
    return 0; // a kept choice is always one of the list
}

QByteArray UserSettings::geometry(UserSetting setting) const
{
    return QByteArray::fromBase64(text(setting).toLatin1());
}

// Like the other setters this refuses rather than clamps: a poll interval of 5, below the minimum
// of 10, leaves the old value.
void UserSettings::set_whole(UserSetting setting, int value)
{
    store(setting, fixed_text(value, 0));
}

// The value is cut to two decimals before it is checked and compared, so setting 0.9 over a kept
// "0.90" counts as no change.
void UserSettings::set_decimal(UserSetting setting, double value)
{
    store(setting, fixed_text(value, DECIMAL_PLACES));
}

void UserSettings::set_flag(UserSetting setting, bool value)
{
    store(setting, value ? u"true"_s : u"false"_s);
}

void UserSettings::set_choice(UserSetting setting, const QString &value)
{
    store(setting, value);
}

void UserSettings::set_choice_index(UserSetting setting, int index)
{
    const auto &choices = user_setting_spec(setting).choices;
    // The negative test comes before the cast, which would turn -1 into a huge index. Unused
    // places are refused as well: index 2 of {"linear", "log"} lies inside the array but is empty.
    if (index < 0 || std::size_t(index) >= choices.size() || choices[std::size_t(index)].empty())
        return;
    const std::string_view choice = choices[std::size_t(index)];
    store(setting, QLatin1StringView(choice.data(), qsizetype(choice.size())));
}

// Base64 keeps the bytes within plain ASCII; an empty array becomes an empty text, which clears
// the kept geometry.
void UserSettings::set_geometry(UserSetting setting, const QByteArray &value)
{
    store(setting, QString::fromLatin1(value.toBase64()));
}

void UserSettings::set_text(UserSetting setting, const QString &value)
{
    store(setting, value);
}

void UserSettings::store(UserSetting setting, const QString &text)
{
    const UserSettingSpec &spec = user_setting_spec(setting);
    const std::optional<QString> valid = valid_user_setting_text(spec, text);
    // Compared after tidying, so a value that comes to the same text costs no file write.
    if (!valid || *valid == m_texts[index_of(setting)])
        return;
    // Memory is updated whether or not the file can be written, so the getters give the new value
    // for the rest of the run.
    m_texts[index_of(setting)] = *valid;
    // Written now, so a run that ends hard keeps what the user chose.
    if (m_writable)
        write(spec, *valid);
}

} // namespace vantrel
