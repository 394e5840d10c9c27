// A drill's temporary folder goes at quit, and only a drill's: a folder of
// this user directly in the temporary folder, named as scripts/run names it.

#include "app/drillrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Checks which folders may be deleted when a drill ends. A data-driven test builds a folder, for
// some rows also a link, and compares the answer for the given path; another runs the ending
// itself and looks at what is left on disk. Both work in one temporary folder that takes the place
// of the system's, so a finished row clears it for the next.
class TestDrillRun final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void only_a_drill_folder_is_removable_data();
    void only_a_drill_folder_is_removable();
    void the_end_removes_the_folder_or_keeps_it_when_asked();

private:
    // A folder in a temporary folder of the test's own, with a file in it.
    QString made(const QString &relative) const
    {
        const QString path = m_temp.filePath(relative);
        // mkpath() also creates missing parents, which the rows under `home/` need.
        QDir().mkpath(path);
        QFile file(path + u"/flares.csv"_s);
        if (file.open(QIODevice::WriteOnly))
            file.write("logged_at_local\n");
        return path;
    }

    QTemporaryDir m_temp;
};

void TestDrillRun::only_a_drill_folder_is_removable_data()
{
    QTest::addColumn<QString>("folder"); // in the test's temporary folder
    QTest::addColumn<QString>("link");   // a link by this name to `folder`; empty: none
    QTest::addColumn<QString>("given");  // the path handed over
    QTest::addColumn<bool>("removable");

    QTest::newRow("the drill's") << u"vantrel-drill.aB3xYz"_s << QString() << u"vantrel-drill.aB3xYz"_s << true;
    QTest::newRow("given with a trailing slash")
        << u"vantrel-drill.aB3xYz"_s << QString() << u"vantrel-drill.aB3xYz/"_s << true;
    QTest::newRow("another name") << u"vantrel-sfx-aB3xYz"_s << QString() << u"vantrel-sfx-aB3xYz"_s << false;
    QTest::newRow("the prefix alone") << u"vantrel-drill."_s << QString() << u"vantrel-drill."_s << false;
    QTest::newRow("one level down") << u"home/vantrel-drill.aB3xYz"_s << QString()
                                    << u"home/vantrel-drill.aB3xYz"_s << false;
    // Name and place fit, but the link leads to `home/data`, so the path must be refused.
    QTest::newRow("a link named as the drill's")
        << u"home/data"_s << u"vantrel-drill.aB3xYz"_s << u"vantrel-drill.aB3xYz"_s << false;
    // `away` leads to the drill folder, so `away/..` is the temporary folder again and the path
    // ends at the drill folder itself.
    QTest::newRow("up and back through a link")
        << u"vantrel-drill.aB3xYz"_s << u"away"_s << u"away/../vantrel-drill.aB3xYz"_s << true;
    QTest::newRow("missing") << u"elsewhere"_s << QString() << u"vantrel-drill.gone00"_s << false;
}

void TestDrillRun::only_a_drill_folder_is_removable()
{
    QFETCH(QString, folder);
    QFETCH(QString, link);
    QFETCH(QString, given);
    QFETCH(bool, removable);
    QVERIFY(m_temp.isValid());
    const QString target = made(folder);
    if (!link.isEmpty())
        QVERIFY(QFile::link(target, m_temp.filePath(link)));

    const QString removed = removable_drill_folder(m_temp.filePath(given), m_temp.path());
    QCOMPARE(!removed.isEmpty(), removable);
    // The answer must be the resolved path. It is compared before the clearing below, since
    // canonicalPath() is empty for a missing folder.
    if (removable)
        QCOMPARE(removed, QDir(target).canonicalPath());
    // Rows reuse a name, here for a folder and there for a link, so nothing may remain.
    // removeRecursively() deletes the root too, hence the mkpath().
    QDir(m_temp.path()).removeRecursively();
    QDir().mkpath(m_temp.path());
}

void TestDrillRun::the_end_removes_the_folder_or_keeps_it_when_asked()
{
    QVERIFY(m_temp.isValid());
    const QString kept = made(u"vantrel-drill.kept00"_s);
    end_drill(kept, true, m_temp.path());
    QVERIFY(QFileInfo::exists(kept + u"/flares.csv"_s));

    // Nobody asks to keep this one, yet its name is not a drill's, so it must survive.
    const QString other = made(u"somewhere"_s);
    end_drill(other, false, m_temp.path());
    QVERIFY(QFileInfo::exists(other + u"/flares.csv"_s));

    const QString drill = made(u"vantrel-drill.gone00"_s);
    end_drill(drill, false, m_temp.path());
    QVERIFY(!QFileInfo::exists(drill));
}

QTEST_GUILESS_MAIN(TestDrillRun)
#include "tst_drillrun.moc"
