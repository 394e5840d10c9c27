/*
 * Holds the host addresses and the replay pace for one run. An empty override stands for the
 * built-in default, so setting a host to an empty text brings its default back.
 */
#include "core/settings/settings.h"

#include "core/text/numbertext.h"

#include <QtGlobal>

namespace vantrel {

namespace {

std::size_t index_of(Host which)
{
    for (std::size_t i = 0; i < HOST_SETTINGS.size(); ++i) {
        if (HOST_SETTINGS[i].host == which)
            return i;
    }
    Q_UNREACHABLE();
    return 0;
}

QString without_trailing_slash(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace

Settings Settings::from_environment()
{
    Settings settings;
    for (const HostSetting &entry : HOST_SETTINGS) {
        const QString value = qEnvironmentVariable(entry.env_var).trimmed();
        if (!value.isEmpty())
            settings.set_host(entry.host, value);
    }
    settings.set_data_speed(parse_number(qEnvironmentVariable(DATA_SPEED_ENV_VAR).trimmed()).value_or(1.0));
    return settings;
}

QString Settings::host(Host which) const
{
    const std::size_t i = index_of(which);
    if (!m_overrides[i].isEmpty())
        return m_overrides[i];
    return QString::fromLatin1(HOST_SETTINGS[i].default_url);
}

void Settings::set_data_speed(double speed)
{
    // A value out of range is not clamped: 0.5 and 61 both give 1. NaN fails the comparisons and
    // gives 1 too.
    m_data_speed = speed >= 1.0 && speed <= MAX_DATA_SPEED ? speed : 1.0;
}

void Settings::set_host(Host which, const QString &url)
{
    m_overrides[index_of(which)] = without_trailing_slash(url);
}

} // namespace vantrel
