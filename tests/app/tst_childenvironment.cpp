// The programs the monitor starts (the flare log's handler, the browser for a
// region viewer or an About link, the cleanup helper) get the environment the
// user started it with, not what the run set for itself alone: here the
// session bus address that the start left out, and the packer's folder.

#include "ui/desktop/sessionbus.h"
#include "core/settings/apppaths.h"
#include "platform/platform.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/desktop/openlog.h"
#include "ui/desktop/urlopener.h"

#include "tests/support/silentsocket.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestChildEnvironment final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void a_child_gets_the_users_environment_data();
    void a_child_gets_the_users_environment();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SilentSocket> m_silent_bus;
    QString m_user_bus;
    QString m_opener; // a stand-in for xdg-open that writes its environment to m_report
    QString m_report;
};

void TestChildEnvironment::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_user_bus = u"unix:path="_s + m_dir.filePath(u"bus"_s);
    m_silent_bus = std::make_unique<SilentSocket>(m_dir.filePath(u"bus"_s).toStdString(), false);
    QVERIFY(m_silent_bus->listening());

    QVERIFY(QDir(m_dir.path()).mkdir(u"bin"_s));
    m_opener = m_dir.filePath(u"bin/xdg-open"_s);
    m_report = m_dir.filePath(u"environment"_s);
    QFile opener(m_opener);
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nenv > '" + QFile::encodeName(m_report) + ".partial' && mv '" +
                 QFile::encodeName(m_report) + ".partial' '" + QFile::encodeName(m_report) + "'\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_dir.filePath(u"bin"_s)) + ':' + qgetenv("PATH"));

    // The start as main() runs it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_user_bus.toLocal8Bit());
    qputenv("VANTREL_EXTRACT_DIR", "/tmp/vantrel-sfx-a1b2c3d4");
    take_extraction_dir_from_environment();
    leave_silent_session_bus();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    install_desktop_url_handler();
}

void TestChildEnvironment::a_child_gets_the_users_environment_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("the flare log's handler") << u"log"_s;
    QTest::newRow("a region viewer in the browser") << u"viewer"_s;
    QTest::newRow("an About link in the browser") << u"about"_s;
    QTest::newRow("the cleanup helper") << u"cleanup"_s;
}

void TestChildEnvironment::a_child_gets_the_users_environment()
{
    QFETCH(QString, route);
    QFile::remove(m_report);
    std::unique_ptr<AboutDialog> about;
    if (route == u"log"_s) {
        ModalDialogs quiet;
        quiet.information = [](QWidget *, const QString &, const QString &) {};
        open_flare_log_file(m_dir.filePath(u"flares.csv"_s), nullptr, quiet);
    } else if (route == u"viewer"_s) {
        desktop_url_opener()(QUrl(u"https://www.solarmonitor.org/region.php?region=13664"_s));
    } else if (route == u"about"_s) {
        about = std::make_unique<AboutDialog>(AboutSources{u"https://data.test/xrays.json"_s,
                                                           u"https://data.test/regions.json"_s,
                                                           u"http://127.0.0.1:1/globe.gif"_s, m_dir.path()});
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        // A click in the middle of the first link's text.
        auto *body = about->findChild<QTextBrowser *>(u"body"_s);
        QVERIFY(body);
        const QTextCursor found = body->document()->find(u"SWPC xrays-3-day.json"_s);
        QVERIFY(!found.isNull());
        QTextCursor inside(body->document());
        inside.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        const QPoint point = body->cursorRect(inside).center();
        QTest::mousePress(body->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(body->viewport(), Qt::LeftButton, {}, point);
    } else {
        QVERIFY(platform::spawn_detached({m_opener.toStdString()}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_report), 10000);

    QFile report(m_report);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(report.readAll()).split(u'\n');
    QVERIFY2(lines.contains(u"DBUS_SESSION_BUS_ADDRESS="_s + m_user_bus), qPrintable(lines.join(u'\n')));
    // The packer's folder is this run's alone: a start from the browser must not take it for its own.
    QVERIFY(!lines.filter(u"VANTREL_EXTRACT_DIR="_s).size());
}

QTEST_MAIN(TestChildEnvironment)
#include "tst_childenvironment.moc"
