#pragma once

#include <QString>

#include <optional>

// The X-class alert stage of the poll cycle: pops the alert window up for a
// new X class text, keeps a visible window current, lets it hide below X.

namespace vantrel {

class XClassAlertWindow;

enum class XAlertCall {
    ShowAlert,  // pop the window up
    UpdateLive, // refresh a visible window (it hides itself below X)
};

struct XAlertDecision
{
    XAlertCall call = XAlertCall::UpdateLive;
    // What the monitor remembers as the class text the window last popped up for.
    std::optional<QString> shown_for;
};

// The call for this poll's class text, given the remembered one.
XAlertDecision decide_x_alert(const QString &flare_class, const std::optional<QString> &shown_for);

// The values of one successful poll that the alert window shows.
struct XAlertReading
{
    QString flare_class;
    double flux = 0.0;
    std::optional<QString> phase;
    QString time_tag;
};

// Runs the stage against `window` and updates `shown_for`.
void dispatch_x_alert(XClassAlertWindow &window, std::optional<QString> &shown_for,
                      const XAlertReading &reading);

} // namespace vantrel
