// The application icon: read once for the whole run and shared by every
// window, without loading an image-format plug-in to read it.

#include "ui/desktop/appicon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The image-format plug-ins mapped into this process.
QStringList image_plugins()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return {u"(no /proc/self/maps)"_s};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            found << QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    found.removeDuplicates();
    return found;
}

} // namespace

class TestAppIcon final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_once_and_shared();

private:
    QTemporaryDir m_extracted;
};

void TestAppIcon::read_once_and_shared()
{
    // The icon where a packed start unpacks it.
    QVERIFY(QDir(m_extracted.path()).mkpath(u"images"_s));
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/resources/images/solar_flare_icon.png"),
                        m_extracted.filePath(u"images/solar_flare_icon.png"_s)));
    qputenv("VANTREL_EXTRACT_DIR", m_extracted.path().toLocal8Bit());

    const QIcon first = application_icon();
    QVERIFY(!first.isNull());
    QCOMPARE(first.pixmap(128).size(), QSize(128, 128));
    QVERIFY(!first.pixmap(16).isNull());
    // Every caller gets the same icon, not a copy read again.
    QCOMPARE(application_icon().cacheKey(), first.cacheKey());
    QCOMPARE(image_plugins(), QStringList());
    qunsetenv("VANTREL_EXTRACT_DIR");
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
