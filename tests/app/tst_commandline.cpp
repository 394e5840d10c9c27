/*
 * Checks what CommandLine makes of an argument list: the kind of request, the exit code and the
 * text to print. The table in request_data() feeds request(), which builds one object per row and
 * compares its answers; the remaining tests read the wording of reply() for help, version and a
 * usage error. Every object gets its own list, led by the program's path, and the tests share no
 * state. No GUI application is needed.
 */
#include "app/commandline.h"

#include <QtTest>

using namespace vantrel;
using namespace Qt::StringLiterals;

using Request = CommandLine::Request;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test fills this table first and then calls request() once per row. The column names must
    // match the names given to QFETCH there.
    void request_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("exit_code");

        QTest::newRow("nothing") << QStringList{} << Request::StartMonitor << 0;
        QTest::newRow("--help") << QStringList{u"--help"_s} << Request::ShowHelp << 0;
        QTest::newRow("-h") << QStringList{u"-h"_s} << Request::ShowHelp << 0;
        QTest::newRow("--version") << QStringList{u"--version"_s} << Request::ShowVersion << 0;
        QTest::newRow("-v") << QStringList{u"-v"_s} << Request::ShowVersion << 0;
        // Order does not decide: --help is given last here and still comes before --version.
        QTest::newRow("help wins") << QStringList{u"--version"_s, u"--help"_s} << Request::ShowHelp << 0;
        QTest::newRow("unknown long") << QStringList{u"--bogus"_s} << Request::UsageError << 2;
        QTest::newRow("unknown short") << QStringList{u"-x"_s} << Request::UsageError << 2;
        // The whole list is checked before help is granted, so one bad option turns the request
        // into an error with exit code 2.
        QTest::newRow("unknown beats help")
            << QStringList{u"--help"_s, u"--bogus"_s} << Request::UsageError << 2;
        // Qt's own options reach the application object.
        QTest::newRow("-platform") << QStringList{u"-platform"_s, u"offscreen"_s} << Request::StartMonitor
                                   << 0;
        QTest::newRow("--platform") << QStringList{u"--platform"_s, u"offscreen"_s} << Request::StartMonitor
                                    << 0;
        // "Fusion" is the value of -style and must not be taken for a stray argument; -reverse
        // stands without a value.
        QTest::newRow("-style -reverse")
            << QStringList{u"-style"_s, u"Fusion"_s, u"-reverse"_s} << Request::StartMonitor << 0;
        QTest::newRow("-qmljsdebugger=")
            << QStringList{u"-qmljsdebugger=port:5555"_s} << Request::StartMonitor << 0;
        // An option of Qt's that needs a value is a usage error without one, not a reason to start
        // the monitor.
        QTest::newRow("-platform without value") << QStringList{u"-platform"_s} << Request::UsageError << 2;
        // Too short for cleanup mode: the monitor starts, as before.
        QTest::newRow("--cleanup-temp alone")
            << QStringList{u"--cleanup-temp"_s} << Request::StartMonitor << 0;
        QTest::newRow("--cleanup-temp pid")
            << QStringList{u"--cleanup-temp"_s, u"42"_s} << Request::StartMonitor << 0;
        QTest::newRow("--keep-drill-folder")
            << QStringList{u"--keep-drill-folder"_s} << Request::StartMonitor << 0;
    }
    void request()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Request, request);
        QFETCH(int, exit_code);

        // The first entry plays the part of argv[0], so the row's arguments begin at index 1.
        const CommandLine command_line(QStringList{u"/usr/bin/vantrel"_s} + arguments);
        QCOMPARE(command_line.request(), request);
        QCOMPARE(command_line.exit_code(), exit_code);
        // Holds in both directions: starting the monitor prints nothing, and every other request
        // has something to print.
        QCOMPARE(command_line.reply().isEmpty(), request == Request::StartMonitor);
        // The expected value comes from the arguments, so rows without the option also prove that
        // it stays off.
        QCOMPARE(command_line.keeps_drill_folder(), arguments.contains(u"--keep-drill-folder"_s));
    }

    void help_describes_the_options()
    {
        // The program is given with a folder, yet the usage line must show the bare name.
        const QString help = CommandLine({u"./build/vantrel"_s, u"--help"_s}).reply();
        QVERIFY2(help.startsWith(u"Usage: vantrel [options]\nWatches the GOES solar X-ray flux"_s),
                 qPrintable(help));
        // The line break and two spaces tie each match to the start of a line in the option list,
        // so a mention in running text does not count.
        for (const QString &option :
             {u"-h, --help"_s, u"-v, --version"_s, u"--cleanup-temp"_s, u"--keep-drill-folder"_s})
            QVERIFY2(help.contains(u"\n  "_s + option), qPrintable(help));
        QVERIFY2(help.contains(u"Internal, not for typing"_s), qPrintable(help));
        QVERIFY2(help.contains(u"-platform offscreen"_s), qPrintable(help));
        QVERIFY2(!help.contains(u"--qwindowtitle"_s), qPrintable(help)); // Qt's options stay out of the list
    }

    void version_names_the_program()
    {
        QCOMPARE(CommandLine({u"vantrel"_s, u"--version"_s}).reply(), u"Vantrel " VANTREL_VERSION "\n"_s);
    }

    void usage_error_names_the_option_and_the_usage()
    {
        const QString reply = CommandLine({u"vantrel"_s, u"--bogus"_s}).reply();
        // value() gives an empty string past the end of the list, so a reply that is too short
        // fails the comparison below.
        const QStringList lines = reply.split(u'\n');
        QCOMPARE(lines.value(0), u"vantrel: Unknown option 'bogus'."_s);
        QCOMPARE(lines.value(1), u"Usage: vantrel [options]"_s);
        QVERIFY2(lines.value(2).startsWith(u"Watches"_s), qPrintable(reply));
        QVERIFY2(reply.endsWith(u"\nTry 'vantrel --help' for more information.\n"_s), qPrintable(reply));
        // An error shows the short usage and a pointer to --help, without the full list.
        QVERIFY2(!reply.contains(u"Options:"_s), qPrintable(reply));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
