// "Open Flare Log" where no program opens CSV files says so, with the path;
// where one does, nothing is asked.

#include "ui/desktop/openlog.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestOpenLog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_program_says_so_with_the_path_data();
    void no_program_says_so_with_the_path();
};

void TestOpenLog::no_program_says_so_with_the_path_data()
{
    QTest::addColumn<bool>("handler");
    QTest::newRow("no program for CSV files") << false;
    QTest::newRow("a spreadsheet takes it") << true;
}

void TestOpenLog::no_program_says_so_with_the_path()
{
    QFETCH(bool, handler);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"flares.csv"_s);

    struct Told
    {
        QString title;
        QString text;
    };
    // One entry per message box, so the size shows how many boxes came up and not just that one
    // did.
    std::vector<Told> told;
    ModalDialogs dialogs;
    dialogs.information = [&told](QWidget *, const QString &title, const QString &text) {
        told.push_back({title, text});
    };
    std::vector<QUrl> opened;
    // The last argument takes the place of the desktop: it notes each URL and answers with the
    // row's value, so no program is started by the test.
    const bool taken = open_flare_log_file(path, nullptr, dialogs, [&opened, handler](const QUrl &url) {
        opened.push_back(url);
        return handler;
    });

    QCOMPARE(taken, handler);
    QVERIFY(QFileInfo::exists(path)); // created with its header before it is handed over
    QCOMPARE(opened.size(), std::size_t(1));
    // The opener gets a file URL, while the message below shows the plain path with native
    // separators.
    QCOMPARE(opened.front(), QUrl::fromLocalFile(path));
    // With a program to take the file, no box may appear; the checks after this block hold for the
    // other row only.
    if (handler) {
        QVERIFY(told.empty());
        return;
    }
    QCOMPARE(told.size(), std::size_t(1));
    QCOMPARE(told.front().title, u"Open Flare Log"_s);
    QCOMPARE(told.front().text, u"No program is set up to open CSV files here. The flare log is:\n"_s +
                                    QDir::toNativeSeparators(path));
}

QTEST_MAIN(TestOpenLog)
#include "tst_openlog.moc"
