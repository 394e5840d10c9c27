// The session bus check at start: a bus that accepts connections and never
// answers is found out within the wait, whatever the address's form; a
// working bus, an address that fails fast anyway, and other transports pass.

#include "app/sessionbus.h"

#include "tests/support/privatebus.h"
#include "tests/support/silentsocket.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Limit given to each direct probe. The start test further down passes no limit to
// leave_silent_session_bus(), so changing this value does not affect it.
constexpr std::chrono::milliseconds WAIT{300};

} // namespace

// Has to stand outside every namespace with the type's full name, because the macro specialises a
// Qt template.
Q_DECLARE_METATYPE(vantrel::SessionBusState)

class TestSessionBus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_silent_bus_is_found_out_data();
    void a_silent_bus_is_found_out();
    void a_working_bus_answers();
    void other_addresses_are_not_checked_data();
    void other_addresses_are_not_checked();

private:
    QTemporaryDir m_dir;
};

void TestSessionBus::a_silent_bus_is_found_out_data()
{
    QTest::addColumn<QString>("socket_name"); // in the test's folder unless abstract
    QTest::addColumn<bool>("abstract");
    QTest::addColumn<QString>("address"); // %1: the socket's path or name
    QTest::addColumn<int>("probes");
    QTest::newRow("path") << u"bus"_s << false << u"unix:path=%1,guid=0123"_s << 1;
    // The socket's file name really contains the comma. The address carries it as "b%2cus", so the
    // probe finds the socket only if it splits at commas first and decodes afterwards.
    QTest::newRow("path with an escaped comma") << u"b,us"_s << false << u"unix:guid=0123,path=%1"_s << 1;
    QTest::newRow("abstract name") << u"vantrel-test-silent-bus"_s << true << u"unix:abstract=%1"_s << 1;
    QTest::newRow("first of a list") << u"bus"_s << false << u"unix:path=%1;tcp:host=localhost,port=1"_s << 1;
    // After two connections the backlog is full: a new one waits to be accepted.
    QTest::newRow("backlog full") << u"full"_s << false << u"unix:path=%1"_s << 4;
}

void TestSessionBus::a_silent_bus_is_found_out()
{
    QFETCH(QString, socket_name);
    QFETCH(bool, abstract);
    QFETCH(QString, address);
    QFETCH(int, probes);
    // Abstract names are not tied to a folder, so the process id keeps test runs at the same time
    // from colliding.
    const QString name = abstract ? socket_name + QString::number(::getpid()) : m_dir.filePath(socket_name);
    SilentSocket bus(name.toStdString(), abstract);
    QVERIFY(bus.listening());
    QString escaped = name;
    escaped.replace(u","_s, u"%2c"_s);
    const std::string full = address.arg(escaped).toStdString();
    // All rounds use one socket, so connections of earlier probes can pile up; the later ones must
    // still end in Silent.
    for (int i = 0; i < probes; ++i)
        QCOMPARE(probe_session_bus(full, WAIT), SessionBusState::Silent);
}

void TestSessionBus::a_working_bus_answers()
{
    PrivateBus bus;
    QVERIFY2(bus.is_running(), "dbus-daemon did not start");
    // The counterpart to the silent rows: a probe that called every socket silent would fail here.
    QCOMPARE(probe_session_bus(bus.address().toStdString(), WAIT), SessionBusState::Answers);
}

void TestSessionBus::other_addresses_are_not_checked_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("nothing listens") << u"unix:path=%1/none"_s;
    QTest::newRow("tcp") << u"tcp:host=127.0.0.1,port=1"_s;
    QTest::newRow("no socket named") << u"unix:guid=0123"_s;
    // arg() fills only %1, so the address ends in "bus%2", an escape that lacks its second hex
    // digit.
    QTest::newRow("a broken escape") << u"unix:path=%1/bus%2"_s;
    QTest::newRow("empty") << QString();
}

void TestSessionBus::other_addresses_are_not_checked()
{
    QFETCH(QString, address);
    // arg() prints a warning when the text has no place marker, so rows without one skip it.
    if (address.contains(u"%1"_s))
        address = address.arg(m_dir.path());
    QCOMPARE(probe_session_bus(address.toStdString(), WAIT), SessionBusState::NotChecked);
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
