// The settings the environment gives for the run: the hosts and a replay's pace.

#include "core/settings/settings.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Each slot sets what it needs in the process environment, builds Settings through
// from_environment() and checks what comes out.
class TestHostSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void data_speed_data();
    void data_speed();
    void host_without_trailing_slash();
};

// QtTest calls this after each test slot and each data row, also after a failed one, so a value
// set by one row can't leak into the next.
void TestHostSettings::cleanup()
{
    qunsetenv(DATA_SPEED_ENV_VAR);
    qunsetenv("VANTREL_SWPC_URL");
}

void TestHostSettings::data_speed_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("speed");
    QTest::newRow("unset") << QByteArray() << 1.0;
    QTest::newRow("the drill's") << QByteArray("7") << 7.0;
    QTest::newRow("a fraction, blanks around") << QByteArray(" 2.5 ") << 2.5;
    // Anything else is the live pace: a slower one would only fetch less.
    QTest::newRow("slower than live") << QByteArray("0.5") << 1.0;
    QTest::newRow("negative") << QByteArray("-7") << 1.0;
    // This one parses as a number, so the row checks the upper bound and not the parsing.
    QTest::newRow("beyond the bound") << QByteArray("1e9") << 1.0;
    QTest::newRow("not a number") << QByteArray("fast") << 1.0;
    QTest::newRow("comma decimal") << QByteArray("2,5") << 1.0;
    QTest::newRow("infinite") << QByteArray("inf") << 1.0;
}

void TestHostSettings::data_speed()
{
    QFETCH(QByteArray, value);
    QFETCH(double, speed);
    // Only the "unset" row holds a null array; skipping qputenv there keeps the variable truly
    // absent and not merely empty.
    if (!value.isNull())
        qputenv(DATA_SPEED_ENV_VAR, value);
    QCOMPARE(Settings::from_environment().data_speed(), speed);
}

void TestHostSettings::host_without_trailing_slash()
{
    // Two slashes at the end, and both have to go.
    qputenv("VANTREL_SWPC_URL", "http://127.0.0.1:8080//");
    QCOMPARE(Settings::from_environment().host(Host::SwpcData), u"http://127.0.0.1:8080"_s);
    // The variable is still set here, so this shows that a default-constructed Settings takes no
    // notice of the environment.
    QCOMPARE(Settings().host(Host::SwpcData), u"https://services.swpc.noaa.gov"_s);
}

QTEST_GUILESS_MAIN(TestHostSettings)
#include "tst_hostsettings.moc"
