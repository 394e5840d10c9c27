/*
 * Opens real About dialogs on temporary application folders and checks their text, their animation
 * and the cache file behind it. Each test prepares the cache, names a local server as the
 * animation's source, and builds the dialog, which starts a download by itself if it needs one.
 * Most then wait until download_in_flight() is false, since the label, the movie and the file are
 * settled only by then. The label's text tells the outcomes apart, the server's request count
 * shows whether the network was used, and the cache file shows what was kept.
 */
#include "ui/dialogs/aboutdialog.h"

#include "tests/support/loopbackserver.h"
#include "tools/feedsim/silentserver.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest/QTest>

#include <atomic>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The animation the project ships.
QByteArray shipped_gif()
{
    return read_fixture(source_file(u"resources/images/animated_globe_pulse_muted.gif"_s));
}

// A maker server that counts what it is asked for.
class MakerServer
{
public:
    MakerServer(int status, const QByteArray &body)
    {
        // The handler outlives this constructor call, so it takes its own copy of the bytes and
        // not a reference to the argument.
        const std::string content = body.toStdString();
        server.http().Get(AboutDialog::GIF_PATH,
                          [this, status, content](const httplib::Request &, httplib::Response &res) {
                              // Counted before the answer is filled in, so once a dialog has its
                              // answer the request is already in the count.
                              ++requests;
                              res.status = status;
                              res.set_content(content, "image/gif");
                          });
        QVERIFY(server.start());
    }
    QString base_url() const { return server.base_url(); }

    LoopbackServer server;
    // Atomic because the server's handler adds to it on another thread while the test reads it.
    std::atomic<int> requests{0};
};

// A port nothing listens on.
QString closed_port_url()
{
    // Starting the server finds a free port and stopping it gives the port up again, so connecting
    // there is refused at once instead of running into a timeout.
    LoopbackServer server;
    if (!server.start())
        qFatal("no free port");
    const QString url = server.base_url();
    server.stop();
    return url;
}

AboutSources sources_for(const QString &application_dir, const QString &maker_url)
{
    // The two feed addresses are only shown as links. The third must end in the path MakerServer
    // answers, or the download would get a 404.
    return {u"https://data.test/json/goes/primary/xrays-3-day.json"_s,
            u"https://data.test/json/solar_regions.json"_s,
            maker_url + QLatin1StringView(AboutDialog::GIF_PATH), application_dir};
}

// Where the dialog looks for the animation, seen from the application folder: tests write here to
// fill the cache and look here for what a download left.
QString cache_file(const QTemporaryDir &dir)
{
    return dir.filePath(u"images/"_s + QLatin1StringView(AboutDialog::GIF_FILE_NAME));
}

void write_file(const QString &path, const QByteArray &bytes)
{
    // A new temporary folder has no images folder yet.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so tests that need the file to be
    // absent ask QFile::exists instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog's parts, by the names it gives them.
QLabel *gif_label(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(u"gif_label"_s);
}
QTextBrowser *body(const AboutDialog &dialog)
{
    return dialog.findChild<QTextBrowser *>(u"body"_s);
}
QMovie *movie(const AboutDialog &dialog)
{
    // Null when the dialog has no animation, which is how the failure tests check that nothing
    // plays.
    return dialog.findChild<QMovie *>(u"gif_movie"_s);
}

void verify_playing(const AboutDialog &dialog)
{
    // Comes first because the checks below use the pointer.
    QVERIFY(movie(dialog));
    // A running movie is not enough: it must also be the one the label shows.
    QCOMPARE(gif_label(dialog)->movie(), movie(dialog));
    QCOMPARE(movie(dialog)->state(), QMovie::Running);
    QCOMPARE(gif_label(dialog)->height(), AboutDialog::GIF_HEIGHT);
    QCOMPARE(movie(dialog)->scaledSize(), QSize(120, 120));
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void opens_at_its_minimum_size_with_the_parents_opacity();
    void body_links_to_the_feeds_it_polls();
    void shipped_animation_is_a_small_looping_gif();
    void valid_cache_plays_without_network();
    void empty_cache_is_downloaded_and_rewritten();
    void non_gif_cache_is_unavailable_without_download();
    void no_cache_and_no_server_says_why();
    void download_error_status_is_shown();
    void downloaded_non_gif_is_not_cached_data();
    void downloaded_non_gif_is_not_cached();
    void text_shows_at_once_and_closing_abandons_the_download();
    void unwritable_images_folder_shows_nothing_data();
    void unwritable_images_folder_shows_nothing();
    void every_way_out_stops_the_animation_data();
    void every_way_out_stops_the_animation();
};

void TestAboutDialog::opens_at_its_minimum_size_with_the_parents_opacity()
{
    QTemporaryDir dir;
    // With a usable cache the dialog needs no download, so the server address may be a dead one.
    write_file(cache_file(dir), shipped_gif());
    QWidget parent;
    parent.setWindowOpacity(0.6);
    // Any picture will do, as the check below asks only that the dialog has an icon; the animation
    // is already at hand.
    parent.setWindowIcon(QIcon(cache_file(dir)));

    AboutDialog dialog(sources_for(dir.path(), closed_port_url()), &parent);
    QTRY_VERIFY(!dialog.download_in_flight());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.size(), QSize(650, 720));
    QCOMPARE(dialog.windowTitle(), u"About - Vantrel"_s);
    // The window system may keep opacity in steps of 1/255, about 0.004, so an exact match is too
    // strict. The parent's later change to 0.9 is 0.3 away and would still be noticed.
    QVERIFY(qAbs(dialog.windowOpacity() - 0.6) <= 1.0 / 255);
    QVERIFY(!dialog.windowIcon().isNull());

    // Later changes of the parent's opacity are not followed.
    parent.setWindowOpacity(0.9);
    QVERIFY(qAbs(dialog.windowOpacity() - 0.6) <= 1.0 / 255);
}

void TestAboutDialog::body_links_to_the_feeds_it_polls()
{
    // The text is built directly, without a dialog, to check the escaping: the plain ampersand in
    // the first address, the quote and angle brackets in the second. Changing either link's
    // wording breaks these checks.
    const QString html = about_body_html(u"https://a.test/x?a=1&b=2"_s, u"https://b.test/r\"><script>"_s);
    QVERIFY(html.contains(u"<a href=\"https://a.test/x?a=1&amp;b=2\">SWPC xrays-3-day.json</a>"_s));
    // An address from the environment cannot break out of its attribute.
    QVERIFY(
        html.contains(u"<a href=\"https://b.test/r&quot;&gt;&lt;script&gt;\">SWPC solar_regions.json</a>"_s));

    QTemporaryDir dir;
    write_file(cache_file(dir), shipped_gif());
    AboutDialog dialog(sources_for(dir.path(), closed_port_url()));
    QTRY_VERIFY(!dialog.download_in_flight());
    // Taken from the shown document, so the markup is gone and sentences can be compared as a
    // reader sees them.
    const QString text = body(dialog)->toPlainText();
    QVERIFY(text.contains(u"Monitors live GOES X-ray flux from NOAA SWPC and classifies solar flares "
                          u"(A / B / C / M / X / X5 / X10 / X50). Plays distinct alert sounds when the "
                          u"class steps up, and tracks rise rate, peak, and decay phases."_s));
    // Plain text turns the non-breaking space into a plain one; raw text keeps it.
    QVERIFY(
        body(dialog)->document()->toRawText().contains(u"Flux graph over 6 hours, 24 hours or 3 days, linear "
                                                       u"or logarithmic, with the 0.05-0.4\u00a0nm channel "
                                                       u"and SWPC's flares marked; under it the proton flux "
                                                       u"with the S1-S5 lines and the Kp as bars coloured by "
                                                       u"G level"_s));
    // What the program does now: the radio line, notifications, the second
    // satellite, SWPC's list, the regions, automation and the tray.
    for (const QString &feature :
         {u"Radio line: NOAA's radio-blackout level (R1-R5) and the HF band the flare absorbs"_s,
          u"Radio Map of the HF absorbed on the sunlit side and, after a proton event, over the polar caps, "
          u"with your station"_s,
          u"NOAA's three scales together: R from the X-rays, S from the proton flux, G from the Kp index, "
          u"with SWPC's 3-day outlook and recent alerts"_s,
          u"Space weather: SWPC's proton flux, planetary K index, noaa-scales.json and alerts.json"_s,
          u"Coastlines: GSHHG 2.3.7 by Paul Wessel and Walter H. F. Smith (LGPL-3+)"_s,
          u"Desktop notifications from a chosen class, and an always-on-top X-class alert window"_s,
          u"Fail-over to the secondary GOES satellite when the primary is blind or its feed fails"_s,
          u"Flare history log (CSV) with filter and export, beside SWPC's flare list"_s,
          u"Active regions with their C/M/X flare probabilities"_s,
          u"Spoken announcements of a flare's class change, peak and end, from a chosen class"_s,
          u"A command of your own run on a flare's class change, peak and end, with the reading in "
          u"VANTREL_ variables"_s,
          u"The readings and events on MQTT, with Home Assistant's discovery"_s,
          u"Lives in the system tray, its icon marked with the class colour, or marked as out of date "
          u"when no new reading comes"_s})
        QVERIFY2(text.contains(feature), qPrintable(feature));
    // The graph has three spans to choose from, so wording that knows only one of them must not
    // come back.
    QVERIFY(!text.contains(u"last 6 hours"_s));
    // The advice to confirm with SWPC has to stay the last thing in the text; a paragraph added
    // after it fails here.
    QVERIFY(text.endsWith(u"always confirm critical space-weather decisions with SWPC forecasts"_s));
}

void TestAboutDialog::shipped_animation_is_a_small_looping_gif()
{
    const QByteArray bytes = shipped_gif();
    // The limit is 204,800 bytes.
    QVERIFY(bytes.size() < 200 * 1024);
    // QMovie reads from the buffer without owning it, so the buffer is declared first and is
    // destroyed after the movie.
    QBuffer buffer;
    buffer.setData(bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QMovie movie(&buffer, "gif");
    QVERIFY(movie.isValid());
    QVERIFY(movie.frameCount() >= 24);
    // QMovie's value for an animation that repeats for ever.
    QCOMPARE(movie.loopCount(), -1);
}

void TestAboutDialog::valid_cache_plays_without_network()
{
    QTemporaryDir dir;
    write_file(cache_file(dir), shipped_gif());
    // Would serve the very same picture, so a playing animation proves nothing about its source;
    // only the count of zero does.
    MakerServer maker(200, shipped_gif());

    AboutDialog dialog(sources_for(dir.path(), maker.base_url()));
    QTRY_VERIFY(!dialog.download_in_flight());

    verify_playing(dialog);
    QCOMPARE(maker.requests.load(), 0);
}

void TestAboutDialog::empty_cache_is_downloaded_and_rewritten()
{
    QTemporaryDir dir;
    // A file of no bytes counts as no cache and is fetched again, unlike one with wrong content,
    // which the next test covers.
    write_file(cache_file(dir), {});
    // Not the shipped file: the cache must hold exactly what was served.
    QByteArray served = shipped_gif();
    // GIF readers stop at the trailer, so the picture still plays, while the longer file can be
    // told from the shipped one.
    served.append("trailing bytes after the GIF trailer");
    MakerServer maker(200, served);

    AboutDialog dialog(sources_for(dir.path(), maker.base_url()));
    QTRY_VERIFY(!dialog.download_in_flight());

    QCOMPARE(maker.requests.load(), 1);
    QCOMPARE(read_file(cache_file(dir)), served);
    verify_playing(dialog);

    // The next opening reads the cache.
    AboutDialog again(sources_for(dir.path(), maker.base_url()));
    // There is no wait before these two checks: with a good cache the animation is already running
    // when the constructor returns.
    QCOMPARE(maker.requests.load(), 1);
    verify_playing(again);
}

void TestAboutDialog::non_gif_cache_is_unavailable_without_download()
{
    QTemporaryDir dir;
    const QByteArray junk = "<html>not a picture</html>";
    write_file(cache_file(dir), junk);
    // Offers a good picture, so the count of zero below shows that the dialog did not even try to
    // replace the bad file.
    MakerServer maker(200, shipped_gif());

    AboutDialog dialog(sources_for(dir.path(), maker.base_url()));
    QTRY_VERIFY(!dialog.download_in_flight());

    QCOMPARE(gif_label(dialog)->text(), u"(GIF unavailable)"_s);
    QVERIFY(!movie(dialog));
    QCOMPARE(maker.requests.load(), 0);
    // The file in the way is neither overwritten nor removed.
    QCOMPARE(read_file(cache_file(dir)), junk);
}

void TestAboutDialog::no_cache_and_no_server_says_why()
{
    QTemporaryDir dir;
    AboutDialog dialog(sources_for(dir.path(), closed_port_url()));
    QTRY_VERIFY(!dialog.download_in_flight());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A fixed first line, then the reason. The reason's wording comes from the network side, so it
    // is only checked to be there.
    const QStringList lines = gif_label(dialog)->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], u"(could not load GIF)"_s);
    QVERIFY(!lines[1].isEmpty());
    QVERIFY(!movie(dialog));
    // The label must keep room for the message although no picture gives it a height.
    QVERIFY(gif_label(dialog)->height() >= 100);
    // No empty or partial file may stay behind; with no cache the next opening tries the download
    // again.
    QVERIFY(!QFile::exists(cache_file(dir)));
}

void TestAboutDialog::download_error_status_is_shown()
{
    QTemporaryDir dir;
    MakerServer maker(404, "gone");
    AboutDialog dialog(sources_for(dir.path(), maker.base_url()));
    QTRY_VERIFY(!dialog.download_in_flight());

    // Here the reason is known exactly, so the whole text is compared. The server did answer, but
    // the body of an error is not taken for a picture.
    QCOMPARE(gif_label(dialog)->text(), u"(could not load GIF)\nHTTP status 404"_s);
    QVERIFY(!QFile::exists(cache_file(dir)));
}

void TestAboutDialog::downloaded_non_gif_is_not_cached_data()
{
    QTest::addColumn<QByteArray>("body");
    // Both rows are sent with status 200 and as image/gif, so only a look at the bytes themselves
    // can turn them down.
    QTest::newRow("a captive portal's page") << QByteArray("<html>captive portal</html>");
    QTest::newRow("an empty answer") << QByteArray();
}

void TestAboutDialog::downloaded_non_gif_is_not_cached()
{
    QFETCH(QByteArray, body);
    QTemporaryDir dir;
    MakerServer maker(200, body);
    AboutDialog dialog(sources_for(dir.path(), maker.base_url()));
    QTRY_VERIFY(!dialog.download_in_flight());

    QCOMPARE(maker.requests.load(), 1);
    // Not the "could not load" text: the download itself worked, its content was no GIF.
    QCOMPARE(gif_label(dialog)->text(), u"(GIF unavailable)"_s);
    QVERIFY(!movie(dialog));
    // Had the page been stored, later openings would find a cache that is no GIF and, as tested
    // above, not download again.
    QVERIFY(!QFile::exists(cache_file(dir)));
}

void TestAboutDialog::text_shows_at_once_and_closing_abandons_the_download()
{
    QTemporaryDir dir;
    // Takes the connection and sends nothing, so the download stays in flight for as long as the
    // test needs.
    feedsim::SilentServer maker;
    QVERIFY(maker.is_listening());
    // On the heap, so that the test decides when the dialog is destroyed and can time it.
    auto dialog = std::make_unique<AboutDialog>(sources_for(dir.path(), maker.base_url()));
    // No events have been handled since the constructor, so this and the two checks below show the
    // state at the very first moment: text there, picture still missing.
    QVERIFY(dialog->download_in_flight());
    QVERIFY(body(*dialog)->toPlainText().contains(u"What it does"_s));
    QVERIFY(gif_label(*dialog)->text().isEmpty());
    // Closing must meet a download that has really reached the server, not one still about to
    // connect.
    QTRY_COMPARE(maker.connections(), 1);

    dialog->reject();
    QElapsedTimer clock;
    clock.start();
    dialog.reset();
    // Only the destruction is timed. The server never answers, so a destructor that waited for the
    // download to end would go past the 3 seconds.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!QFile::exists(cache_file(dir)));
}

void TestAboutDialog::unwritable_images_folder_shows_nothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("images is a read-only folder") << u"read-only"_s;
    // Root writes into read-only folders; these two stop root as well.
    QTest::newRow("images is a plain file") << u"file"_s;
    // Not even root can make a folder there.
    QTest::newRow("application folder on a pseudo file system") << u"proc"_s;
}

void TestAboutDialog::unwritable_images_folder_shows_nothing()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QString application_dir = dir.path();
    const QString images = dir.filePath(u"images"_s);
    if (how == u"read-only"_s) {
        // Permission bits do not bind root, so the download would be stored and the row would fail
        // for no good reason.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QDir().mkpath(images));
        // The folder can be entered and listed, but no file can be made in it.
        QVERIFY(QFile::setPermissions(images, QFile::ReadOwner | QFile::ExeOwner));
    } else if (how == u"file"_s) {
        // A file by the name of the folder: the images folder can neither be made nor entered.
        write_file(images, "in the way");
    } else {
        application_dir = u"/proc/self"_s;
    }
    MakerServer maker(200, shipped_gif());

    AboutDialog dialog(sources_for(application_dir, maker.base_url()));
    QTRY_VERIFY(!dialog.download_in_flight());
    // Write permission comes back before the checks, since any of them may leave the function and
    // the temporary folder is then removed. In the /proc row there is no such path, and the result
    // is ignored.
    QFile::setPermissions(images, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The picture did arrive; what fails is storing it. The checks below hold that it is then not
    // played from memory either, and that the label gives the reason.
    QCOMPARE(maker.requests.load(), 1);
    const QStringList lines = gif_label(dialog)->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], u"(could not load GIF)"_s);
    QVERIFY(!lines[1].isEmpty());
    QVERIFY(!movie(dialog));
}

void TestAboutDialog::every_way_out_stops_the_animation_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Close button") << u"button"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("title-bar close") << u"close"_s;
}

void TestAboutDialog::every_way_out_stops_the_animation()
{
    QFETCH(QString, way);
    QTemporaryDir dir;
    write_file(cache_file(dir), shipped_gif());
    AboutDialog dialog(sources_for(dir.path(), closed_port_url()));
    QTRY_VERIFY(!dialog.download_in_flight());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Makes sure the animation ran before the dialog is closed, or the last check would pass
    // without anything having been stopped.
    QCOMPARE(movie(dialog)->state(), QMovie::Running);

    // The button is found by its label, so renaming it makes the check below fail rather than the
    // wrong button being clicked.
    if (way == u"button"_s) {
        QPushButton *close = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == u"Close"_s)
                close = button;
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (way == u"escape"_s) {
        // QDialog turns this key into reject(), a different way out from the close event that
        // close() sends in the last branch.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
        dialog.close();
    }

    QVERIFY(!dialog.isVisible());
    // The dialog is only hidden and still exists, so its movie can be asked. Left running, it
    // would go on decoding frames nobody sees.
    QCOMPARE(movie(dialog)->state(), QMovie::NotRunning);
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
