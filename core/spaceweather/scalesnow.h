#pragma once

#include "core/spaceweather/spaceweather.h"

#include <QString>
#include <QStringList>

#include <optional>

// The three NOAA scales now, as the monitor's "Scales:" line, the tray
// tooltip and the outlook tooltip say them: R from the live X-ray flux (as
// the radio line), S from the latest >=10 MeV proton flux, G from the latest
// Kp (the 1-minute estimate while it is newer than the last 3-hour value).

namespace vantrel {

class ScalesNow final
{
public:
    void set_xray_flux(std::optional<double> flux) { m_xray = flux; }
    void set_protons(const ProtonSeries &series);
    void set_kp(const KpSeries *three_hour, const KpMinuteSeries *minute);
    void set_outlook(const NoaaScales &scales) { m_scales = scales; }

    int r_level() const;
    int s_level() const;
    int g_level() const;
    std::optional<double> pfu() const { return m_pfu; }
    std::optional<double> kp() const { return m_kp; }
    // The time tag of that Kp: the 3-hour interval's start, or the estimate's minute.
    std::optional<UtcTime> kp_time() const { return m_kp_time; }

    // "Scales: R2 · S1 (12 pfu) · G3 (Kp 6.67)"; a scale not yet read shows
    // "S …" or "G …".
    QString line_text() const;
    // The same as rich text: each level in NOAA's scale colour, "Scales:" a
    // link to the Space Weather window.
    QString line_rich_text() const;
    // The line's tooltip: SWPC's three-day outlook, one day a line, and the
    // last 24 hours' maximum; "SWPC's outlook: not yet fetched" without it.
    QString outlook_tooltip() const;

private:
    std::optional<double> m_xray;
    std::optional<double> m_pfu;
    std::optional<double> m_kp;
    std::optional<UtcTime> m_kp_time;
    std::optional<NoaaScales> m_scales;
};

// Link target of the line's "Scales:".
inline constexpr char SCALES_LINK[] = "space-weather";

// One outlook day: "Oct 16: R1-R2 20% · R3+ 5% · S1+ 1% · G1 predicted";
// a part the file leaves null is left out.
QString outlook_day_text(const ScalesDay &day);
// The observed levels of a day: "R1 · S0 · G0".
QString observed_levels_text(const ScalesDay &day);

// An alert's code: the message's own ("ALTK05"), else its product id.
QString alert_code(const SpaceAlert &alert);
// The message's first lines after SWPC's header (code, serial number, issue
// time), blank lines left out: at most `count`.
QStringList alert_first_lines(const SpaceAlert &alert, int count);

} // namespace vantrel
