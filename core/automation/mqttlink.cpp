/*
 * Runs a libmosquitto client on a private thread and feeds it from the caller's thread. Public
 * calls are posted to the worker's event queue with copies of their arguments, so they run there
 * one after another in the order made. On the worker's thread one timer drives the library's
 * network loop and a single-shot timer spaces out reconnects; the client and the connection flags
 * are touched only there. Status texts come back as a queued signal, and the link keeps the last
 * one.
 */
#include "core/automation/mqttlink.h"

#include "core/tuning.h"
#include "platform/platform.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <mosquitto.h>

#include <mutex>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The library must be initialised before its other calls; the once flag lets several workers be
// made without repeating it.
void init_library()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// With MOSQ_ERR_ERRNO the reason is in errno, so this has to be called straight after the failing
// call, before anything else overwrites it.
QString error_text(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromStdString(std::generic_category().message(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

// Lives on the link's thread and drives libmosquitto there, without the
// library's own thread: every call of it returns at once.
class MqttWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttWorker)

public:
    // Both timers are children of the worker, so moveToThread takes them along and they fire on
    // the link's thread.
    MqttWorker()
        : m_service(new QTimer(this))
        , m_retry(new QTimer(this))
    {
        init_library();
        m_service->setInterval(MQTT_SERVICE_INTERVAL);
        connect(m_service, &QTimer::timeout, this, &MqttWorker::service);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &MqttWorker::reconnect);
    }
    ~MqttWorker() override { close(true); }

    void set_choice(const MqttChoice &choice)
    {
        // The same choice again is no reason to drop a working connection. An unchanged choice
        // that is on but has no client goes through, so making the client is tried again.
        if (choice == m_choice && (m_client || !choice.on))
            return;
        // The goodbye needs the old prefix's availability topic, so the close comes before the
        // choice and messages are replaced.
        close(true);
        m_choice = choice;
        // The new object holds no state: after a change of choice there is nothing to publish
        // until the next reading or age arrives.
        m_messages = MqttMessages(choice.prefix);
        if (!choice.on || choice.host.trimmed().isEmpty()) {
            Q_EMIT told(u"Off"_s);
            return;
        }
        open();
    }

    void publish_reading(const std::optional<AutomationReading> &reading,
                         std::optional<std::chrono::seconds> age)
    {
        // The state is kept even while offline, for on_connected to send. take_changes must wait
        // for a connection, because it counts what it returns as sent.
        m_messages.update(reading, age);
        if (m_connected)
            send(m_messages.take_changes());
    }

    void publish_event(const AutomationEvent &event)
    {
        // An event that comes while there is no connection is dropped, not queued.
        if (m_connected)
            send({m_messages.event_message(event)});
    }

    // The quit: "offline" and a clean goodbye where the socket takes them.
    void shut_down() { close(true); }

Q_SIGNALS:
    void told(const QString &status);

private:
    QString where() const { return u"%1:%2"_s.arg(m_choice.host.trimmed()).arg(m_choice.port); }

    void open()
    {
        // One id per client made: a new one never takes over (and so never
        // sets off the last will of) an earlier one of this run.
        static int made = 0;
        const QByteArray id = "vantrel-" + QByteArray::number(qint64(platform::current_pid())) + '-' +
                              QByteArray::number(++made);
        // The worker is passed as the user data, which the callbacks below cast back to reach it.
        // Callbacks, login, TLS and the last will are all set before the connect starts, since the
        // will travels in the connect request.
        m_client = mosquitto_new(id.constData(), true, this);
        if (!m_client) {
            Q_EMIT told(u"Cannot make an MQTT client"_s);
            return;
        }
        mosquitto_connect_callback_set(m_client, [](mosquitto *, void *self, int rc) {
            static_cast<MqttWorker *>(self)->connected(rc);
        });
        mosquitto_disconnect_callback_set(
            m_client, [](mosquitto *, void *self, int rc) { static_cast<MqttWorker *>(self)->lost(rc); });
        if (!m_choice.user.isEmpty())
            mosquitto_username_pw_set(m_client, m_choice.user.toUtf8().constData(),
                                      m_choice.password.isEmpty() ? nullptr
                                                                  : m_choice.password.toUtf8().constData());
        if (m_choice.tls)
            mosquitto_tls_set(m_client, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr);
        const QByteArray will_topic = m_messages.availability_topic().toUtf8();
        const QByteArray offline = MqttMessages::offline();
        mosquitto_will_set(m_client, will_topic.constData(), int(offline.size()), offline.constData(), 1,
                           true);
        m_attempt = 0;
        m_service->start();
        // This only begins the connection: success counts once connected() gets the broker's
        // answer through the service timer's loop calls.
        const int rc = mosquitto_connect_async(m_client, m_choice.host.trimmed().toUtf8().constData(),
                                               m_choice.port, MQTT_KEEPALIVE_SEC);
        if (rc != MOSQ_ERR_SUCCESS)
            retry_later(error_text(rc));
    }

    // Safe to repeat: without a client it only stops the timers, so the destructor adds nothing
    // after shut_down.
    void close(bool say_goodbye)
    {
        m_service->stop();
        m_retry->stop();
        if (!m_client)
            return;
        // A clean disconnect makes the broker discard the last will, so "offline" is published
        // here first, retained like the will, and replaces the retained "online".
        if (say_goodbye && m_connected) {
            const QByteArray topic = m_messages.availability_topic().toUtf8();
            const QByteArray offline = MqttMessages::offline();
            mosquitto_publish(m_client, nullptr, topic.constData(), int(offline.size()), offline.constData(),
                              1, true);
            mosquitto_disconnect(m_client);
        }
        m_connected = false;
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }

    void service()
    {
        // While a retry is pending the loop rests; reconnect() runs once that timer has fired, and
        // the loop then resumes.
        if (!m_client || m_retry->isActive())
            return;
        // A timeout of 0 keeps the call from waiting for network traffic, so queued calls get
        // their turn between ticks.
        const int rc = mosquitto_loop(m_client, 0, 1);
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
            retry_later(error_text(rc));
    }

    // The attempt count grows with each failure and returns to 0 on a connection or a new client,
    // so failures in a row wait 1, 2, 4 s and so on up to the bound.
    void retry_later(const QString &why)
    {
        // The loss is reported twice, by the callback and by the loop's result: one wait.
        if (m_retry->isActive())
            return;
        m_connected = false;
        const std::chrono::seconds wait = mqtt_reconnect_delay(++m_attempt);
        Q_EMIT told(u"Cannot reach %1 (%2): trying again in %3 s"_s.arg(where(), why).arg(wait.count()));
        m_retry->start(wait);
    }

    void reconnect()
    {
        if (!m_client)
            return;
        const int rc = mosquitto_reconnect_async(m_client);
        if (rc != MOSQ_ERR_SUCCESS)
            retry_later(error_text(rc));
    }

    // Called inside mosquitto_loop, on this thread.
    void connected(int rc)
    {
        // A nonzero code is the broker refusing the connection, for example for a wrong password.
        // It is retried with the same growing wait.
        if (rc != 0) {
            retry_later(QString::fromUtf8(mosquitto_connack_string(rc)));
            return;
        }
        m_retry->stop();
        m_connected = true;
        m_attempt = 0;
        Q_EMIT told(u"Connected to %1"_s.arg(where()));
        // A new connection gets everything again, since the broker may have lost what it retained.
        send(m_messages.on_connected());
    }

    void lost(int rc)
    {
        // A refused connection has already started its wait, and code 0 is a disconnect asked for
        // by this side; neither is a loss.
        if (!m_connected || rc == 0)
            return;
        retry_later(u"connection lost"_s);
    }

    // Callers check m_connected first. Messages go out with QoS 1, and the library copies the
    // payload, so the byte arrays need not outlive the call.
    void send(const std::vector<MqttMessage> &messages)
    {
        for (const MqttMessage &message : messages) {
            const QByteArray topic = message.topic.toUtf8();
            mosquitto_publish(m_client, nullptr, topic.constData(), int(message.payload.size()),
                              message.payload.constData(), 1, message.retain);
        }
    }

    MqttChoice m_choice;
    MqttMessages m_messages{QString()};
    mosquitto *m_client = nullptr;
    // True from the broker's acceptance until a loss or close; it gates publishing and the
    // goodbye.
    bool m_connected = false;
    int m_attempt = 0;
    QTimer *m_service;
    QTimer *m_retry;
};

// The worker has no parent because an object with one cannot be moved to another thread.
MqttLink::MqttLink(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_worker(new MqttWorker)
{
    m_thread->setObjectName(u"mqtt"_s);
    m_worker->moveToThread(m_thread);
    connect(m_worker, &MqttWorker::told, this, &MqttLink::tell);
    m_thread->start();
}

// The shutdown queues behind earlier calls, so they are handled first. The worker is deleted on
// its own thread, where its timers must be stopped. The lambda holds the worker's pointer and not
// the link, which may be gone by the time it runs. A thread that outlasts the wait keeps its
// QThread object, as destroying a running one aborts the program.
MqttLink::~MqttLink()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] {
        worker->shut_down();
        delete worker;
        QThread::currentThread()->quit();
    });
    // Only a name lookup can hold the thread up; past the wait it is left
    // to end with the process rather than hold the quit.
    if (m_thread->wait(QDeadlineTimer(MQTT_EXIT_WAIT)))
        delete m_thread;
}

void MqttLink::set_choice(const MqttChoice &choice)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, choice] { worker->set_choice(choice); });
}

void MqttLink::publish_reading(const std::optional<AutomationReading> &reading,
                               std::optional<std::chrono::seconds> age)
{
    QMetaObject::invokeMethod(m_worker,
                              [worker = m_worker, reading, age] { worker->publish_reading(reading, age); });
}

void MqttLink::publish_event(const AutomationEvent &event)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, event] { worker->publish_event(event); });
}

void MqttLink::tell(const QString &status)
{
    m_status = status;
    Q_EMIT status_changed(status);
}

} // namespace vantrel

#include "mqttlink.moc"
