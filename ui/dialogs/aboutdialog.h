#pragma once

#include "core/settings/settings.h"
#include "feeds/backgroundfetch.h"

#include <QDialog>
#include <QString>

#include <chrono>

class QBuffer;
class QCloseEvent;
class QLabel;
class QMovie;
class QTextBrowser;

namespace vantrel {

// Where the About box's links point and where its animation is found.
struct AboutSources
{
    QString flux_feed_url;   // the same address the flux feed polls
    QString region_feed_url; // the same address the region feed polls
    QString gif_url;         // the animation on the maker's web server
    // The application folder: the animation is looked up there and a
    // downloaded copy is kept in its images/ folder.
    QString application_dir;

    static AboutSources from_settings(const Settings &settings, const QString &application_dir);
};

// What the system does, its features and data sources, with the animated globe.
class AboutDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)

public:
    static constexpr char GIF_FILE_NAME[] = "animated_globe_pulse_muted.gif";
    static constexpr char GIF_PATH[] = "/images/animated_globe_pulse_muted.gif";
    static constexpr std::chrono::seconds GIF_DOWNLOAD_TIMEOUT{20};
    // Cap on the download: the animation is about 140 KB.
    static constexpr qsizetype GIF_MAX_BYTES = qsizetype(4) * 1024 * 1024;
    static constexpr int GIF_HEIGHT = 120;
    static constexpr int GIF_MIN_WIDTH = 100;
    static constexpr int GIF_LABEL_MIN_HEIGHT = 100;

    // GIF_URL on the configured maker host.
    static QString gif_url(const Settings &settings);

    // Shows the text at once and the animation from the copy next to the
    // program; without one, downloads it off the GUI thread and shows it
    // when it arrives. Closing the dialog abandons the download.
    explicit AboutDialog(const AboutSources &sources, QWidget *parent = nullptr);

    bool download_in_flight() const { return m_download->is_running(); }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load_animated_gif();
    // A finished download: cached when it is a GIF, then played, or its failure shown.
    void downloaded(const HttpResponse &response);
    void play(const QByteArray &bytes);
    void stop_animation();

    AboutSources m_sources;
    BackgroundFetch *m_download = nullptr;
    QBuffer *m_gif_buffer = nullptr;
    // Named "body", "gif_label" and "gif_movie".
    QTextBrowser *m_body = nullptr;
    QLabel *m_gif_label = nullptr;
    QMovie *m_movie = nullptr;
};

// The rich-text body, with the two feed links.
QString about_body_html(const QString &flux_feed_url, const QString &region_feed_url);
QString about_style_sheet();
// True when the bytes hold a GIF that can be decoded.
bool is_playable_gif(const QByteArray &bytes);

} // namespace vantrel
