#pragma once

#include "core/automation/announcement.h"
#include "core/automation/eventcommand.h"
#include "core/automation/mqttmessages.h"
#include "core/notify/flarenotifier.h"
#include "core/radio/station.h"
#include "core/settings/usersettings.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace vantrel {

class FlareHistoryWindow;
class FluxGraphWindow;

// The choices the user makes that outlive the run: what this run chose so far
// (it starts from the earlier runs'), each written to the settings file as it
// changes, the windows' places when the run ends. The one class of the
// windows that reads or writes the settings table. Without a file (the tests'
// windows) it starts from the defaults and keeps nothing.
class KeptChoices final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeptChoices)

public:
    KeptChoices(std::shared_ptr<UserSettings> file, QObject *parent);

    // The windows' opacity and the poll interval as they are now.
    double opacity() const { return m_opacity; }
    int update_interval_sec() const { return m_update_interval_sec; }
    // The opacity shown now, a preview included; only keep_settings writes it.
    void set_opacity(double opacity) { m_opacity = opacity; }
    bool always_on_top() const;
    // From which class letter flares reach the desktop, as last chosen.
    NotifyFrom notify_from() const;
    // Whether alert sounds play (on unless the user turned them off).
    bool sounds_on() const { return m_sounds_on; }
    // The user's station as typed ("JO62qm", "52.52, 13.40"); empty for none.
    QString station_text() const { return m_station_text; }
    std::optional<Station> station() const;
    // The user's command on events; none until a program is given.
    const CommandChoice &command_choice() const { return m_command; }
    // The MQTT broker and how to reach it; off until the user turns it on.
    MqttChoice mqtt_choice() const;
    // Spoken announcements: off until turned on, from M1 unless chosen otherwise.
    SpeechChoice speech_choice() const;

    // The graph's view as last chosen; from now on kept each time the user
    // chooses another in the graph's menu.
    void restore_graph_view(FluxGraphWindow *graph);
    // History's event filter as last chosen; kept each time the user chooses.
    void restore_history_events(FlareHistoryWindow *history);
    // Each window where it was at the end of the last run; keep_places
    // keeps where they are now. True when a kept place was restored.
    bool restore_place(QWidget *window, UserSetting setting);
    void keep_places();

    // The Settings dialog's opacity and interval, already within their ranges.
    void keep_settings(double opacity, int interval_sec);
    void keep_always_on_top(bool on);
    void keep_notify_from(NotifyFrom from);
    void keep_sounds_on(bool on);
    // Empty for none; a text the station parser refuses changes nothing.
    void keep_station_text(const QString &text);
    // A program or arguments text the table refuses changes nothing.
    void keep_command_choice(const CommandChoice &choice);
    // Without a settings file it lasts for the run.
    void keep_mqtt_choice(const MqttChoice &choice);
    // Without a settings file it lasts for the run.
    void keep_speech_choice(const SpeechChoice &choice);

private:
    void keep_graph_view();
    CommandChoice read_command_choice() const;

    struct Place
    {
        QPointer<QWidget> window;
        UserSetting setting;
    };

    std::shared_ptr<UserSettings> m_file;
    double m_opacity;
    int m_update_interval_sec;
    bool m_sounds_on;
    QString m_station_text;
    CommandChoice m_command;
    std::optional<MqttChoice> m_mqtt; // this run's, without a file
    SpeechChoice m_speech;            // this run's, without a file
    QPointer<FluxGraphWindow> m_graph;
    std::vector<Place> m_places;
};

} // namespace vantrel
