/*
 * Makes the monitor's secondary windows from one table of rows and keeps an entry for each, with
 * its window and, where the row names a button, its toggle. The windows are made together by
 * build(), which a button's first click or one of the bring-forward calls sets off. Work that
 * needs the windows, such as connecting the feeds or restoring places, goes through when_built: it
 * waits in m_after_build until then, or runs at once if they exist. The waiting steps run in the
 * order given, and before the click that built the windows shows one, so a restored place is known
 * in time.
 */
#include "ui/windowing/secondarywindows.h"

#include "core/text/timetag.h"
#include "feeds/spaceweathersource.h"
#include "ui/history/flarelistpanel.h"
#include "ui/history/flarelistsource.h"
#include "ui/windowing/bringforward.h"
#include "ui/windowing/closeonescape.h"

#include <QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// What the windows are made with.
struct Makings
{
    // References only, so a Makings is good for the length of one build() call.
    const Settings &settings;
    const QString &flare_log_path;
    const FeedClock &feed_clock;
    const std::function<UtcTime()> &utc;
};

} // namespace

// The fixed description of one window, read by build() and create_buttons(). Fields with defaults
// may be left out: the alert window gives just create and object_name, and so has no button, no
// Esc shortcut, no kept place and full opacity.
struct SecondaryWindows::Row
{
    // Makes the window; `on_closed` is what its title-bar close calls.
    QWidget *(*create)(const Makings &makings, std::function<void()> on_closed);
    // As the monitor window calls it; its tests find it by this name.
    const char *object_name;
    // The monitor's button; null for a window the program alone shows.
    const char *button_name = nullptr;
    // Picks the create_buttons() call that makes the button.
    ButtonRow button_row = ButtonRow::Top;
    // The button's texts (with their Alt mnemonics) while the window is
    // hidden and while it shows; one text for both makes a checkable button,
    // pressed while the window shows.
    QString show_text = {};
    QString hide_text = {};
    // Where the window was at the end of the last run.
    std::optional<UserSetting> place = {};
    // Also give the shown window the keyboard focus.
    bool activate = false;
};

// The create functions are plain function pointers, so their lambdas can capture nothing; what
// they need comes in through Makings.
const std::vector<SecondaryWindows::Row> &SecondaryWindows::rows()
{
    // Static, because the entries keep pointers to these rows. The order here is also the order of
    // the buttons: graph, regions, history in the top row, then radio map, space weather in the
    // bottom one.
    static const std::vector<Row> table{
        {.create = [](const Makings &, std::function<void()> on_closed) -> QWidget * {
             return new FluxGraphWindow(nullptr, std::move(on_closed));
         },
         .object_name = "graph_window",
         .button_name = "toggle_graph_btn",
         .show_text = u"Show Flux &Graph"_s,
         .hide_text = u"Hide Flux &Graph"_s,
         .place = UserSetting::GraphGeometry},
        {.create = [](const Makings &, std::function<void()>) -> QWidget * { return new XClassAlertWindow; },
         .object_name = "x_alert_window"},
        // Its show handling refreshes the table.
        {.create = [](const Makings &makings, std::function<void()> on_closed) -> QWidget * {
             return new RegionTrackerWindow(makings.settings, std::move(on_closed), desktop_url_opener(),
                                            makings.feed_clock);
         },
         .object_name = "regions_window",
         .button_name = "toggle_regions_btn",
         .show_text = u"Show &Regions"_s,
         .hide_text = u"Hide &Regions"_s,
         .place = UserSetting::RegionsGeometry},
        // Its show handling reads the log.
        {.create = [](const Makings &makings, std::function<void()> on_closed) -> QWidget * {
             return new FlareHistoryWindow(makings.flare_log_path, nullptr, std::move(on_closed));
         },
         .object_name = "history_window",
         .button_name = "toggle_history_btn",
         .show_text = u"Show &History"_s,
         .hide_text = u"Hide &History"_s,
         .place = UserSetting::HistoryGeometry,
         .activate = true},
        {.create = [](const Makings &makings, std::function<void()> on_closed) -> QWidget * {
             return new RadioMapWindow(nullptr, std::move(on_closed), makings.utc);
         },
         .object_name = "radio_map_window",
         .button_name = "radio_map_btn",
         .button_row = ButtonRow::Bottom,
         .show_text = u"Show Radio &Map"_s,
         .hide_text = u"Hide Radio &Map"_s,
         .place = UserSetting::RadioMapGeometry},
        {.create = [](const Makings &, std::function<void()> on_closed) -> QWidget * {
             return new SpaceWeatherWindow(nullptr, std::move(on_closed));
         },
         .object_name = "space_weather_window",
         .button_name = "space_weather_btn",
         .button_row = ButtonRow::Bottom,
         .show_text = u"Show Space &Weather"_s,
         .hide_text = u"Hide Space &Weather"_s,
         .place = UserSetting::SpaceWeatherGeometry},
    };
    return table;
}

// m_utc is copied from the member, as the parameter has been moved from by then; this needs
// m_feed_clock declared before m_utc.
SecondaryWindows::SecondaryWindows(const Settings &settings, const QString &flare_log_path,
                                   FeedClock feed_clock)
    : m_settings(settings)
    , m_flare_log_path(flare_log_path)
    , m_feed_clock(std::move(feed_clock))
    , m_utc(m_feed_clock.utc)
{
    // All entries are made here. Later code must not add or remove any, since create_buttons()
    // hands out references to them that a reallocation would leave dangling.
    m_entries.reserve(rows().size());
    for (const Row &row : rows())
        m_entries.push_back({nullptr, &row, nullptr});
}

// The windows belong to this object. Entries whose window was never built are null, which delete
// accepts.
SecondaryWindows::~SecondaryWindows()
{
    for (const Entry &entry : m_entries)
        delete entry.window;
}

void SecondaryWindows::build()
{
    if (m_built)
        return;
    // Set before any window is made, so that a nested build() returns at once and a when_built()
    // called from a waiting step runs directly instead of joining a list already taken.
    m_built = true;
    const Makings makings{m_settings, m_flare_log_path, m_feed_clock, m_utc};
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        Entry &entry = m_entries[index];
        const Row &row = *entry.row;
        QWidget *window = row.create(makings, [this, index] {
            // Looks the toggle up when the window closes, not now: the buttons may be made after
            // the windows, and a row without a button has no toggle.
            if (WindowToggle *toggle = m_entries[index].toggle.get())
                toggle->on_closed();
        });
        window->hide();
        window->setObjectName(QLatin1StringView(row.object_name));
        window->setWindowOpacity(row.button_name ? m_opacity : 1.0);
        // Esc hides a window with a button as its title-bar button does.
        if (row.button_name)
            close_on_escape(window);
        entry.window = window;
        // A toggle made before the windows was given a null window and gets the real one here; one
        // made later receives it in create_buttons().
        if (entry.toggle)
            entry.toggle->attach(window);
    }
    // Takes the list out of the member first, so each step runs once and what it captured is freed
    // afterwards.
    for (const std::function<void()> &step : std::exchange(m_after_build, {}))
        step();
}

void SecondaryWindows::when_built(std::function<void()> step)
{
    if (m_built)
        step();
    else
        m_after_build.push_back(std::move(step));
}

// Makes the buttons of one row and gives them in table order. May be called before build(), while
// the entries' windows are still null.
QList<QPushButton *> SecondaryWindows::create_buttons(QWidget *parent, ButtonRow button_row)
{
    QList<QPushButton *> buttons;
    for (Entry &entry : m_entries) {
        const Row &row = *entry.row;
        if (!row.button_name || row.button_row != button_row)
            continue;
        auto *button = new QPushButton(row.show_text, parent);
        button->setObjectName(QLatin1StringView(row.button_name));
        // Reads entry.window at the moment of showing, as the window may not exist when the button
        // is made.
        const auto before_show = [this, &entry] {
            QWidget *window = entry.window;
            place_before_first_show(window);
            window->setWindowOpacity(m_opacity);
        };
        entry.toggle = std::make_unique<WindowToggle>(
            entry.window, button,
            WindowToggle::Options{row.show_text, row.hide_text, before_show, row.activate});
        // The first click makes the windows it shows.
        QObject::connect(button, &QPushButton::clicked, entry.toggle.get(),
                         [this, toggle = entry.toggle.get()] {
                             // Must come before the toggle: it attaches the window and runs the
                             // waiting steps, restored places among them.
                             build();
                             toggle->toggle();
                         });
        buttons << button;
    }
    return buttons;
}

void SecondaryWindows::bring_graph_forward()
{
    // bring_back() ignores a null window, so the windows have to be made first.
    build();
    bring_back(graph());
}

void SecondaryWindows::bring_radio_map_forward()
{
    build();
    bring_back(radio_map());
}

void SecondaryWindows::bring_space_weather_forward()
{
    build();
    bring_back(space_weather());
}

// Does not build the windows: without a graph it gives a default status and does nothing else.
HistoryJumpStatus SecondaryWindows::jump_to_graph(const QString &event_time, const QString &flare_class)
{
    FluxGraphWindow *graph = this->graph();
    if (!graph)
        return {};
    bring_back(graph);
    // A time that does not parse takes away any earlier mark, so that the graph does not go on
    // pointing at another event.
    if (const std::optional<UtcTime> time = parse_time_tag(QStringView(event_time)))
        graph->mark_event(*time, FlareClass::parse(flare_class));
    else
        graph->clear_mark();
    return history_jump_status(event_time, graph->span_hours());
}

void SecondaryWindows::follow_flare_list(FlareListSource *source)
{
    // The source may be gone by the time the windows are made, so the step holds a QPointer and
    // checks it.
    when_built([this, source = QPointer(source)] {
        FlareHistoryWindow *history = this->history();
        FluxGraphWindow *graph = this->graph();
        if (!source || !history || !graph)
            return;
        QObject::connect(source, &FlareListSource::fetch_failed, history->flare_list_panel(),
                         &FlareListPanel::show_fetch_failure);
        QObject::connect(source, &FlareListSource::list_changed, history,
                         &FlareHistoryWindow::set_flare_list);
        QObject::connect(source, &FlareListSource::list_changed, graph, &FluxGraphWindow::set_flare_list);
        // A change of view can change whether the flare marks show, which is the condition of the
        // graph's watch below; the history window is watched without one.
        QObject::connect(graph, &FluxGraphWindow::view_changed, source, &FlareListSource::reconsider);
        source->watch(history);
        source->watch(graph, [graph = QPointer(graph)] { return graph && graph->shows_flare_marks(); });
    });
}

void SecondaryWindows::follow_space_weather(SpaceWeatherSource *source)
{
    when_built([this, source = QPointer(source)] {
        using Feed = SpaceWeatherSource::Feed;
        SpaceWeatherWindow *window = space_weather();
        if (!source || !window)
            return;
        // Changes signalled before the windows were made had no receiver here, so the current
        // values are set once by hand.
        window->set_scales(source->scales());
        window->set_alerts(source->alerts());
        QObject::connect(source, &SpaceWeatherSource::changed, window,
                         [window, source = source.data()](Feed feed) {
                             // The other feeds are not for this window; protons and both Kp feeds
                             // go to the graph below.
                             if (feed == Feed::Scales)
                                 window->set_scales(source->scales());
                             else if (feed == Feed::Alerts)
                                 window->set_alerts(source->alerts());
                         });
        QObject::connect(
            source, &SpaceWeatherSource::fetch_failed, window,
            [window](Feed feed, const QString &text) { window->show_fetch_failure(int(feed), text); });
        QObject::connect(source, &SpaceWeatherSource::recovered, window,
                         [window](Feed feed) { window->show_fetch_failure(int(feed), {}); });
        FluxGraphWindow *graph_window = graph();
        // Hands over all three series together, whichever of them changed. Raw pointers are
        // enough: Qt drops the connection below when the source or the graph is destroyed.
        const auto plot_space_weather = [graph_window, source = source.data()] {
            graph_window->set_space_weather(source->protons().get(), source->kp().get(),
                                            source->kp_minute().get());
        };
        plot_space_weather();
        QObject::connect(source, &SpaceWeatherSource::changed, graph_window, [plot_space_weather](Feed feed) {
            if (feed == Feed::Protons || feed == Feed::Kp || feed == Feed::KpMinute)
                plot_space_weather();
        });
    });
}

void SecondaryWindows::restore_places(QWidget *monitor, const RestorePlace &restore)
{
    // Kept for place_before_first_show(), which sets windows beside it.
    m_anchor = monitor;
    when_built([this, restore] {
        // A window whose restore fails is not counted as placed, so its first show still sets it
        // beside the monitor.
        for (const Entry &entry : m_entries)
            if (entry.window && entry.row->place && restore(entry.window, *entry.row->place))
                m_placed.push_back(entry.window);
    });
}

SecondaryWindows::Entry *SecondaryWindows::entry_of(const QWidget *window)
{
    // The null check matters: before build() the entries' windows are null, and a null argument
    // would match the first of them.
    for (Entry &entry : m_entries)
        if (window && entry.window == window)
            return &entry;
    return nullptr;
}

void SecondaryWindows::bring_back(QWidget *window)
{
    Entry *entry = entry_of(window);
    if (!entry || !entry->toggle)
        return;
    // toggle() would hide a window that already shows, so it is called for a hidden one only;
    // bring_forward() then raises and focuses it in both cases.
    if (!entry->toggle->window_shown())
        entry->toggle->toggle(); // shows it, normal, and sets its button to "Hide …"
    bring_forward(window);
}

void SecondaryWindows::place_before_first_show(QWidget *window)
{
    // Acts once per window: a restored place is kept, and so is wherever the user has moved the
    // window since its first show.
    if (!window || m_placed.contains(window))
        return;
    m_placed.push_back(window);
    // Clear of the others that show, where the screen has room.
    QList<const QWidget *> others;
    // Hidden windows are passed too; place_first_beside() leaves them out itself.
    for (const Entry &entry : m_entries)
        if (entry.window && entry.window != window)
            others << entry.window;
    place_first_beside(window, m_anchor, others);
}

void SecondaryWindows::set_opacity(double opacity)
{
    // Remembered for windows not made yet and for each later show from a button.
    m_opacity = opacity;
    for (const Entry &entry : m_entries)
        if (entry.window)
            entry.window->setWindowOpacity(entry.row->button_name ? opacity : 1.0);
}

void SecondaryWindows::close_all()
{
    for (const Entry &entry : m_entries) {
        if (!entry.window)
            continue;
        // Closing comes first, so that the window's own close handling runs while it exists; the
        // deletion is left to the event loop.
        entry.window->close();
        entry.window->deleteLater();
    }
}

} // namespace vantrel
