// The session bus check at start: a bus that accepts connections and never
// answers, or that authenticates and then never answers Hello, is found out
// within the wait, whatever the address's form; a
// working bus, an address that fails fast anyway, and other transports pass.
// Every address D-Bus would use is checked, and only the silent ones are
// left out of the run's environment.

#include "ui/desktop/sessionbus.h"

#include "tests/support/privatebus.h"
#include "tests/support/scopedenv.h"
#include "tests/support/silentsocket.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The limit given to each probe. A silent bus is known only by this time running out, so a longer
// value slows those rows, the one with four probes most, while a working bus has to answer within
// it.
constexpr std::chrono::milliseconds WAIT{300};

// What is written to stderr while it lives.
class StderrCapture final
{
    // Two copies would hold the same saved descriptor, and each would put it back and close it.
    Q_DISABLE_COPY_MOVE(StderrCapture)

public:
    explicit StderrCapture(const QString &file)
        : m_file(file)
    {
        // Text already buffered belongs to the old stderr; flushed after the switch, it would land
        // in the file and be taken for captured output.
        std::fflush(stderr);
        // A second descriptor for the real stderr, as the dup2 below closes the only other one
        // held here.
        m_saved = ::dup(STDERR_FILENO);
        const int fd =
            ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Covers a test that leaves early at a failed check, before text() was called.
    ~StderrCapture() { restore(); }
    // Ends the capture as well: stderr is put back first, which also flushes what is still
    // buffered into the file, and only then is the file read. Anything written later is not in the
    // result.
    QString text()
    {
        restore();
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    void restore()
    {
        // Makes a second call do nothing. After text() the destructor still comes here, and by
        // then the saved descriptor is closed.
        if (m_saved < 0)
            return;
        // Must come before the switch back, while descriptor 2 is still the file; otherwise the
        // last captured text would go to the real stderr.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_file;
    // Below zero: there is nothing to put back.
    int m_saved = -1;
};

// A variable of this process; null when unset.
QString variable_value(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

} // namespace

// The macro specialises a template of the global namespace, so it stands outside the unnamed one
// and gives the type's full name.
Q_DECLARE_METATYPE(vantrel::SessionBusState)

class TestSessionBus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_silent_bus_is_found_out_data();
    void a_silent_bus_is_found_out();
    void a_bus_that_never_answers_hello_is_found_out();
    void a_working_bus_answers();
    void other_addresses_are_not_checked_data();
    void other_addresses_are_not_checked();
    void the_start_leaves_out_each_silent_address_data();
    void the_start_leaves_out_each_silent_address();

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
    // In a D-Bus address a comma parts the key=value pairs, so one within a path is written %2c.
    // The probe has to decode it to find the socket file, whose real name has the plain comma. The
    // guid comes first here, so the path is not the first key either.
    QTest::newRow("path with an escaped comma") << u"b,us"_s << false << u"unix:guid=0123,path=%1"_s << 1;
    // An abstract name has no file behind it; the socket is found by its name alone.
    QTest::newRow("abstract name") << u"vantrel-test-silent-bus"_s << true << u"unix:abstract=%1"_s << 1;
    // One silent address is enough for the whole list to count as silent, though another transport
    // follows it.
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
    // Abstract names are shared by the processes of the machine's network namespace rather than
    // kept in a folder, so the process id keeps two runs at the same time apart.
    const QString name = abstract ? socket_name + QString::number(::getpid()) : m_dir.filePath(socket_name);
    SilentSocket bus(name.toStdString(), abstract);
    QVERIFY(bus.listening());
    QString escaped = name;
    // Only the address is escaped; the socket above was bound to the unescaped name. For "b,us"
    // the address ends in "b%2cus". The %2 in it is not taken for a place marker, as arg() does
    // not look again at the text it puts in.
    escaped.replace(u","_s, u"%2c"_s);
    const std::string full = address.arg(escaped).toStdString();
    for (int i = 0; i < probes; ++i)
        QCOMPARE(probe_session_bus(full, WAIT), SessionBusState::Silent);
}

void TestSessionBus::a_bus_that_never_answers_hello_is_found_out()
{
    const QString path = m_dir.filePath(u"greets"_s);
    GreetOnlyBus bus(path.toStdString());
    QVERIFY(bus.listening());
    // Connecting works and so does the authentication, so only waiting for the answer to Hello can
    // tell this bus from a working one.
    QCOMPARE(probe_session_bus("unix:path=" + path.toStdString(), WAIT), SessionBusState::Silent);
}

void TestSessionBus::a_working_bus_answers()
{
    PrivateBus bus;
    QVERIFY2(bus.is_running(), "dbus-daemon did not start");
    QCOMPARE(probe_session_bus(bus.address().toStdString(), WAIT), SessionBusState::Answers);
}

// NotChecked covers two kinds of address here: those that cannot be probed, and those that fail at
// once and so hold nobody up.
void TestSessionBus::other_addresses_are_not_checked_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("nothing listens") << u"unix:path=%1/none"_s;
    QTest::newRow("tcp") << u"tcp:host=127.0.0.1,port=1"_s;
    // A guid alone says which bus is meant, not where it is: there is neither a path nor an
    // abstract name to connect to.
    QTest::newRow("no socket named") << u"unix:guid=0123"_s;
    // arg() fills only the lowest marker, so with the folder /tmp/x this becomes
    // "unix:path=/tmp/x/bus%2": a percent sign followed by one hex digit where an escape needs
    // two.
    QTest::newRow("a broken escape") << u"unix:path=%1/bus%2"_s;
    QTest::newRow("empty") << QString();
}

void TestSessionBus::other_addresses_are_not_checked()
{
    QFETCH(QString, address);
    // arg() prints a warning when the text has no marker, as in the tcp, guid and empty rows.
    if (address.contains(u"%1"_s))
        address = address.arg(m_dir.path());
    QCOMPARE(probe_session_bus(address.toStdString(), WAIT), SessionBusState::NotChecked);
}

void TestSessionBus::the_start_leaves_out_each_silent_address_data()
{
    // {dir}: a folder with a silent socket "silent" and nothing at "none";
    // {run}: the runtime folder; {bus}: a working bus; {port}: a silent tcp port;
    // {greets}: a bus that authenticates and never answers Hello.
    QTest::addColumn<QString>("variable");     // null: unset
    QTest::addColumn<QString>("runtime_bus");  // what {run}/bus is: "", "silent" or "working"
    QTest::addColumn<QString>("for_the_run");  // the variable afterwards; null: unset
    QTest::addColumn<QStringList>("left_out"); // named on stderr
    const QString silent = u"unix:path={dir}/silent"_s;
    // The variable cannot simply stay unset here: D-Bus would then go to the runtime folder's
    // socket, the silent one. It is expected to hold an address that leads to no bus.
    QTest::newRow("unset, silent socket in the runtime folder")
        << QString() << u"silent"_s << u"disabled:"_s << QStringList{u"unix:path={run}/bus"_s};
    QTest::newRow("unset, working bus in the runtime folder")
        << QString() << u"working"_s << QString() << QStringList();
    QTest::newRow("unset, nothing in the runtime folder")
        << QString() << QString() << QString() << QStringList();
    // The first address fails at once, which is not silence, so it stays and only the second is
    // named.
    QTest::newRow("second of a list silent") << u"unix:path={dir}/none;"_s + silent << QString()
                                             << u"unix:path={dir}/none"_s << QStringList{silent};
    QTest::newRow("silent, then a working bus")
        << silent + u";{bus}"_s << QString() << u"{bus}"_s << QStringList{silent};
    // A client takes the first address that works and never gets to the silent one behind it, so
    // the variable is left as it was and nothing is printed.
    QTest::newRow("a working bus, then a silent one")
        << u"{bus};"_s + silent << QString() << u"{bus};"_s + silent << QStringList();
    QTest::newRow("never answers hello, then a working bus")
        << u"unix:path={greets};{bus}"_s << QString() << u"{bus}"_s << QStringList{u"unix:path={greets}"_s};
    QTest::newRow("silent tcp on the loopback")
        << u"tcp:host=127.0.0.1,port={port}"_s << QString() << u"disabled:"_s
        << QStringList{u"tcp:host=127.0.0.1,port={port}"_s};
    // The family keeps localhost from being looked up as an IPv6 address. The other keys must come
    // through unchanged into the printed address.
    QTest::newRow("silent tcp at localhost")
        << u"tcp:host=localhost,port={port},family=ipv4"_s << QString() << u"disabled:"_s
        << QStringList{u"tcp:host=localhost,port={port},family=ipv4"_s};
}

void TestSessionBus::the_start_leaves_out_each_silent_address()
{
    QFETCH(QString, variable);
    QFETCH(QString, runtime_bus);
    QFETCH(QString, for_the_run);
    QFETCH(QStringList, left_out);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"run"_s));
    const QString run = dir.filePath(u"run"_s);
    // The silent sockets and both buses are started for every row, used or not, so that any
    // placeholder can be filled in.
    SilentSocket silent(dir.filePath(u"silent"_s).toStdString(), false);
    QVERIFY(silent.listening());
    SilentTcpSocket silent_tcp;
    QVERIFY(silent_tcp.port() != 0);
    GreetOnlyBus greets(dir.filePath(u"greets"_s).toStdString());
    QVERIFY(greets.listening());
    PrivateBus bus;
    QVERIFY2(bus.is_running(), "dbus-daemon did not start");
    // Filled in one kind of row only, but declared out here so that the socket goes on listening
    // until the function ends.
    std::optional<SilentSocket> runtime_socket;
    if (runtime_bus == u"silent"_s) {
        runtime_socket.emplace((run + u"/bus"_s).toStdString(), false);
        QVERIFY(runtime_socket->listening());
    } else if (runtime_bus == u"working"_s) {
        // Connecting through the link reaches the daemon's own socket, so {run}/bus is a working
        // bus at another path.
        QVERIFY(QFile::link(bus.socket_path(), run + u"/bus"_s));
    }
    // Turns a row's placeholders into this run's paths, address and port. With the folder /tmp/x,
    // "unix:path={dir}/none" becomes "unix:path=/tmp/x/none". The same function fills the input
    // and the expected values, so they agree on names known only now. Null is handed back as null,
    // the rows' sign for an unset variable.
    const auto filled = [&](QString text) {
        if (text.isNull())
            return text;
        return text.replace(u"{dir}"_s, dir.path())
            .replace(u"{run}"_s, run)
            .replace(u"{greets}"_s, dir.filePath(u"greets"_s))
            .replace(u"{bus}"_s, bus.address())
            .replace(u"{port}"_s, QString::number(silent_tcp.port()));
    };

    // Both variables must be set before the call below: the first gives the addresses, the second
    // the folder to use when the first is unset.
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", filled(variable).toLocal8Bit());
    const ScopedEnv runtime_dir("XDG_RUNTIME_DIR", run.toLocal8Bit());
    // Begins only after the servers are up, so that their own messages are not counted among the
    // lines below.
    StderrCapture stderr_text(dir.filePath(u"stderr"_s));
    leave_silent_session_bus();
    const QString said = stderr_text.text();

    QCOMPARE(variable_value("DBUS_SESSION_BUS_ADDRESS"), filled(for_the_run));
    // The text after the last newline is empty and is dropped, so no output gives no lines, as the
    // rows with nothing left out expect.
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), left_out.size());
    // Lines are matched by position: the addresses must be reported in the order the row lists
    // them.
    for (qsizetype i = 0; i < left_out.size(); ++i)
        QVERIFY2(lines[i].contains(u"session bus ("_s + filled(left_out[i]) + u") does not answer"_s),
                 qPrintable(said));
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
