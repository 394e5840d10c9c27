/*
 * Separates a pure choice from the window call that carries it out, with the remembered class text
 * linking one poll to the next.
 */
#include "ui/xalertdispatch.h"

#include "ui/xclassalertwindow.h"

using namespace Qt::StringLiterals;

namespace vantrel {

XAlertDecision decide_x_alert(const QString &flare_class, const std::optional<QString> &shown_for)
{
    // Clearing the memory here lets the same X text pop up again after a drop below X.
    if (!flare_class.startsWith(u'X'))
        return {XAlertCall::UpdateLive, std::nullopt};
    // An empty memory also differs: the first X1.0 pops up, a second does not, X1.1 does.
    if (shown_for != flare_class)
        return {XAlertCall::ShowAlert, flare_class};
    return {XAlertCall::UpdateLive, shown_for};
}

void dispatch_x_alert(XClassAlertWindow &window, std::optional<QString> &shown_for,
                      const XAlertReading &reading)
{
    const XAlertDecision decision = decide_x_alert(reading.flare_class, shown_for);
    if (decision.call == XAlertCall::ShowAlert)
        window.show_alert(reading.flare_class, reading.flux, reading.phase, reading.time_tag);
    else
        window.update_live(reading.flare_class, reading.flux, reading.phase, reading.time_tag);
    shown_for = decision.shown_for;
}

} // namespace vantrel
