/*
 * Builds the About box: a rich-text description with two feed links and, beneath it, an animated
 * GIF. The constructor sets the text, then load_animated_gif() either plays a local copy at once
 * or starts a background download that reports to downloaded(). Both routes end in play(), which
 * puts a QMovie on the GIF label. Failures along the way are written into that same label as text,
 * so the rest of the dialog stays usable. The buffer and the movie are children of the dialog, and
 * both closeEvent() and done() stop the animation.
 */
#include "ui/dialogs/aboutdialog.h"

#include "core/display/palette.h"
#include "core/settings/apppaths.h"
#include "feeds/fluxfeed.h"
#include "feeds/httpclient.h"
#include "feeds/regionfeed.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int ABOUT_MIN_WIDTH = 650;
constexpr int ABOUT_MIN_HEIGHT = 720;
// Asked for after the minimums; the minimum width wins, so it opens at 650 x 720.
constexpr int ABOUT_REQUESTED_WIDTH = 460;
constexpr int ABOUT_REQUESTED_HEIGHT = 720;

QString colour(const char *hex)
{
    return QLatin1StringView(hex);
}

QString link(const QString &url, const QString &text)
{
    // Both values go into one arg() call on purpose: chained calls would search the inserted
    // address for place markers and rewrite a "%20" in it. The text is inserted as HTML, so a
    // caller must escape it first if it holds markup characters.
    return u"<a href=\"%1\">%2</a>"_s.arg(url.toHtmlEscaped(), text);
}

QString cache_path(const QString &application_dir)
{
    // The same file name that load_animated_gif() asks resource_path() for.
    return QDir(application_dir).filePath(u"images/"_s + QLatin1StringView(AboutDialog::GIF_FILE_NAME));
}

// Everything in the file, or nothing when it is missing or unreadable.
QByteArray read_file(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Stores the bytes, creating the folder if needed. On failure it returns false and fills in error,
// which must not be null.
bool write_cache(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = u"cannot create the folder %1"_s.arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Written beside and renamed over, so a failed write never leaves half a file.
    QSaveFile file(path);
    // A short write counts as a failure too. Nothing appears under the final name until commit()
    // succeeds; when an earlier step fails, the QSaveFile is destroyed uncommitted and an existing
    // file keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

AboutSources AboutSources::from_settings(const Settings &settings, const QString &application_dir)
{
    // Filled by position, in the order the struct declares its members. All four are strings, so a
    // swapped pair would still compile.
    return {vantrel::flux_feed_url(settings), regions_url(settings), AboutDialog::gif_url(settings),
            application_dir};
}

QString AboutDialog::gif_url(const Settings &settings)
{
    return settings.host(Host::Maker) + QLatin1StringView(GIF_PATH);
}

QString about_style_sheet()
{
    using namespace palette;
    // Each rule is filled by its own arg() call before the pieces are joined, so the place markers
    // start again at %1 in every rule. The #title and #sub selectors match the object names the
    // constructor gives its labels.
    return u"QDialog { background-color: %1; color: %2; }\n"_s.arg(colour(WINDOW_BG), colour(TEXT)) +
           u"QLabel#title { color: %1; font-size: 16px; font-weight: bold; }\n"_s.arg(colour(ACCENT)) +
           u"QLabel#sub { color: %1; font-size: 12px; }\n"_s.arg(colour(MUTED)) +
           u"QTextBrowser { background: %1; color: %2; border: 1px solid %3; padding: 8px; }\n"_s.arg(
               colour(TABLE_BG), colour(TEXT), colour(BORDER)) +
           u"QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 8px 16px; }\n"_s.arg(
               colour(BUTTON_BG), colour(TEXT), colour(BORDER)) +
           u"QPushButton:hover { background: %1; }\n"_s.arg(colour(BUTTON_HOVER));
}

QString about_body_html(const QString &flux_feed_url, const QString &region_feed_url)
{
    static const char *const features[] = {
        "Live class, flux, rise rate and flare phase",
        "Radio line: NOAA's radio-blackout level (R1-R5) and the HF band the flare absorbs",
        "Radio Map of the HF absorbed on the sunlit side and, after a proton event, over the polar caps, "
        "with your station",
        "NOAA's three scales together: R from the X-rays, S from the proton flux, G from the Kp index, "
        "with SWPC's 3-day outlook and recent alerts",
        "Sound alerts for C, M, X, X5, X10 and X50 class flares",
        "Desktop notifications from a chosen class, and an always-on-top X-class alert window",
        "Fail-over to the secondary GOES satellite when the primary is blind or its feed fails",
        "Flux graph over 6 hours, 24 hours or 3 days, linear or logarithmic, with the "
        "0.05-0.4&nbsp;nm channel and SWPC's flares marked; under it the proton flux with the S1-S5 "
        "lines and the Kp as bars coloured by G level",
        "Flare history log (CSV) with filter and export, beside SWPC's flare list",
        "Active regions with their C/M/X flare probabilities",
        "Spoken announcements of a flare's class change, peak and end, from a chosen class",
        "A command of your own run on a flare's class change, peak and end, with the reading in "
        "VANTREL_ variables",
        "The readings and events on MQTT, with Home Assistant's discovery",
        "Adjustable window opacity and poll interval; sounds on or off",
        "Lives in the system tray, its icon marked with the class colour, or marked as out of date "
        "when no new reading comes",
    };
    // The features are inserted as HTML, as the &nbsp; in one of them shows, so a literal & or <
    // in a new entry must be written as an entity. They are read as Latin-1: a character outside
    // ASCII would come out garbled.
    QString items;
    for (const char *feature : features)
        items += u"<li>"_s + QLatin1StringView(feature) + u"</li>"_s;

    return u"<div style=\"font-family: Segoe UI, sans-serif; font-size: 13px; line-height: 1.45;\">"_s
           u"<p><b>What it does</b></p>"_s
           u"<p>Monitors live GOES X-ray flux from NOAA SWPC and classifies solar flares "_s
           u"(A / B / C / M / X / X5 / X10 / X50). Plays distinct alert sounds when the class steps up, "_s
           u"and tracks rise rate, peak, and decay phases.</p>"_s
           u"<p><b>Features</b></p>"_s +
           u"<ul>"_s + items + u"</ul>"_s + u"<p><b>Data sources</b></p><ul>"_s + u"<li>GOES X-rays: "_s +
           link(flux_feed_url, u"SWPC xrays-3-day.json"_s) + u"</li>"_s + u"<li>Solar regions: "_s +
           link(region_feed_url, u"SWPC solar_regions.json"_s) + u"</li>"_s +
           u"<li>Space weather: SWPC's proton flux, planetary K index, noaa-scales.json and alerts.json</li>"_s +
           u"<li>Coastlines: GSHHG 2.3.7 by Paul Wessel and Walter H. F. Smith (LGPL-3+)</li></ul>"_s +
           u"<p style=\"color:#6b7a8f; font-size:12px;\">Not an official NOAA product. For situational "_s
           u"awareness only - always confirm critical space-weather decisions with SWPC forecasts</p>"_s
           u"</div>"_s;
}

// canRead() judges by the start of the data, so the first frame is decoded as well; later frames
// are not checked. The buffer gets its data before it is opened, because setData() has no effect
// on an open one.
bool is_playable_gif(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, "gif");
    return reader.canRead() && !reader.read().isNull();
}

AboutDialog::AboutDialog(const AboutSources &sources, QWidget *parent)
    : QDialog(parent)
    , m_sources(sources)
{
    setWindowTitle(u"About - Vantrel"_s);
    // The minimum size also bounds the resize() that follows: 460 wide is raised to 650.
    setMinimumSize(ABOUT_MIN_WIDTH, ABOUT_MIN_HEIGHT);
    resize(ABOUT_REQUESTED_WIDTH, ABOUT_REQUESTED_HEIGHT);
    if (parent) {
        // Taken once: the dialog does not follow later opacity changes.
        setWindowIcon(parent->windowIcon());
        setWindowOpacity(parent->windowOpacity());
    }
    setStyleSheet(about_style_sheet());

    auto *title = new QLabel(u"GOES X-ray Flux - LIVE Vantrel"_s, this);
    title->setObjectName(u"title"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);

    auto *subtitle = new QLabel(
        u"Made by the Vantrel project \u00b7 version %1"_s.arg(QLatin1StringView(VANTREL_VERSION)), this);
    subtitle->setObjectName(u"sub"_s);
    subtitle->setAlignment(Qt::AlignCenter);

    m_body = new QTextBrowser(this);
    m_body->setObjectName(u"body"_s);
    m_body->setOpenExternalLinks(true);
    // The default link blue is unreadable on the dark background.
    m_body->document()->setDefaultStyleSheet(u"a { color: %1; }"_s.arg(colour(palette::ACCENT)));
    // Must come after the default style sheet, which only affects HTML set later.
    m_body->setHtml(about_body_html(m_sources.flux_feed_url, m_sources.region_feed_url));

    m_gif_label = new QLabel(this);
    m_gif_label->setObjectName(u"gif_label"_s);
    m_gif_label->setAlignment(Qt::AlignCenter);
    m_gif_label->setMinimumHeight(GIF_LABEL_MIN_HEIGHT);
    m_gif_label->setStyleSheet(u"background: transparent;"_s);

    m_download = new BackgroundFetch(this);
    // Needs both m_gif_label and m_download in place: a local copy is played before this returns,
    // and otherwise the download starts here.
    load_animated_gif();

    auto *close_btn = new QPushButton(u"Close"_s, this);
    // accept() ends in done(), which stops the animation.
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_gif_label);
    layout->addWidget(close_btn, 0, Qt::AlignHCenter);
}

void AboutDialog::load_animated_gif()
{
    const QString found =
        resource_path(QLatin1StringView(GIF_FILE_NAME), m_sources.application_dir, extraction_dir());
    // An empty result stands for a file that is absent, unreadable or of zero length; all three
    // lead to the download. A local copy with any content is played without the GIF check that
    // downloads go through.
    const QByteArray cached = read_file(found);
    if (!cached.isEmpty()) {
        play(cached);
        return;
    }
    HttpRequest request;
    request.url = m_sources.gif_url;
    request.timeout = GIF_DOWNLOAD_TIMEOUT;
    request.max_body_bytes = GIF_MAX_BYTES;
    // The first function fetches, with its own copy of the request because this method returns
    // before the fetch is over. Its HttpResponse is then passed to the second, which updates the
    // label.
    m_download->start<HttpResponse>([request](HttpCancel &cancel) { return http_get(request, &cancel); },
                                    [this](HttpResponse response) { downloaded(response); });
}

void AboutDialog::downloaded(const HttpResponse &response)
{
    if (!response.ok) {
        m_gif_label->setText(u"(could not load GIF)\n"_s + response.error);
        return;
    }
    // A body that is no GIF (a proxy's error page, an empty answer) is shown
    // as such but not cached: a bad cache file would block every later download.
    if (is_playable_gif(response.body)) {
        QString error;
        // A good GIF that cannot be stored is reported with the reason and not played.
        if (!write_cache(cache_path(m_sources.application_dir), response.body, &error)) {
            m_gif_label->setText(u"(could not load GIF)\n"_s + error);
            return;
        }
    }
    // Bytes that failed the GIF check arrive here as well: QMovie finds them invalid and play()
    // shows "(GIF unavailable)".
    play(response.body);
}

// Shows the bytes as a running animation on the label, or a message in its place. m_movie is set
// only once the movie has proved valid.
void AboutDialog::play(const QByteArray &bytes)
{
    try {
        // QMovie reads its frames from this device while it runs, so the buffer has to live as
        // long as the movie; a local one would be gone when this method returns.
        m_gif_buffer = new QBuffer(this);
        m_gif_buffer->setData(bytes);
        if (!m_gif_buffer->open(QIODevice::ReadOnly)) {
            m_gif_label->setText(u"(could not play GIF)\n"_s + m_gif_buffer->errorString());
            return;
        }
        auto *movie = new QMovie(m_gif_buffer, "gif", this);
        movie->setObjectName(u"gif_movie"_s);
        if (!movie->isValid()) {
            delete movie;
            m_gif_label->setText(u"(GIF unavailable)"_s);
            return;
        }
        m_gif_label->setFixedHeight(GIF_HEIGHT);
        m_gif_label->setMinimumWidth(GIF_MIN_WIDTH);
        // Scaled once, to the label's height and the frame's own proportions.
        movie->jumpToFrame(0);
        // There is no current image until the jump has decoded a frame. A 200 x 100 frame gives
        // 120 * 200 / 100 = 240 wide; a 50 x 100 frame gives 60, which is raised to the minimum of
        // 100. A null image has height 0 and takes the minimum, avoiding a division by zero.
        const QSize frame = movie->currentImage().size();
        const int width = frame.height() > 0
                              ? std::max(GIF_MIN_WIDTH, GIF_HEIGHT * frame.width() / frame.height())
                              : GIF_MIN_WIDTH;
        m_gif_label->resize(width, GIF_HEIGHT);
        m_movie = movie;
        m_gif_label->setMovie(m_movie);
        // Uses the size given by the resize() above. The movie keeps it even if the layout later
        // changes the label's width.
        m_movie->setScaledSize(m_gif_label->size());
        m_movie->start();
    } catch (const std::exception &failure) {
        m_gif_label->setText(u"(could not play GIF)\n"_s + QString::fromUtf8(failure.what()));
    }
}

void AboutDialog::stop_animation()
{
    // Null until a GIF has been played, for instance when the dialog closes during the download.
    if (m_movie)
        m_movie->stop();
}

// The base class may go on to call done(), which stops the movie a second time; that has no
// effect.
void AboutDialog::closeEvent(QCloseEvent *event)
{
    stop_animation();
    QDialog::closeEvent(event);
}

void AboutDialog::done(int result)
{
    // Close and Escape end the dialog without a close event.
    stop_animation();
    // Comes last because it hides the dialog and emits finished, on which listeners may let go of
    // the dialog.
    QDialog::done(result);
}

} // namespace vantrel
