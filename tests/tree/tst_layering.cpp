// The folders' promise, checked on every source file: platform includes
// nothing of the project; core only core and platform; feeds and log only
// those (and themselves); ui no app. Subfolders (core/flare, ui/graph)
// belong to their top folder.
// A wrong include fails here naming its file and line.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The project folders a folder's sources may include from.
const QHash<QString, QStringList> ALLOWED = {
    {u"platform"_s, {u"platform"_s}},
    {u"core"_s, {u"platform"_s, u"core"_s}},
    {u"feeds"_s, {u"platform"_s, u"core"_s, u"feeds"_s}},
    {u"log"_s, {u"platform"_s, u"core"_s, u"log"_s}},
    {u"ui"_s, {u"platform"_s, u"core"_s, u"feeds"_s, u"log"_s, u"ui"_s}},
    {u"app"_s, {u"platform"_s, u"core"_s, u"feeds"_s, u"log"_s, u"ui"_s, u"app"_s}},
};

// The arrows against the layering in one source text of `folder`, as
// "file:line: includes "x/y.h"" lines.
QStringList wrong_includes(const QString &folder, const QString &file_name, const QString &text)
{
    static const QRegularExpression include(uR"(^\s*#\s*include\s*"([^/"]+)/[^"]*")"_s);
    QStringList found;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = include.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const QString target = match.captured(1);
        // Only the project's own folders have a rule; "bench/..." and the like are not ours to judge here.
        if (ALLOWED.contains(target) && !ALLOWED.value(folder).contains(target))
            found << u"%1:%2: %3 (%4/ may include only %5/)"_s.arg(file_name, QString::number(i + 1),
                                                                   lines[i].trimmed(), folder,
                                                                   ALLOWED.value(folder).join(u"/, "_s));
    }
    return found;
}

QString read_text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestLayering final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_wrong_include_is_named_with_file_and_line();
    void every_source_keeps_to_its_layer_data();
    void every_source_keeps_to_its_layer();
};

void TestLayering::a_wrong_include_is_named_with_file_and_line()
{
    const QString text =
        u"#include \"core/poll/pollcycle.h\"\n\n  #  include \"feeds/fluxfeed.h\"\n#include <QString>\n"_s;
    const QStringList found = wrong_includes(u"core"_s, u"core/example.cpp"_s, text);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found[0].startsWith(u"core/example.cpp:3: "_s), qPrintable(found[0]));
    QVERIFY(wrong_includes(u"ui"_s, u"ui/example.cpp"_s, u"#include \"app/flareapp.h\"\n"_s).size() == 1);
    QVERIFY(wrong_includes(u"app"_s, u"app/example.cpp"_s, text).isEmpty());
    // A subfolder's include is judged by its top folder.
    QCOMPARE(wrong_includes(u"core"_s, u"core/flare/example.cpp"_s, u"#include \"ui/graph/fluxgraphwindow.h\"\n"_s).size(), 1);
    QVERIFY(wrong_includes(u"core"_s, u"core/flare/example.cpp"_s, u"#include \"platform/platform.h\"\n"_s).isEmpty());
    QCOMPARE(wrong_includes(u"platform"_s, u"platform/posix.cpp"_s, u"#include \"core/tuning.h\"\n"_s).size(), 1);
}

void TestLayering::every_source_keeps_to_its_layer_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &folder : {u"platform"_s, u"core"_s, u"feeds"_s, u"log"_s, u"ui"_s, u"app"_s})
        QTest::newRow(qPrintable(folder)) << folder;
}

void TestLayering::every_source_keeps_to_its_layer()
{
    QFETCH(QString, folder);
    const QDir root(QStringLiteral(VANTREL_SOURCE_DIR));
    QDirIterator sources(root.filePath(folder), {u"*.h"_s, u"*.cpp"_s}, QDir::Files,
                         QDirIterator::Subdirectories);
    int checked = 0;
    QStringList found;
    while (sources.hasNext()) {
        const QString path = sources.next();
        found << wrong_includes(folder, root.relativeFilePath(path), read_text(path));
        ++checked;
    }
    QVERIFY2(checked > 0, "no sources found: is VANTREL_SOURCE_DIR right?");
    QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
