/*
 * Runs a real MQTT broker as a child process, and a client that records what it publishes. start()
 * picks a port, writes the config and launches; restart() reuses both, so clients can reconnect to
 * the same address. The subscriber's callbacks run on libmosquitto's thread while the test thread
 * reads the results, so m_lock guards m_subscribed and m_messages.
 */
#include "mosquittobroker.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <mosquitto.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Port 0 lets the system choose; the probe gives the port up on return, so the broker can bind it.
// 0 means failure.
int free_loopback_port()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool listens(int port)
{
    // The process runs before its listener is up, so connecting is retried: refusals come at once,
    // so 100 tries with 50 ms pauses last about 5 s.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

MosquittoBroker::~MosquittoBroker()
{
    // A stopped process acts on SIGTERM only once continued; without the thaw, stop() would wait
    // its full 5 s and then kill.
    thaw();
    stop();
}

bool MosquittoBroker::start()
{
    m_port = free_loopback_port();
    if (!m_dir.isValid() || m_port == 0)
        return false;
    QFile config(m_dir.filePath(u"mosquitto.conf"_s));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(u"listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n"_s.arg(m_port).toUtf8());
    config.close();
    return launch();
}

bool MosquittoBroker::launch()
{
    const QString program = QStandardPaths::findExecutable(u"mosquitto"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
    if (program.isEmpty())
        return false;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {u"-c"_s, m_dir.filePath(u"mosquitto.conf"_s)});
    return m_process.waitForStarted() && listens(m_port);
}

void MosquittoBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool MosquittoBroker::restart()
{
    stop();
    return launch();
}

void MosquittoBroker::freeze()
{
    // pid() is 0 when no broker runs, and kill() with 0 would signal the test's own process group.
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGSTOP);
}

void MosquittoBroker::thaw()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGCONT);
}

MqttSubscriber::MqttSubscriber(int port, const QByteArray &filter)
    : m_filter(filter)
{
    mosquitto_lib_init();
    m_client = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(m_client, &MqttSubscriber::on_message);
    // Subscribing on connect also renews the subscription after a reconnect: the client asks for a
    // clean session, so the broker keeps none for it.
    mosquitto_connect_callback_set(m_client, [](mosquitto *client, void *self, int rc) {
        auto *subscriber = static_cast<MqttSubscriber *>(self);
        if (rc == 0)
            mosquitto_subscribe(client, nullptr, subscriber->m_filter.constData(), 1);
    });
    mosquitto_subscribe_callback_set(m_client, [](mosquitto *, void *self, int, int, const int *) {
        auto *subscriber = static_cast<MqttSubscriber *>(self);
        const std::lock_guard lock(subscriber->m_lock);
        subscriber->m_subscribed = true;
    });
    mosquitto_connect(m_client, "127.0.0.1", port, 30);
    mosquitto_loop_start(m_client);
}

MqttSubscriber::~MqttSubscriber()
{
    // The disconnect lets the network loop end, and the unforced stop then joins its thread, so no
    // callback runs on a destroyed object.
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
}

void MqttSubscriber::on_message(mosquitto *, void *self, const struct mosquitto_message *message)
{
    auto *subscriber = static_cast<MqttSubscriber *>(self);
    const std::lock_guard lock(subscriber->m_lock);
    subscriber->m_messages.append(
        {QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char *>(message->payload), message->payloadlen)});
}

bool MqttSubscriber::subscribed() const
{
    const std::lock_guard lock(m_lock);
    return m_subscribed;
}

QList<std::pair<QString, QByteArray>> MqttSubscriber::messages() const
{
    const std::lock_guard lock(m_lock);
    return m_messages;
}

QByteArray MqttSubscriber::last(const QString &topic) const
{
    const QList<QByteArray> all = payloads(topic);
    return all.isEmpty() ? QByteArray() : all.last();
}

QList<QByteArray> MqttSubscriber::payloads(const QString &topic) const
{
    QList<QByteArray> found;
    // messages() returns a copy taken under the lock; holding m_lock here as well would deadlock,
    // since the mutex is not recursive.
    for (const auto &[name, payload] : messages())
        if (name == topic)
            found.append(payload);
    return found;
}
