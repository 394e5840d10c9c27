// The manual page vantrel(1): it formats without a warning from man or groff,
// and it, like the README, tells the user what the program really does: the
// environment variables of the README's table and the phase thresholds of
// core/tuning.h, written as the flare log writes rates.

#include "core/flare/flareclass.h"
#include "core/tuning.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/processrun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// man as lintian runs it: UTF-8, 80 columns, groff's warnings on.
ProcessRun man(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"MANROFFSEQ"_s, QString());
    env.insert(u"MANWIDTH"_s, u"80"_s);
    return run_process(u"man"_s, arguments, env);
}

// The page as a reader sees it, in plain ASCII (no hyphenation, no formatting).
QString page_text()
{
    return man({u"--no-hyphenation"_s, u"--no-justification"_s, u"-E"_s, u"ascii"_s, u"-l"_s,
                QStringLiteral(VANTREL_MAN_PAGE)})
        .out;
}

QStringList readme_variables()
{
    const QString readme = QString::fromUtf8(read_fixture(source_file(u"README.md"_s)));
    static const QRegularExpression row(u"^\\| `(VANTREL_[A-Z_]+)` \\|"_s,
                                        QRegularExpression::MultilineOption);
    QStringList names;
    for (auto match = row.globalMatch(readme); match.hasNext();)
        names << match.next().captured(1);
    return names;
}

// Each phase threshold as the flare log writes a rate ("+5.00e-08/s").
QStringList thresholds()
{
    return {vantrel::format_rise_rate(vantrel::RISE_ALERT_THRESHOLD),
            vantrel::format_rise_rate(vantrel::RISE_STRONG_THRESHOLD),
            vantrel::format_rise_rate(vantrel::DECAY_THRESHOLD)};
}

} // namespace

class TestManPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"man"_s).isEmpty())
            QSKIP("man is not installed (scripts/test installs man-db)");
    }

    void formats_without_warnings()
    {
        const ProcessRun run = man({u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s, u"-Tutf8"_s, u"-Z"_s,
                             QStringLiteral(VANTREL_MAN_PAGE)});
        QCOMPARE(run.exit_code, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(!run.out.isEmpty());
    }

    void documents_what_the_user_needs()
    {
        const QString page = page_text();
        QVERIFY2(page.startsWith(u"VANTREL(1)"_s), qPrintable(page.left(200)));
        QVERIFY2(page.contains(u"Vantrel " VANTREL_VERSION ""_s), "the page names another version");
        for (const QString &section :
             {u"\nSYNOPSIS\n"_s, u"\nOPTIONS\n"_s, u"\nENVIRONMENT\n"_s, u"\nAUTOMATION\n"_s, u"\nFILES\n"_s,
              u"\nTHE DRILL\n"_s,
              u"\nHOW THE PHASES FOLLOW A REAL FLARE\n"_s, u"\nEXIT STATUS\n"_s})
            QVERIFY2(page.contains(section), qPrintable(section));
        for (const QString &text : {u"--help"_s, u"--version"_s, u"--cleanup-temp"_s, u"flares.csv"_s,
                                    u"cleanup.log"_s, u"scripts/run --drill"_s})
            QVERIFY2(page.contains(text), qPrintable(text));
    }

    void names_every_variable_of_the_readme()
    {
        const QStringList variables = readme_variables();
        QVERIFY2(variables.size() >= 7, qPrintable(variables.join(u' ')));
        const QString page = page_text();
        for (const QString &name : variables)
            QVERIFY2(page.contains(u"\n       "_s + name + u'\n'), qPrintable(name));
    }

    void page_and_readme_give_the_real_thresholds()
    {
        const QString page = page_text();
        const QString readme = QString::fromUtf8(read_fixture(source_file(u"README.md"_s)));
        for (const QString &threshold : thresholds()) {
            QVERIFY2(page.contains(threshold), qPrintable(threshold));
            QVERIFY2(readme.contains(threshold), qPrintable(threshold));
        }
        // A measured real flare, so that readers expect a begin before the first phase row.
        for (const QString &text : {u"2024-05-07"_s, u"16:21"_s, u"16:27"_s})
            QVERIFY2(page.contains(text) && readme.contains(text), qPrintable(text));
    }

    void page_and_readme_say_what_closing_does_and_where_settings_live()
    {
        // Closing the monitor window quits; it does not hide to the tray.
        const QString page = page_text().simplified();
        const QString readme = QString::fromUtf8(read_fixture(source_file(u"README.md"_s))).simplified();
        for (const QString &text : {u"Closing the monitor window quits"_s, u"~/.config/Vantrel/Vantrel.conf"_s,
                                    u"settings.conf"_s, u"Ctrl+Q"_s})
            QVERIFY2(page.contains(text) && readme.contains(text), qPrintable(text));
        QVERIFY(!page.contains(u"closing or minimising the monitor window hides it"_s, Qt::CaseInsensitive));
        QVERIFY(!readme.contains(u"stores no settings"_s, Qt::CaseInsensitive));
    }
};

QTEST_GUILESS_MAIN(TestManPage)
#include "tst_manpage.moc"
