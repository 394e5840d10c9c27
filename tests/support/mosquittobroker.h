#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <mutex>
#include <utility>

struct mosquitto;

// Debian's mosquitto broker on a loopback port of its own, started by the
// test: anonymous, nothing kept on disk, so a restart forgets every
// retained message.
class MosquittoBroker final
{
public:
    MosquittoBroker() = default;
    ~MosquittoBroker();
    Q_DISABLE_COPY_MOVE(MosquittoBroker)

    // False when the broker (package mosquitto) is missing or does not listen.
    bool start();
    void stop();
    // Stops and starts it again on the same port.
    bool restart();
    // SIGSTOP: it keeps its sockets but answers nothing; SIGCONT lets it go on.
    void freeze();
    void thaw();

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    bool launch();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// A subscriber to `filter` with libmosquitto's own thread, recording every
// message it gets, retained ones included.
class MqttSubscriber final
{
public:
    explicit MqttSubscriber(int port, const QByteArray &filter = "#");
    ~MqttSubscriber();
    Q_DISABLE_COPY_MOVE(MqttSubscriber)

    bool subscribed() const;
    // Topic and payload, in the order they came.
    QList<std::pair<QString, QByteArray>> messages() const;
    // The latest payload on `topic`; empty when none came.
    QByteArray last(const QString &topic) const;
    QList<QByteArray> payloads(const QString &topic) const;

private:
    static void on_message(mosquitto *, void *self, const struct mosquitto_message *message);

    mosquitto *m_client = nullptr;
    mutable std::mutex m_lock;
    bool m_subscribed = false;
    QByteArray m_filter;
    QList<std::pair<QString, QByteArray>> m_messages;
};
