#pragma once

#include <QString>

#include <array>

// The outside hosts the program talks to or links to. Each has a default and
// an environment variable that replaces it for the run; nothing is stored.

namespace vantrel {

enum class Host {
    SwpcData, // NOAA SWPC JSON data service: every feed, the space-weather files included
    SolarMonitor, // region viewer pages
    SdoData,      // NASA SDO data page
    Jsoc,         // JSOC HMI latest magnetograms
    SwpcWeb,      // SWPC product pages (a web site, not the data service)
    Maker,        // the maker's web server: the About box's animation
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
    HostSetting{Host::SolarMonitor, "VANTREL_SOLARMONITOR_URL", "https://www.solarmonitor.org"},
    HostSetting{Host::SdoData, "VANTREL_SDO_URL", "https://sdo.gsfc.nasa.gov"},
    HostSetting{Host::Jsoc, "VANTREL_JSOC_URL", "https://jsoc.stanford.edu"},
    HostSetting{Host::SwpcWeb, "VANTREL_SWPC_WEB_URL", "https://www.swpc.noaa.gov"},
    // The project runs no web server of its own: the animation ships next to the
    // executable, and this reserved name (it never resolves) keeps a missing
    // copy from being fetched from a stranger's host.
    HostSetting{Host::Maker, "VANTREL_MAKER_URL", "https://maker.invalid"},
};

// A replay's pace: data minutes per real minute (the drill plays seven), read
// from this variable; the live feed's is 1. The feeds fetched on a clock of
// their own (the space-weather files) keep pace with it.
inline constexpr char DATA_SPEED_ENV_VAR[] = "VANTREL_DATA_SPEED";
inline constexpr double MAX_DATA_SPEED = 60.0;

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

    // 1 unless set to a number from 1 to MAX_DATA_SPEED.
    double data_speed() const { return m_data_speed; }
    void set_data_speed(double speed);

private:
    std::array<QString, HOST_SETTINGS.size()> m_overrides;
    double m_data_speed = 1.0;
};

} // namespace vantrel
