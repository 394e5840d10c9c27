#include "ui/secondarywindows.h"

#include "ui/closeonescape.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vantrel {

SecondaryWindows::SecondaryWindows(const Settings &settings, const QString &flare_log_path, Buttons buttons,
                                   FeedClock feed_clock)
{
    m_graph = new FluxGraphWindow(nullptr, [this] { m_graph_toggle->on_closed(); });
    m_graph->hide();
    m_graph_toggle = std::make_unique<WindowToggle>(
        m_graph, buttons.graph,
        WindowToggle::Options{u"Show Flux &Graph"_s, u"Hide Flux &Graph"_s, {}, false});

    m_x_alert = new XClassAlertWindow;
    m_x_alert->hide();

    m_regions = new RegionTrackerWindow(
        settings, [this] { m_regions_toggle->on_closed(); }, desktop_url_opener(), std::move(feed_clock));
    m_regions->hide();
    // Its show handling refreshes the table.
    m_regions_toggle = std::make_unique<WindowToggle>(
        m_regions, buttons.regions, WindowToggle::Options{u"Show &Regions"_s, u"Hide &Regions"_s, {}, false});

    m_history = new FlareHistoryWindow(flare_log_path, nullptr, [this] { m_history_toggle->on_closed(); });
    m_history->hide();
    // Refreshed before it shows, and once more by its show handling.
    const auto prepare_history = [this] {
        m_history->setWindowOpacity(m_opacity);
        m_history->refresh();
    };
    m_history_toggle = std::make_unique<WindowToggle>(
        m_history, buttons.history,
        WindowToggle::Options{u"Show &History"_s, u"Hide &History"_s, prepare_history, true});

    // Esc hides each of the three as its title-bar button does.
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph, m_regions, m_history})
        close_on_escape(window);
    // Named as the monitor window calls them; its tests find each by name.
    m_graph->setObjectName(u"graph_window"_s);
    m_x_alert->setObjectName(u"x_alert_window"_s);
    m_regions->setObjectName(u"regions_window"_s);
    m_history->setObjectName(u"history_window"_s);
}

SecondaryWindows::~SecondaryWindows()
{
    delete m_graph;
    delete m_x_alert;
    delete m_regions;
    delete m_history;
}

void SecondaryWindows::bring_graph_forward()
{
    if (!m_graph)
        return;
    if (!m_graph->isVisible()) {
        toggle_graph(); // shows it and sets its button to "Hide Flux Graph"
    } else {
        m_graph->raise();
        m_graph->activateWindow();
    }
}

void SecondaryWindows::set_opacity(double opacity)
{
    m_opacity = opacity;
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph, m_regions, m_history})
        if (window)
            window->setWindowOpacity(opacity);
    if (m_x_alert)
        m_x_alert->setWindowOpacity(1.0);
}

void SecondaryWindows::close_all()
{
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph, m_x_alert, m_regions, m_history}) {
        if (!window)
            continue;
        window->close();
        window->deleteLater();
    }
}

} // namespace vantrel
