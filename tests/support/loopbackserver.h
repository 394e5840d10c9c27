#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

// A real HTTP server on 127.0.0.1 and a free port, running in its own thread
// for the life of the object. Tests add their routes before start().
class LoopbackServer final
{
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    httplib::Server &http() { return *m_server; }

    // Binds and starts serving; returns false when no port could be had.
    bool start();
    void stop();

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    QString base_url() const;

    // Serves a fixed body with a status at `path`.
    void serve(const std::string &path, int status, const QByteArray &body,
               const std::string &content_type = "application/json");

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Reads a whole file; aborts the test run loudly when it is missing.
QByteArray read_fixture(const QString &path);
// The path of a file in the source tree: the real-data fixtures are in
// tests/data and resources/replays.
QString source_file(const QString &relative_path);
