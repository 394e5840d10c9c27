#pragma once

#include "core/settings/settings.h"
#include "core/settings/usersettings.h"
#include "ui/alert/xclassalertwindow.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/history/historyfilter.h"
#include "ui/radiomap/radiomapwindow.h"
#include "ui/regions/regiontrackerwindow.h"
#include "ui/spaceweather/spaceweatherwindow.h"
#include "ui/windowing/windowtoggle.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace vantrel {

class FlareListSource;
class SpaceWeatherSource;

// The monitor window's other windows: the flux graph, the flare history, the
// region tracker, the Radio Map and the Space Weather window, each shown and hidden by a button of the
// monitor, and the X-class alert window. Created together by build(), once,
// hidden, as top-level windows without a parent; never recreated. Until then
// the buttons exist and a click builds them first; what follows the windows
// waits for them (when_built). Closing one only hides it and sets its button
// back to "Show". Each first shows beside the monitor unless it has a kept
// place. A new window is one row of the table in rows().
class SecondaryWindows final
{
    Q_DISABLE_COPY_MOVE(SecondaryWindows)

public:
    // The monitor's row of buttons a window's toggle sits in.
    enum class ButtonRow { Top, Bottom };

    SecondaryWindows(const Settings &settings, const QString &flare_log_path,
                     FeedClock feed_clock = FeedClock::system());
    // Deletes the windows that close_all did not.
    ~SecondaryWindows();

    // Makes every window of the table, hidden, then runs what waited for
    // them, in the order it was given. Later calls do nothing.
    void build();
    bool built() const { return m_built; }
    // Runs `step` once the windows exist: now when they do.
    void when_built(std::function<void()> step);

    // Null before build() and once the quit sequence has deleted them.
    FluxGraphWindow *graph() const { return find<FluxGraphWindow>(); }
    XClassAlertWindow *x_alert() const { return find<XClassAlertWindow>(); }
    RegionTrackerWindow *regions() const { return find<RegionTrackerWindow>(); }
    FlareHistoryWindow *history() const { return find<FlareHistoryWindow>(); }
    RadioMapWindow *radio_map() const { return find<RadioMapWindow>(); }
    SpaceWeatherWindow *space_weather() const { return find<SpaceWeatherWindow>(); }
    // The clock the map places the Sun by.
    const std::function<UtcTime()> &utc_clock() const { return m_utc; }

    // The toggle buttons of that row, made now as children of `parent`, in
    // the table's order: a click hides a visible window and shows a hidden one.
    QList<QPushButton *> create_buttons(QWidget *parent, ButtonRow row);

    // The graph or the map shown (built first when needed), brought back
    // from minimised, raised and activated.
    void bring_graph_forward();
    void bring_radio_map_forward();
    void bring_space_weather_forward();

    // A history row's "Jump to Graph": the graph brought forward with the
    // event marked on the shortest span that holds it (a row without a
    // readable time takes an earlier mark away); what the status line says.
    HistoryJumpStatus jump_to_graph(const QString &event_time, const QString &flare_class);

    // SWPC's flare list in History and the graph, fetched while one of them
    // shows it; from when the windows are built.
    void follow_flare_list(FlareListSource *source);
    // SWPC's scales and alerts in the Space Weather window, with what their
    // fetches failed with; the proton flux and Kp in the graph's second plot.
    // From when the windows are built, with what the source holds by then.
    void follow_space_weather(SpaceWeatherSource *source);

    // Each window with a place of its own put there by `restore` (true when
    // it had a kept place) as it is built; the others first show beside `monitor`.
    using RestorePlace = std::function<bool(QWidget *window, UserSetting setting)>;
    void restore_places(QWidget *monitor, const RestorePlace &restore);

    // The current opacity for the windows with a button; the X-class alert stays opaque.
    void set_opacity(double opacity);

    // The quit sequence: each closed as its title-bar button does (so the
    // buttons go back to "Show"), then deleted.
    void close_all();

private:
    struct Row;
    struct Entry
    {
        QPointer<QWidget> window;
        const Row *row;
        // Made with its button; null for a window without one.
        std::unique_ptr<WindowToggle> toggle;
    };
    // One row per window: what it is, its button, its kept place.
    static const std::vector<Row> &rows();

    template <typename Window> Window *find() const
    {
        for (const Entry &entry : m_entries)
            if (auto *window = qobject_cast<Window *>(entry.window.data()))
                return window;
        return nullptr;
    }
    Entry *entry_of(const QWidget *window);
    void bring_back(QWidget *window);
    // Run before a hidden window shows: its first place, if it has none.
    void place_before_first_show(QWidget *window);

    // What the windows are made with.
    Settings m_settings;
    QString m_flare_log_path;
    FeedClock m_feed_clock;
    // The clock the map places the Sun by, as the station line does.
    std::function<UtcTime()> m_utc;
    // One per row of the table from the start; the windows come with build().
    std::vector<Entry> m_entries;
    bool m_built = false;
    std::vector<std::function<void()>> m_after_build;
    QPointer<QWidget> m_anchor;
    QList<const QWidget *> m_placed;
    double m_opacity = 1.0;
};

} // namespace vantrel
