// Every program started to open a file or a link reports back: an xdg-open
// that fails (a fake one on PATH) or none at all is told, with the path or
// address, without the GUI thread waiting for it.

#include "ui/desktop/openlog.h"
#include "ui/desktop/urlopener.h"

#include "tests/support/scopedenv.h"

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestUrlOpener final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void a_failing_opener_reports_back_data();
    void a_failing_opener_reports_back();
    void the_box_names_the_path_or_address_data();
    void the_box_names_the_path_or_address();
};

void TestUrlOpener::initTestCase()
{
    // Qt Test runs this before the other functions, so one installation serves all rows. The
    // reports object checked next is the one their signal spies listen to.
    install_desktop_url_handler();
    QVERIFY(DesktopOpenReports::instance());
}

void TestUrlOpener::a_failing_opener_reports_back_data()
{
    QTest::addColumn<int>("status"); // the fake xdg-open's; -1 for none on PATH
    QTest::addColumn<QUrl>("url");
    const QUrl link(u"https://www.solarmonitor.org/region.php?region=14079"_s);
    QTest::newRow("no method available (3)") << 3 << link;
    // The space in the name shows whether the path arrives whole, as one argument and not
    // percent-encoded.
    QTest::newRow("the log, no program for CSV files") << 3 << QUrl::fromLocalFile(u"/tmp/vantrel flares.csv"_s);
    QTest::newRow("the handler failed (4)") << 4 << link;
    QTest::newRow("no xdg-open at all") << -1 << link;
    QTest::newRow("opened") << 0 << link;
}

void TestUrlOpener::a_failing_opener_reports_back()
{
    QFETCH(int, status);
    QFETCH(QUrl, url);
    QTemporaryDir bin;
    // The fake program writes its argument here, so the file shows both that it ran and what it
    // was given.
    const QString heard = bin.filePath(u"heard"_s);
    // For -1 the folder stays empty, so PATH leads to no xdg-open at all.
    if (status >= 0) {
        QFile script(bin.filePath(u"xdg-open"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The first arg() fills in the file to write, the second the exit status: with 3 the last
        // line reads "exit 3". The %s is no marker of arg() and stays for the shell's printf.
        script.write(u"#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n"_s.arg(heard).arg(status).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Replaces PATH rather than adding to it, so an xdg-open installed on the machine cannot be
    // found. The script still starts, as its first line names the shell by its full path.
    const ScopedEnv path("PATH", bin.path().toUtf8());
    // Has to listen before the URL is opened, or an early report would be missed.
    QSignalSpy failed(DesktopOpenReports::instance(), &DesktopOpenReports::open_failed);

    QVERIFY(QDesktopServices::openUrl(url));
    // Started, not waited for: nothing is known yet.
    QVERIFY(failed.isEmpty());
    // Success sends no signal to wait for. The file shows that the program ran, and the 100 ms
    // after it leave time for a wrong report to come in.
    if (status == 0) {
        QTRY_VERIFY(QFile::exists(heard));
        QTest::qWait(100);
        QVERIFY(failed.isEmpty());
        return;
    }
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toUrl(), url);
    // Without an xdg-open nothing wrote the file, so it is read only where the script ran. A local
    // file is passed as a plain path, a link in its encoded form.
    if (status > 0) {
        QFile told(heard);
        QVERIFY(told.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(told.readAll()),
                 url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded()));
    }
}

void TestUrlOpener::the_box_names_the_path_or_address_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("the log") << QUrl::fromLocalFile(u"/home/ann/.local/share/Vantrel/flare_log.csv"_s)
                             << u"Open Flare Log"_s
                             << u"No program is set up to open CSV files here. The flare log is:\n"
                                u"/home/ann/.local/share/Vantrel/flare_log.csv"_s;
    QTest::newRow("a link") << QUrl(u"https://sdo.gsfc.nasa.gov/data/"_s) << u"Open Link"_s
                            << u"No program opened this address here (is a web browser set up?). The address "
                               u"is:\nhttps://sdo.gsfc.nasa.gov/data/"_s;
}

void TestUrlOpener::the_box_names_the_path_or_address()
{
    QFETCH(QUrl, url);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QStringList told;
    ModalDialogs dialogs;
    dialogs.information = [&told](QWidget *, const QString &heading, const QString &words) {
        told << heading << words;
    };
    // Called directly with a URL taken to have failed, so these rows start no program.
    tell_open_failure(url, nullptr, dialogs);
    // Comparing the whole list also catches a second box, which would add two more entries.
    QCOMPARE(told, QStringList({title, text}));
}

QTEST_MAIN(TestUrlOpener)
#include "tst_urlopener.moc"
