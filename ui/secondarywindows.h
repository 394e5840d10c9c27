#pragma once

#include "core/settings.h"
#include "ui/flarehistorywindow.h"
#include "ui/fluxgraphwindow.h"
#include "ui/regiontrackerwindow.h"
#include "ui/windowtoggle.h"
#include "ui/xclassalertwindow.h"

#include <QPointer>

#include <memory>

class QPushButton;

namespace vantrel {

// The monitor window's other windows: the flux graph, the flare history and
// the region tracker, each shown and hidden by a button of the monitor, and
// the X-class alert window. Created once, hidden, as top-level windows
// without a parent, in that order; never recreated. Closing one only hides it
// and sets its button back to "Show". A new window is one more here.
class SecondaryWindows final
{
    Q_DISABLE_COPY_MOVE(SecondaryWindows)

public:
    struct Buttons
    {
        QPushButton *graph;
        QPushButton *regions;
        QPushButton *history;
    };

    SecondaryWindows(const Settings &settings, const QString &flare_log_path, Buttons buttons,
                     FeedClock feed_clock = FeedClock::system());
    // Deletes the windows that close_all did not.
    ~SecondaryWindows();

    // Null once the quit sequence has deleted them.
    FluxGraphWindow *graph() const { return m_graph; }
    XClassAlertWindow *x_alert() const { return m_x_alert; }
    RegionTrackerWindow *regions() const { return m_regions; }
    FlareHistoryWindow *history() const { return m_history; }

    // What each button's click does: hides a visible window, shows a hidden one.
    void toggle_graph() { m_graph_toggle->toggle(); }
    void toggle_regions() { m_regions_toggle->toggle(); }
    void toggle_history() { m_history_toggle->toggle(); }
    // The graph shown, or raised and activated when it shows already.
    void bring_graph_forward();

    // The current opacity for the three; the X-class alert stays opaque.
    void set_opacity(double opacity);

    // The quit sequence: each closed as its title-bar button does (so the
    // buttons go back to "Show"), then deleted.
    void close_all();

private:
    QPointer<FluxGraphWindow> m_graph;
    QPointer<XClassAlertWindow> m_x_alert;
    QPointer<RegionTrackerWindow> m_regions;
    QPointer<FlareHistoryWindow> m_history;
    std::unique_ptr<WindowToggle> m_graph_toggle;
    std::unique_ptr<WindowToggle> m_regions_toggle;
    std::unique_ptr<WindowToggle> m_history_toggle;
    double m_opacity = 1.0;
};

} // namespace vantrel
