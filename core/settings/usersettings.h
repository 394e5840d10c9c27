#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

// What the user chose and the program keeps between runs, in one INI file in
// the desktop's usual place. The flare-tracking state is never kept: a run
// always starts quiet.

namespace vantrel {

enum class UserSetting {
    PollInterval,
    Opacity,
    AlwaysOnTop,
    GraphScale,
    GraphSpan,
    GraphShortChannel,
    GraphSwpcFlares,
    NotifyFromClass,
    MonitorGeometry,
    GraphGeometry,
    HistoryGeometry,
    RegionsGeometry,
    Sounds,
    Station,
    RadioMapGeometry,
    CommandProgram,
    CommandArguments,
    CommandOnClassChange,
    CommandOnPeak,
    CommandOnFlareEnd,
    CommandOnOutage,
    CommandFromClass,
    MqttOn,
    MqttHost,
    MqttPort,
    MqttTls,
    MqttUser,
    MqttPassword,
    MqttPrefix,
    SpeechOn,
    SpeechFromClass,
    SpaceWeatherGeometry,
    HistoryEvents,
};

enum class UserSettingKind {
    Whole,    // a whole number in [minimum, maximum]
    Decimal,  // a number in [minimum, maximum]
    Flag,     // "true" or "false"
    Choice,   // one of `choices`
    Geometry, // a window's saved geometry, base64, at most MAX_GEOMETRY_BYTES
    Station,  // empty, or a station the parser takes, at most MAX_STATION_CHARS
    Text,     // any text of at most MAX_TEXT_CHARS without control characters
    Secret,   // a Text such as a password (the file is written readable by its owner alone)
};

struct UserSettingSpec
{
    UserSetting setting;
    const char *key; // "group/name" in the file
    UserSettingKind kind;
    const char *default_text;
    double minimum = 0;
    double maximum = 0;
    std::array<std::string_view, 4> choices{};
};

// The one table: a new setting is one entry here (and its name above).
inline constexpr std::array USER_SETTINGS = {
    UserSettingSpec{UserSetting::PollInterval, "monitor/poll_interval_sec", UserSettingKind::Whole, "10", 10, 120},
    UserSettingSpec{UserSetting::Opacity, "monitor/opacity", UserSettingKind::Decimal, "0.88", 0.5, 1.0},
    UserSettingSpec{UserSetting::AlwaysOnTop, "monitor/always_on_top", UserSettingKind::Flag, "false"},
    UserSettingSpec{UserSetting::GraphScale, "graph/scale", UserSettingKind::Choice, "linear", 0, 0, {"linear", "log"}},
    UserSettingSpec{UserSetting::GraphSpan, "graph/span_hours", UserSettingKind::Choice, "6", 0, 0, {"6", "24", "72"}},
    UserSettingSpec{UserSetting::GraphShortChannel, "graph/short_channel", UserSettingKind::Flag, "false"},
    UserSettingSpec{UserSetting::GraphSwpcFlares, "graph/swpc_flares", UserSettingKind::Flag, "true"},
    UserSettingSpec{UserSetting::NotifyFromClass, "alerts/notify_from", UserSettingKind::Choice, "M", 0, 0,
                    {"Off", "C", "M", "X"}},
    UserSettingSpec{UserSetting::MonitorGeometry, "windows/monitor", UserSettingKind::Geometry, ""},
    UserSettingSpec{UserSetting::GraphGeometry, "windows/graph", UserSettingKind::Geometry, ""},
    UserSettingSpec{UserSetting::HistoryGeometry, "windows/history", UserSettingKind::Geometry, ""},
    UserSettingSpec{UserSetting::RegionsGeometry, "windows/regions", UserSettingKind::Geometry, ""},
    UserSettingSpec{UserSetting::Sounds, "alerts/sounds", UserSettingKind::Flag, "true"},
    UserSettingSpec{UserSetting::Station, "station/location", UserSettingKind::Station, ""},
    UserSettingSpec{UserSetting::RadioMapGeometry, "windows/radio_map", UserSettingKind::Geometry, ""},
    UserSettingSpec{UserSetting::CommandProgram, "command/program", UserSettingKind::Text, ""},
    UserSettingSpec{UserSetting::CommandArguments, "command/arguments", UserSettingKind::Text, ""},
    UserSettingSpec{UserSetting::CommandOnClassChange, "command/on_class_change", UserSettingKind::Flag, "true"},
    UserSettingSpec{UserSetting::CommandOnPeak, "command/on_peak", UserSettingKind::Flag, "true"},
    UserSettingSpec{UserSetting::CommandOnFlareEnd, "command/on_flare_end", UserSettingKind::Flag, "true"},
    UserSettingSpec{UserSetting::CommandOnOutage, "command/on_outage", UserSettingKind::Flag, "false"},
    UserSettingSpec{UserSetting::CommandFromClass, "command/from_class", UserSettingKind::Choice, "M1", 0, 0,
                    {"C1", "M1", "M5", "X1"}},
    UserSettingSpec{UserSetting::MqttOn, "mqtt/on", UserSettingKind::Flag, "false"},
    UserSettingSpec{UserSetting::MqttHost, "mqtt/host", UserSettingKind::Text, ""},
    UserSettingSpec{UserSetting::MqttPort, "mqtt/port", UserSettingKind::Whole, "1883", 1, 65535},
    UserSettingSpec{UserSetting::MqttTls, "mqtt/tls", UserSettingKind::Flag, "false"},
    UserSettingSpec{UserSetting::MqttUser, "mqtt/user", UserSettingKind::Text, ""},
    UserSettingSpec{UserSetting::MqttPassword, "mqtt/password", UserSettingKind::Secret, ""},
    UserSettingSpec{UserSetting::MqttPrefix, "mqtt/prefix", UserSettingKind::Text, "vantrel"},
    UserSettingSpec{UserSetting::SpeechOn, "speech/on", UserSettingKind::Flag, "false"},
    UserSettingSpec{UserSetting::SpeechFromClass, "speech/from_class", UserSettingKind::Choice, "M1", 0, 0,
                    {"C1", "M1", "M5", "X1"}},
    UserSettingSpec{UserSetting::SpaceWeatherGeometry, "windows/space_weather", UserSettingKind::Geometry, ""},
    UserSettingSpec{UserSetting::HistoryEvents, "history/events", UserSettingKind::Choice, "all", 0, 0,
                    {"all", "flare_events"}},
};

class UserSettings final
{
public:
    // A file larger than this is not read: defaults, and nothing is written over it.
    static constexpr qint64 MAX_FILE_BYTES = 64 * 1024;
    static constexpr qsizetype MAX_GEOMETRY_BYTES = 1024;
    static constexpr qsizetype MAX_STATION_CHARS = 64;
    static constexpr qsizetype MAX_TEXT_CHARS = 1024;

    // Where the settings live: Vantrel/Vantrel.conf in the desktop's config
    // folder (~/.config on Linux), or settings.conf in VANTREL_DATA_DIR when
    // that is set, so a rehearsal keeps its settings apart with its flare log.
    static QString default_path();

    // Reads the file at `path`. A missing file gives the defaults; an
    // unreadable, oversized or broken one, or a nonsensical value, gives the
    // defaults for what it concerns and one line on standard error. Only a
    // regular file of this user is read or written (never a link, a pipe or
    // another's file), and it is written whole as a new file renamed over it.
    explicit UserSettings(const QString &path);
    ~UserSettings();
    UserSettings(const UserSettings &) = delete;
    UserSettings &operator=(const UserSettings &) = delete;

    int whole(UserSetting setting) const;
    double decimal(UserSetting setting) const;
    bool flag(UserSetting setting) const;
    QString choice(UserSetting setting) const;
    // The choice as its place in the entry's list: where the choices stand
    // for an enum's values in its order, the enum is read and written so and
    // its spellings live only in the table.
    int choice_index(UserSetting setting) const;
    // Empty when none was kept.
    QByteArray geometry(UserSetting setting) const;
    // A Station, Text or Secret entry's text as kept (a station the parser takes).
    QString text_value(UserSetting setting) const { return text(setting); }

    // Each change is written at once. A value the table refuses changes nothing.
    void set_whole(UserSetting setting, int value);
    void set_decimal(UserSetting setting, double value);
    void set_flag(UserSetting setting, bool value);
    void set_choice(UserSetting setting, const QString &value);
    // An index outside the list changes nothing.
    void set_choice_index(UserSetting setting, int index);
    void set_geometry(UserSetting setting, const QByteArray &value);
    // A text the entry refuses changes nothing.
    void set_text(UserSetting setting, const QString &value);

    // The lines written to standard error, for tests.
    const QStringList &problems() const { return m_problems; }

private:
    // One "key=value" line of the file under its group, the value as written.
    struct IniEntry
    {
        QString group;
        QString key;
        QString raw;
    };

    void load();
    void parse(const QString &text);
    QByteArray file_text() const;
    void write(const UserSettingSpec &spec, const QString &value);
    void store(UserSetting setting, const QString &text);
    void report(const QString &problem);
    const QString &text(UserSetting setting) const;

    QString m_path;
    // The file's lines in its order, kept so that a write keeps what the
    // program does not know; false when the file must not be touched.
    std::vector<IniEntry> m_entries;
    bool m_writable = false;
    std::array<QString, USER_SETTINGS.size()> m_texts;
    QStringList m_problems;
};

// The entry of a setting in the table.
const UserSettingSpec &user_setting_spec(UserSetting setting);
// The text when it is a valid value of the setting, tidied ("0.90" for
// "0.9"); no value otherwise.
std::optional<QString> valid_user_setting_text(const UserSettingSpec &spec, const QString &text);

} // namespace vantrel
