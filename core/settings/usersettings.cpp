#include "core/settings/usersettings.h"

#include "core/text/numbertext.h"
#include "core/radio/station.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int DECIMAL_PLACES = 2;

std::size_t index_of(UserSetting setting)
{
    for (std::size_t i = 0; i < USER_SETTINGS.size(); ++i)
        if (USER_SETTINGS[i].setting == setting)
            return i;
    return 0; // every name has its entry; a test keeps it so
}

std::optional<QString> valid_number(const UserSettingSpec &spec, const QString &text)
{
    const std::optional<double> value = parse_number(text);
    if (!value || !std::isfinite(*value) || *value < spec.minimum || *value > spec.maximum)
        return std::nullopt;
    if (spec.kind == UserSettingKind::Decimal)
        return fixed_text(*value, DECIMAL_PLACES);
    if (*value != std::floor(*value))
        return std::nullopt;
    return fixed_text(*value, 0);
}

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
        for (const std::string_view choice : spec.choices)
            if (!choice.empty() && text == QLatin1StringView(choice.data(), qsizetype(choice.size())))
                return text;
        return std::nullopt;
    case UserSettingKind::Geometry:
        return valid_geometry(text);
    case UserSettingKind::Station:
        if (text.isEmpty())
            return text;
        if (text.size() > UserSettings::MAX_STATION_CHARS || !parse_station(text).station)
            return std::nullopt;
        return text.trimmed();
    case UserSettingKind::Text:
    case UserSettingKind::Secret:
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

UserSettings::UserSettings(const QString &path)
    : m_path(path)
{
    for (std::size_t i = 0; i < USER_SETTINGS.size(); ++i)
        m_texts[i] = QLatin1StringView(USER_SETTINGS[i].default_text);
    load();
}

UserSettings::~UserSettings() = default;

void UserSettings::load()
{
    const QFileInfo info(m_path);
    if (info.exists() && (!info.isFile() || info.size() > MAX_FILE_BYTES)) {
        report(u"is not a settings file of a sensible size; using the defaults and leaving it alone"_s);
        return;
    }
    m_file = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    if ((info.exists() && !info.isReadable()) || m_file->status() != QSettings::NoError) {
        report(u"cannot be read; using the defaults and leaving it alone"_s);
        m_file.reset();
        return;
    }
    for (std::size_t i = 0; i < USER_SETTINGS.size(); ++i) {
        const UserSettingSpec &spec = USER_SETTINGS[i];
        const QString key = QLatin1StringView(spec.key);
        if (!m_file->contains(key))
            continue;
        const QVariant stored = m_file->value(key);
        const std::optional<QString> text =
            stored.typeId() == QMetaType::QString ? valid_user_setting_text(spec, stored.toString()) : std::nullopt;
        if (text)
            m_texts[i] = *text;
        else
            report(u"has a value for %1 that makes no sense; using the default %2"_s.arg(
                key, m_texts[i].isEmpty() ? u"(none)"_s : m_texts[i]));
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

void UserSettings::set_whole(UserSetting setting, int value)
{
    store(setting, fixed_text(value, 0));
}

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
    if (index < 0 || std::size_t(index) >= choices.size() || choices[std::size_t(index)].empty())
        return;
    const std::string_view choice = choices[std::size_t(index)];
    store(setting, QLatin1StringView(choice.data(), qsizetype(choice.size())));
}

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
    if (!valid || *valid == m_texts[index_of(setting)])
        return;
    m_texts[index_of(setting)] = *valid;
    if (!m_file)
        return;
    if (spec.kind == UserSettingKind::Secret && !valid->isEmpty())
        keep_private();
    m_file->setValue(QLatin1StringView(spec.key), *valid);
    // Written now, so a run that ends hard keeps what the user chose.
    m_file->sync();
    if (m_file->status() != QSettings::NoError) {
        report(u"cannot be written; changes last for this run only"_s);
        m_file.reset();
    }
}

void UserSettings::keep_private()
{
    // Before the secret is written: the file, made now when missing, is the
    // owner's alone, and the rewrites of QSettings keep its permissions.
    QFile file(m_path);
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.close();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vantrel
