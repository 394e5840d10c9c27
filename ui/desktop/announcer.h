#pragma once

#include "core/automation/automationevent.h"

#include <QObject>
#include <QString>

#include <optional>

class QThread;

// Speaks a flare's class change, peak and end (core/automation/announcement.h)
// through Qt's text to speech. The engine lives on a thread of its own:
// choosing it, starting it and speaking never wait on this one, and the
// quit waits for it only briefly. Off until the user turns it on; the mute
// of the sounds silences it too. Without an engine, or with one that cannot
// speak, it says so in one status line and stays quiet.

namespace vantrel {

class SpeechWorker;

class Announcer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Announcer)

public:
    // `engine`: Qt's name of the engine to use; by default chosen on first
    // use (speech_engine_name()).
    explicit Announcer(QObject *parent = nullptr, std::optional<QString> engine = std::nullopt);
    ~Announcer() override;

    void set_on(bool on) { m_on = on; }
    void set_level(AutomationLevel level) { m_level = level; }
    // Muting stops a sentence being spoken.
    void set_muted(bool muted);

    // Spoken when on, not muted and from the level up; none waits.
    void announce(const AutomationEvent &event);
    // Settings' "Try": the sentence of an X2.3 peak, on or off, whatever the level.
    void try_speaking();

    // "Speaking through flite", "No speech engine: ..."; empty before the first sentence.
    const QString &status() const { return m_status; }

Q_SIGNALS:
    // Handed to the engine's thread.
    void spoken(const QString &sentence);
    void status_changed(const QString &status);

private:
    void speak(const QString &sentence);
    void tell(const QString &status);

    bool m_on = false;
    bool m_muted = false;
    AutomationLevel m_level = DEFAULT_AUTOMATION_LEVEL;
    QThread *m_thread;
    SpeechWorker *m_worker;
    QString m_status;
};

// The engine to use: "speechd" where speech-dispatcher runs and Qt has its
// plug-in, else "flite" where Qt has that plug-in; empty for none.
QString speech_engine_name();

} // namespace vantrel
