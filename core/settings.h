#pragma once

#include <QString>

#include <array>

// The outside hosts the program talks to or links to. Each has a default and
// an environment variable that replaces it for the run; nothing is stored.

namespace vantrel {

enum class Host {
    SwpcData, // NOAA SWPC JSON data service: both feeds
};

struct HostSetting
{
    Host host;
    const char *env_var;
    const char *default_url;
};

// The one table of hosts: name, environment override, default.
inline constexpr std::array HOST_SETTINGS = {
    HostSetting{Host::SwpcData, "VANTREL_SWPC_URL", "https://services.swpc.noaa.gov"},
};

class Settings final
{
public:
    // Defaults, overridden by the environment variables that are set and not empty.
    static Settings from_environment();
    // Defaults only.
    Settings() = default;

    // Scheme, host and optional port, without a trailing slash.
    QString host(Host which) const;
    void set_host(Host which, const QString &url);

private:
    std::array<QString, HOST_SETTINGS.size()> m_overrides;
};

} // namespace vantrel
