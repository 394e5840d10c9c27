/*
 * Reads the user's choices from the settings file, hands them to the windows and writes each
 * change back. A null m_file is a normal state, so every access to it is guarded, with a default
 * or a member standing in. Opacity, interval, sounds, station and command are read once into
 * members; the other choices are read from the file when asked for. The graph and history windows
 * are first set to the kept choice and then connected, and from there their signals drive the
 * writing. Window places are collected by restore_place and written together by keep_places.
 */
#include "ui/monitor/keptchoices.h"

#include "core/text/numbertext.h"
#include "core/tuning.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/windowing/keptgeometry.h"

#include <utility>

namespace vantrel {

namespace {

// The table lists these choices in the order of the enums' values.
static_assert(int(GraphScale::Linear) == 0 && int(GraphScale::Logarithmic) == 1);
// Choice indexes are cast straight to and from these enums. If an enum were reordered, a stored
// index would read back as another choice, so the build stops instead.
static_assert(int(HistoryEvents::AllRows) == 0 && int(HistoryEvents::FlareEvents) == 1);
static_assert(int(AutomationLevel::c1) == 0 && int(AutomationLevel::m1) == 1 && int(AutomationLevel::m5) == 2 &&
              int(AutomationLevel::x1) == 3);
static_assert(int(NotifyFrom::off) == 0 && int(NotifyFrom::c) == 1 && int(NotifyFrom::m) == 2 &&
              int(NotifyFrom::x) == 3);

// The command's ticks, by event kind; both outage kinds share one.
constexpr std::pair<AutomationEventKind, UserSetting> COMMAND_TICKS[] = {
    {AutomationEventKind::class_change, UserSetting::CommandOnClassChange},
    {AutomationEventKind::peak, UserSetting::CommandOnPeak},
    {AutomationEventKind::flare_end, UserSetting::CommandOnFlareEnd},
    {AutomationEventKind::outage_begun, UserSetting::CommandOnOutage},
    {AutomationEventKind::outage_ended, UserSetting::CommandOnOutage},
};

} // namespace

// Members are initialised in the order the class declares them. m_file has to stay ahead of the
// others, as their initialisers read it, m_command's through read_command_choice.
KeptChoices::KeptChoices(std::shared_ptr<UserSettings> file, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_opacity(m_file ? m_file->decimal(UserSetting::Opacity) : DEFAULT_OPACITY)
    , m_update_interval_sec(m_file ? m_file->whole(UserSetting::PollInterval) : DEFAULT_POLL_INTERVAL_SEC)
    , m_sounds_on(!m_file || m_file->flag(UserSetting::Sounds))
    , m_station_text(m_file ? m_file->text_value(UserSetting::Station) : QString())
    , m_command(read_command_choice())
{
}

std::optional<Station> KeptChoices::station() const
{
    // The text is parsed anew on each call, so m_station_text is the one thing to keep up to date.
    return m_station_text.isEmpty() ? std::nullopt : parse_station(m_station_text).station;
}

CommandChoice KeptChoices::read_command_choice() const
{
    // Without a file, the table's defaults.
    const auto flag = [this](UserSetting setting) {
        // A default counts as on only when its text is exactly "true".
        return m_file ? m_file->flag(setting)
                      : QLatin1StringView(user_setting_spec(setting).default_text) == QLatin1StringView("true");
    };
    CommandChoice choice;
    // Without a file, program, arguments and level keep the values a new CommandChoice starts
    // with; only the ticks come from the table's defaults.
    if (m_file) {
        choice.program = m_file->text_value(UserSetting::CommandProgram);
        choice.arguments = m_file->text_value(UserSetting::CommandArguments);
        choice.level = AutomationLevel(m_file->choice_index(UserSetting::CommandFromClass));
    }
    // The kind's enum value is the index into choice.on. Both outage kinds read CommandOnOutage,
    // so they start out equal.
    for (const auto &[kind, setting] : COMMAND_TICKS)
        choice.on[std::size_t(kind)] = flag(setting);
    return choice;
}

void KeptChoices::keep_command_choice(const CommandChoice &choice)
{
    const auto fits = [](const QString &text) {
        return valid_user_setting_text(user_setting_spec(UserSetting::CommandArguments), text).has_value();
    };
    // Both texts are checked before anything is stored, so a refused one leaves the whole earlier
    // choice standing, in the member and in the file.
    if (!fits(choice.program.trimmed()) || !fits(choice.arguments))
        return;
    m_command = choice;
    m_command.program = choice.program.trimmed();
    if (!m_file)
        return;
    m_file->set_text(UserSetting::CommandProgram, m_command.program);
    m_file->set_text(UserSetting::CommandArguments, m_command.arguments);
    // The two outage rows write the same setting. The value for outage_ended comes last and is the
    // one the next run reads for both.
    for (const auto &[kind, setting] : COMMAND_TICKS)
        m_file->set_flag(setting, m_command.runs_on(kind));
    m_file->set_choice_index(UserSetting::CommandFromClass, int(m_command.level));
}

MqttChoice KeptChoices::mqtt_choice() const
{
    // Before the first keep_mqtt_choice of a run without a file, m_mqtt is empty and a default
    // MqttChoice is returned.
    if (!m_file)
        return m_mqtt.value_or(MqttChoice{});
    MqttChoice choice;
    choice.on = m_file->flag(UserSetting::MqttOn);
    choice.host = m_file->text_value(UserSetting::MqttHost);
    choice.port = m_file->whole(UserSetting::MqttPort);
    choice.tls = m_file->flag(UserSetting::MqttTls);
    choice.user = m_file->text_value(UserSetting::MqttUser);
    choice.password = m_file->text_value(UserSetting::MqttPassword);
    // The prefix passes through mqtt_prefix here as well as on writing, so callers get that
    // function's form whatever text the file holds.
    choice.prefix = mqtt_prefix(m_file->text_value(UserSetting::MqttPrefix));
    return choice;
}

void KeptChoices::keep_mqtt_choice(const MqttChoice &choice)
{
    if (!m_file) {
        m_mqtt = choice;
        return;
    }
    m_file->set_flag(UserSetting::MqttOn, choice.on);
    m_file->set_text(UserSetting::MqttHost, choice.host.trimmed());
    m_file->set_whole(UserSetting::MqttPort, choice.port);
    m_file->set_flag(UserSetting::MqttTls, choice.tls);
    m_file->set_text(UserSetting::MqttUser, choice.user);
    m_file->set_text(UserSetting::MqttPassword, choice.password);
    m_file->set_text(UserSetting::MqttPrefix, mqtt_prefix(choice.prefix));
}

SpeechChoice KeptChoices::speech_choice() const
{
    // With a file m_speech is not consulted; the file's values are the ones returned.
    if (!m_file)
        return m_speech;
    return {m_file->flag(UserSetting::SpeechOn), AutomationLevel(m_file->choice_index(UserSetting::SpeechFromClass))};
}

void KeptChoices::keep_speech_choice(const SpeechChoice &choice)
{
    m_speech = choice;
    if (!m_file)
        return;
    m_file->set_flag(UserSetting::SpeechOn, choice.on);
    m_file->set_choice_index(UserSetting::SpeechFromClass, int(choice.level));
}

bool KeptChoices::always_on_top() const
{
    return m_file && m_file->flag(UserSetting::AlwaysOnTop);
}

NotifyFrom KeptChoices::notify_from() const
{
    // Without a file this stays at the default for the whole run, as keep_notify_from has no
    // member to store into.
    return m_file ? NotifyFrom(m_file->choice_index(UserSetting::NotifyFromClass)) : DEFAULT_NOTIFY_FROM;
}

void KeptChoices::restore_graph_view(FluxGraphWindow *graph)
{
    if (!m_file || !graph)
        return;
    m_graph = graph;
    GraphView view;
    view.scale = GraphScale(m_file->choice_index(UserSetting::GraphScale));
    // The span is kept as a choice's text, not as an index; a text that doesn't parse as a number
    // becomes 0 hours.
    view.span_hours = int(parse_number(m_file->choice(UserSetting::GraphSpan)).value_or(0));
    view.short_band = m_file->flag(UserSetting::GraphShortChannel);
    view.flare_marks = m_file->flag(UserSetting::GraphSwpcFlares);
    graph->set_view(view);
    // Connected after set_view, so that restoring the view can't trigger a write of what was just
    // read.
    connect(graph, &FluxGraphWindow::view_chosen, this, &KeptChoices::keep_graph_view);
}

void KeptChoices::restore_history_events(FlareHistoryWindow *history)
{
    if (!m_file || !history)
        return;
    history->set_events_filter(HistoryEvents(m_file->choice_index(UserSetting::HistoryEvents)));
    // With `this` as the context object, the connection ends when either side is destroyed, and
    // the lambda can't run on a dead KeptChoices.
    connect(history, &FlareHistoryWindow::events_chosen, this, [this](HistoryEvents events) {
        if (m_file)
            m_file->set_choice_index(UserSetting::HistoryEvents, int(events));
    });
}

void KeptChoices::keep_graph_view()
{
    // m_graph is a QPointer and turns null when the graph window is destroyed.
    if (!m_file || !m_graph)
        return;
    const GraphView &view = m_graph->view();
    m_file->set_choice_index(UserSetting::GraphScale, int(view.scale));
    // Written without decimals, as the text that restore_graph_view parses back into hours.
    m_file->set_choice(UserSetting::GraphSpan, fixed_text(view.span_hours, 0));
    m_file->set_flag(UserSetting::GraphShortChannel, view.short_band);
    m_file->set_flag(UserSetting::GraphSwpcFlares, view.flare_marks);
}

bool KeptChoices::restore_place(QWidget *window, UserSetting setting)
{
    // The window is listed even when no place could be restored, so keep_places also covers one
    // that has no kept place yet.
    m_places.push_back({window, setting});
    return m_file && restore_geometry(window, *m_file, setting);
}

void KeptChoices::keep_places()
{
    if (!m_file)
        return;
    for (const Place &place : m_places)
        keep_geometry(place.window, *m_file, place.setting);
}

void KeptChoices::keep_settings(double opacity, int interval_sec)
{
    // set_opacity changes the member alone; this is where a previewed opacity becomes the kept
    // one.
    m_opacity = opacity;
    m_update_interval_sec = interval_sec;
    if (!m_file)
        return;
    m_file->set_decimal(UserSetting::Opacity, opacity);
    m_file->set_whole(UserSetting::PollInterval, interval_sec);
}

void KeptChoices::keep_always_on_top(bool on)
{
    if (m_file)
        m_file->set_flag(UserSetting::AlwaysOnTop, on);
}

void KeptChoices::keep_notify_from(NotifyFrom from)
{
    if (m_file)
        m_file->set_choice_index(UserSetting::NotifyFromClass, int(from));
}

void KeptChoices::keep_sounds_on(bool on)
{
    m_sounds_on = on;
    if (m_file)
        m_file->set_flag(UserSetting::Sounds, on);
}

void KeptChoices::keep_station_text(const QString &text)
{
    // Trimmed first, so a text of blanks counts as empty and clears the station. Any other text
    // has to parse before the member or the file is touched.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !parse_station(trimmed).station)
        return;
    m_station_text = trimmed;
    if (m_file)
        m_file->set_text(UserSetting::Station, trimmed);
}

} // namespace vantrel
