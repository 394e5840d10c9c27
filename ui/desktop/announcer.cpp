/*
 * Turns flare events into spoken sentences without blocking the thread that reports them.
 * Announcer filters events by switch, mute and level, then posts the sentence to SpeechWorker,
 * which lives on a second thread and creates the engine at the first sentence. The outcome comes
 * back through the told signal to tell(), which keeps the latest status. Work reaches the worker
 * only as queued calls, so sentences, stops and the final deletion run in the order they were
 * posted.
 */
#include "ui/desktop/announcer.h"

#include "core/automation/announcement.h"
#include "core/tuning.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTextToSpeech>
#include <QThread>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// speech-dispatcher listens on a socket in the user's runtime folder, or
// where SPEECHD_ADDRESS says.
bool dispatcher_runs()
{
    if (qEnvironmentVariableIsSet("SPEECHD_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + u"/speech-dispatcher/speechd.sock"_s);
}

QString why_not(QTextToSpeech::ErrorReason reason)
{
    switch (reason) {
    case QTextToSpeech::ErrorReason::Playback:
        return u"no audio output"_s;
    case QTextToSpeech::ErrorReason::Initialization:
    case QTextToSpeech::ErrorReason::Configuration:
        return u"the engine did not start"_s;
    case QTextToSpeech::ErrorReason::Input:
        return u"the engine refused the sentence"_s;
    case QTextToSpeech::ErrorReason::NoError:
        break;
    }
    return u"the engine failed"_s;
}

} // namespace

QString speech_engine_name()
{
    const QStringList engines = QTextToSpeech::availableEngines();
    // An installed plug-in does not mean that a dispatcher is running, so speechd needs both;
    // otherwise flite gets its turn.
    if (engines.contains(u"speechd"_s) && dispatcher_runs())
        return u"speechd"_s;
    if (engines.contains(u"flite"_s))
        return u"flite"_s;
    return {};
}

// Owns the engine, on the announcer's thread. An engine that failed is
// dropped, so that the next sentence tries a new one (the audio server may
// have come back).
class SpeechWorker final : public QObject
{
    Q_OBJECT

public:
    explicit SpeechWorker(std::optional<QString> engine)
        : m_name(std::move(engine))
    {
    }

    void say(const QString &sentence)
    {
        if (!ensure_engine())
            return;
        m_engine->say(sentence);
        // say() can change the state at once and reach failed() through the stateChanged handler,
        // which clears m_engine; hence the second null check.
        if (m_engine && m_engine->state() == QTextToSpeech::Error)
            failed();
    }

    void stop()
    {
        if (m_engine)
            m_engine->stop();
    }

Q_SIGNALS:
    void told(const QString &status);

private:
    bool ensure_engine()
    {
        if (m_engine)
            return true;
        // Unset means not chosen yet, while an empty name means none was found. Either way the
        // choice is made once and kept for the worker's life.
        if (!m_name)
            m_name = speech_engine_name();
        if (m_name->isEmpty() || !QTextToSpeech::availableEngines().contains(*m_name)) {
            Q_EMIT told(u"No speech engine: Qt's speech-dispatcher or flite plug-in is not installed"_s);
            return false;
        }
        // Created here rather than in the constructor, which runs on the announcer's thread before
        // the worker is moved.
        m_engine = new QTextToSpeech(*m_name, this);
        // An error during construction comes before the connection below, so it has to be read
        // from the state.
        if (m_engine->state() == QTextToSpeech::Error) {
            failed();
            return false;
        }
        speak_english();
        connect(m_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking)
                Q_EMIT told(u"Speaking through %1"_s.arg(*m_name));
            else if (state == QTextToSpeech::Ready)
                Q_EMIT told(u"Spoken through %1"_s.arg(*m_name));
            else if (state == QTextToSpeech::Error)
                failed();
        });
        return true;
    }

    // The sentences are English: an English voice, where the engine has one,
    // rather than the desktop's language reading English words.
    void speak_english()
    {
        for (const QLocale &locale : m_engine->availableLocales()) {
            if (locale.language() == QLocale::English) {
                m_engine->setLocale(locale);
                return;
            }
        }
    }

    void failed()
    {
        if (!m_engine)
            return;
        Q_EMIT told(u"Cannot speak through %1: %2"_s.arg(*m_name, why_not(m_engine->errorReason())));
        // This may be running inside the engine's own signal, so the engine is deleted later, and
        // disconnected first so that its last state changes no longer arrive here.
        m_engine->disconnect(this);
        m_engine->deleteLater();
        m_engine = nullptr;
    }

    std::optional<QString> m_name;
    QTextToSpeech *m_engine = nullptr;
};

Announcer::Announcer(QObject *parent, std::optional<QString> engine)
    : QObject(parent)
    , m_thread(new QThread)
    , m_worker(new SpeechWorker(std::move(engine)))
{
    m_thread->setObjectName(u"speech"_s);
    m_worker->moveToThread(m_thread);
    // The two objects live on different threads, so this connection is queued: tell() runs on the
    // announcer's thread and m_status needs no lock.
    connect(m_worker, &SpeechWorker::told, this, &Announcer::tell);
    m_thread->start();
}

Announcer::~Announcer()
{
    // The worker is deleted on its own thread, along with the engine it parents, and only then
    // does the event loop quit.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] {
        delete worker;
        QThread::currentThread()->quit();
    });
    // An engine stuck in starting (a dispatcher that does not answer) is
    // left to end with the process rather than hold the quit.
    if (m_thread->wait(QDeadlineTimer(SPEECH_EXIT_WAIT)))
        delete m_thread;
}

void Announcer::set_muted(bool muted)
{
    m_muted = muted;
    if (muted)
        QMetaObject::invokeMethod(m_worker, &SpeechWorker::stop);
}

void Announcer::announce(const AutomationEvent &event)
{
    if (!m_on || m_muted || !reaches_level(event, m_level))
        return;
    const QString sentence = announcement_text(event);
    if (!sentence.isEmpty())
        speak(sentence);
}

void Announcer::try_speaking()
{
    if (m_muted) {
        tell(u"Sounds are off: nothing is spoken"_s);
        return;
    }
    AutomationEvent sample;
    sample.kind = AutomationEventKind::peak;
    sample.flare_class = u"X2.3"_s;
    sample.radio_level = 3;
    speak(announcement_text(sample));
}

void Announcer::speak(const QString &sentence)
{
    // Captures the worker and not the announcer, so a sentence still queued during destruction
    // touches no member of it.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, sentence] { worker->say(sentence); });
    Q_EMIT spoken(sentence);
}

void Announcer::tell(const QString &status)
{
    // A repeated status is dropped: a missing engine met by three sentences in a row is signalled
    // once.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT status_changed(status);
}

} // namespace vantrel

#include "announcer.moc"
