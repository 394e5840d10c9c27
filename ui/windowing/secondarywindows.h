#pragma once

#include "core/settings/settings.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/history/historyfilter.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/radiomap/radiomapwindow.h"
#include "ui/regions/regiontrackerwindow.h"
#include "ui/windowing/windowtoggle.h"
#include "ui/alert/xclassalertwindow.h"

#include <QPointer>

#include <memory>

class QPushButton;

namespace vantrel {

class FlareListSource;

// The monitor window's other windows: the flux graph, the flare history, the
// region tracker and the Radio Map, each shown and hidden by a button of the
// monitor, and the X-class alert window. Created once, hidden, as top-level
// windows without a parent; never recreated. Closing one only hides it and
// sets its button back to "Show". Each first shows beside the monitor unless
// it has a kept place. A new window is one more here.
class SecondaryWindows final
{
    Q_DISABLE_COPY_MOVE(SecondaryWindows)

public:
    struct Buttons
    {
        QPushButton *graph;
        QPushButton *regions;
        QPushButton *history;
        QPushButton *radio_map;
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
    RadioMapWindow *radio_map() const { return m_radio_map; }
    // The clock the map places the Sun by.
    const std::function<UtcTime()> &utc_clock() const { return m_utc; }

    // What each button's click does: hides a visible window, shows a hidden one.
    void toggle_graph() { m_graph_toggle->toggle(); }
    void toggle_regions() { m_regions_toggle->toggle(); }
    void toggle_history() { m_history_toggle->toggle(); }
    void toggle_radio_map() { m_radio_map_toggle->toggle(); }
    // The graph or the map shown, brought back from minimised, raised and activated.
    void bring_graph_forward() { bring_back(m_graph_toggle.get(), m_graph); }
    void bring_radio_map_forward() { bring_back(m_radio_map_toggle.get(), m_radio_map); }

    // A history row's "Jump to Graph": the graph brought forward with the
    // event marked on the shortest span that holds it (a row without a
    // readable time takes an earlier mark away); what the status line says.
    HistoryJumpStatus jump_to_graph(const QString &event_time, const QString &flare_class);

    // SWPC's flare list in History and the graph, fetched while one of them
    // shows it.
    void follow_flare_list(FlareListSource *source);

    // Where a window without a kept place first shows: beside `monitor`.
    void place_new_windows_beside(QWidget *monitor) { m_anchor = monitor; }
    // The window has a kept place of its own.
    void keep_own_place(QWidget *window) { m_placed.push_back(window); }

    // The current opacity for the four; the X-class alert stays opaque.
    void set_opacity(double opacity);

    // The quit sequence: each closed as its title-bar button does (so the
    // buttons go back to "Show"), then deleted.
    void close_all();

private:
    static void bring_back(WindowToggle *toggle, QWidget *window);
    // Run before a hidden window shows: its first place, if it has none.
    void place_before_first_show(QWidget *window);
    // The four a button shows and hides.
    QList<QWidget *> shown_by_buttons() const;

    QPointer<FluxGraphWindow> m_graph;
    QPointer<XClassAlertWindow> m_x_alert;
    QPointer<RegionTrackerWindow> m_regions;
    QPointer<FlareHistoryWindow> m_history;
    QPointer<RadioMapWindow> m_radio_map;
    std::unique_ptr<WindowToggle> m_graph_toggle;
    std::unique_ptr<WindowToggle> m_regions_toggle;
    std::unique_ptr<WindowToggle> m_history_toggle;
    std::unique_ptr<WindowToggle> m_radio_map_toggle;
    // The clock the map places the Sun by, as the station line does.
    std::function<UtcTime()> m_utc;
    QPointer<QWidget> m_anchor;
    QList<const QWidget *> m_placed;
    double m_opacity = 1.0;
};

} // namespace vantrel
