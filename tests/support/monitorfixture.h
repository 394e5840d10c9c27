#pragma once

#include "app/flareapp.h"
#include "feedanswer.h"
#include "loopbackserver.h"
#include "polling.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What the monitor-window tests share: HOME in a temporary folder, a loopback
// X-ray feed whose answer the test switches, and a fresh data folder per test.
// Only app/ tests include it: it needs the widget library.
class MonitorFixture final
{
public:
    // For initTestCase: nothing of the run may land in the real home folder,
    // and, as in the program, only the quit sequence ends the event loop.
    bool start()
    {
        if (!m_home.isValid())
            return false;
        qputenv("HOME", m_home.path().toLocal8Bit());
        qunsetenv("VANTREL_EXTRACT_DIR");
        // No desktop's notification service: a test that wants one starts a bus of its own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", (QStringLiteral("unix:path=") + m_home.filePath(QStringLiteral("no-bus"))).toLocal8Bit());
        QApplication::setQuitOnLastWindowClosed(false);
        m_server.http().Get(vantrel::FLUX_FEED_PATH, [this](const httplib::Request &, httplib::Response &res) {
            feed.answer(res);
        });
        return m_server.start();
    }
    // For init: an empty data folder and a feed that fails until told otherwise.
    bool new_data_folder()
    {
        m_data = std::make_unique<QTemporaryDir>();
        feed.set(503, {});
        return m_data->isValid();
    }
    // For cleanup.
    void drop_data_folder() { m_data.reset(); }

    // A monitor window polling the loopback feed, its first poll (started by
    // the constructor) answered; `session_bus_addresses` as the start found them.
    // `clock` and `kept` replace the system clocks and a run without kept
    // choices; `player` (when given) hears the class-change sounds.
    std::unique_ptr<vantrel::FlareApp> make_window(const QStringList &session_bus_addresses = {},
                                                   std::optional<vantrel::FeedClock> clock = {},
                                                   std::shared_ptr<vantrel::UserSettings> kept = {},
                                                   vantrel::SoundPlayer *player = nullptr) const
    {
        vantrel::Settings settings;
        settings.set_host(vantrel::Host::SwpcData, m_server.base_url());
        auto window = std::make_unique<vantrel::FlareApp>(
            vantrel::AppContext{.paths = vantrel::DataPaths::in_folder(m_data->path()),
                                .settings = settings,
                                .user_settings = std::move(kept),
                                .feed_clock = clock.value_or(vantrel::FeedClock::system()),
                                .session_bus_addresses = session_bus_addresses,
                                .sound_player = player});
        wait_for_poll(*window);
        return window;
    }
    QString data_file(const QString &name) const { return m_data->filePath(name); }

    FeedAnswer feed;

private:
    QTemporaryDir m_home;
    LoopbackServer m_server;
    std::unique_ptr<QTemporaryDir> m_data;
};
