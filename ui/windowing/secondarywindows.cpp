#include "ui/windowing/secondarywindows.h"

#include "core/text/timetag.h"
#include "ui/windowing/bringforward.h"
#include "ui/windowing/closeonescape.h"
#include "ui/history/flarelistpanel.h"
#include "ui/history/flarelistsource.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vantrel {

SecondaryWindows::SecondaryWindows(const Settings &settings, const QString &flare_log_path, Buttons buttons,
                                   FeedClock feed_clock)
    : m_utc(feed_clock.utc)
{
    m_graph = new FluxGraphWindow(nullptr, [this] { m_graph_toggle->on_closed(); });
    m_graph->hide();
    m_graph_toggle = std::make_unique<WindowToggle>(
        m_graph, buttons.graph,
        WindowToggle::Options{u"Show Flux &Graph"_s, u"Hide Flux &Graph"_s,
                              [this] { place_before_first_show(m_graph); }, false});

    m_x_alert = new XClassAlertWindow;
    m_x_alert->hide();

    m_regions = new RegionTrackerWindow(
        settings, [this] { m_regions_toggle->on_closed(); }, desktop_url_opener(), std::move(feed_clock));
    m_regions->hide();
    // Its show handling refreshes the table.
    m_regions_toggle = std::make_unique<WindowToggle>(
        m_regions, buttons.regions,
        WindowToggle::Options{u"Show &Regions"_s, u"Hide &Regions"_s, [this] { place_before_first_show(m_regions); },
                              false});

    m_history = new FlareHistoryWindow(flare_log_path, nullptr, [this] { m_history_toggle->on_closed(); });
    m_history->hide();
    // Refreshed before it shows, and once more by its show handling.
    const auto prepare_history = [this] {
        place_before_first_show(m_history);
        m_history->setWindowOpacity(m_opacity);
        m_history->refresh();
    };
    m_history_toggle = std::make_unique<WindowToggle>(
        m_history, buttons.history,
        WindowToggle::Options{u"Show &History"_s, u"Hide &History"_s, prepare_history, true});

    m_radio_map = new RadioMapWindow(nullptr, [this] { m_radio_map_toggle->on_closed(); }, m_utc);
    m_radio_map->hide();
    m_radio_map_toggle = std::make_unique<WindowToggle>(
        m_radio_map, buttons.radio_map,
        WindowToggle::Options{u"Radio &Map"_s, u"Radio &Map"_s, [this] { place_before_first_show(m_radio_map); },
                              false});

    // Esc hides each of the four as its title-bar button does.
    for (QWidget *window : shown_by_buttons())
        close_on_escape(window);
    // Named as the monitor window calls them; its tests find each by name.
    m_graph->setObjectName(u"graph_window"_s);
    m_x_alert->setObjectName(u"x_alert_window"_s);
    m_regions->setObjectName(u"regions_window"_s);
    m_history->setObjectName(u"history_window"_s);
    m_radio_map->setObjectName(u"radio_map_window"_s);
}

SecondaryWindows::~SecondaryWindows()
{
    delete m_graph;
    delete m_x_alert;
    delete m_regions;
    delete m_history;
    delete m_radio_map;
}

HistoryJumpStatus SecondaryWindows::jump_to_graph(const QString &event_time, const QString &flare_class)
{
    if (!m_graph)
        return {};
    bring_graph_forward();
    if (const std::optional<UtcTime> time = parse_time_tag(QStringView(event_time)))
        m_graph->mark_event(*time, flare_class);
    else
        m_graph->clear_mark();
    return history_jump_status(event_time, m_graph->span_hours());
}

void SecondaryWindows::follow_flare_list(FlareListSource *source)
{
    QObject::connect(source, &FlareListSource::fetch_failed, m_history->flare_list_panel(),
                     &FlareListPanel::show_fetch_failure);
    QObject::connect(source, &FlareListSource::list_changed, m_history, &FlareHistoryWindow::set_flare_list);
    QObject::connect(source, &FlareListSource::list_changed, m_graph, &FluxGraphWindow::set_flare_list);
    QObject::connect(m_graph, &FluxGraphWindow::view_changed, source, &FlareListSource::reconsider);
    source->watch(m_history);
    source->watch(m_graph, [graph = m_graph] { return graph && graph->shows_flare_marks(); });
}

void SecondaryWindows::bring_back(WindowToggle *toggle, QWidget *window)
{
    if (!window)
        return;
    if (!toggle->window_shown())
        toggle->toggle(); // shows it, normal, and sets its button to "Hide …"
    bring_forward(window);
}

void SecondaryWindows::place_before_first_show(QWidget *window)
{
    if (!window || m_placed.contains(window))
        return;
    m_placed.push_back(window);
    place_first_beside(window, m_anchor);
}

QList<QWidget *> SecondaryWindows::shown_by_buttons() const
{
    QList<QWidget *> windows;
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph, m_regions, m_history, m_radio_map})
        if (window)
            windows << window;
    return windows;
}

void SecondaryWindows::set_opacity(double opacity)
{
    m_opacity = opacity;
    for (QWidget *window : shown_by_buttons())
        window->setWindowOpacity(opacity);
    if (m_x_alert)
        m_x_alert->setWindowOpacity(1.0);
}

void SecondaryWindows::close_all()
{
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph, m_x_alert, m_regions, m_history, m_radio_map}) {
        if (!window)
            continue;
        window->close();
        window->deleteLater();
    }
}

} // namespace vantrel
