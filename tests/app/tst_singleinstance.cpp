// One monitor per data folder, decided in-process: the lock, the socket and
// the answer between two instances of the class in one temporary folder.
// Runs of the real program are in tests/e2e/tst_secondstart.cpp.

#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace vantrel {

// Readable failures of QCOMPARE on a start's role.
char *toString(const StartRole &role)
{
    switch (role) {
    case StartRole::Monitor:
        return qstrdup("Monitor");
    case StartRole::HandedOver:
        return qstrdup("HandedOver");
    case StartRole::NoAnswer:
        return qstrdup("NoAnswer");
    case StartRole::LockFailed:
        return qstrdup("LockFailed");
    }
    return qstrdup("?");
}

} // namespace vantrel

namespace {

QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void second_start_hands_over_data();
    void second_start_hands_over();
    void second_start_waits_for_a_starting_instance();
    void silent_holder_gets_no_second_monitor_data();
    void silent_holder_gets_no_second_monitor();
    void different_folders_are_different_instances();
    void folder_is_free_after_quit_data();
    void folder_is_free_after_quit();
    void socket_name_is_short_for_a_long_path();

private:
    QString lock_path() const { return m_folder->filePath(QLatin1StringView(INSTANCE_LOCK_FILE)); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSingleInstance::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestSingleInstance::cleanup()
{
    m_folder.reset();
}

void TestSingleInstance::second_start_hands_over_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same path") << u""_s;
    QTest::newRow("trailing slash") << u"/"_s;
    QTest::newRow("dot segments") << u"/sub/.."_s;
    QTest::newRow("through a symbolic link") << u"link"_s;
}

void TestSingleInstance::second_start_hands_over()
{
    QFETCH(QString, spelling);
    QVERIFY(QDir(m_folder->path()).mkdir(u"sub"_s));
    QString second_path = m_folder->path() + spelling;
    QTemporaryDir links; // removing it removes the link, not the folder
    if (spelling == u"link"_s) {
        second_path = links.filePath(u"link"_s);
        QVERIFY(QFile::link(m_folder->path(), second_path));
    }

    SingleInstance first(m_folder->path());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    QCOMPARE(first.start(), StartRole::Monitor);
    const QByteArray lock_before = read_all(lock_path());
    QVERIFY(!lock_before.isEmpty());

    SingleInstance second(second_path);
    QCOMPARE(second.start(), StartRole::HandedOver);
    QCOMPARE(shown.count(), 1);
    // The second start changed nothing in the folder.
    QCOMPARE(read_all(lock_path()), lock_before);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files),
             QStringList{QLatin1StringView(INSTANCE_LOCK_FILE)});
}

void TestSingleInstance::second_start_waits_for_a_starting_instance()
{
    // The first start holds the lock a moment before it listens.
    QLockFile starting(lock_path());
    QVERIFY(starting.tryLock(0));
    SingleInstance first(m_folder->path());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    QTimer::singleShot(HANDOVER_TIMEOUT_MS / 4, &first, [&] {
        starting.unlock();
        QCOMPARE(first.start(), StartRole::Monitor);
    });

    SingleInstance second(m_folder->path());
    QCOMPARE(second.start(), StartRole::HandedOver);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::silent_holder_gets_no_second_monitor_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("lock held, nobody listening") << false;
    QTest::newRow("lock held, listening but never answering") << true;
}

void TestSingleInstance::silent_holder_gets_no_second_monitor()
{
    QFETCH(bool, listening);
    // A hung instance: it holds the lock, and at most accepts the connection.
    QLockFile held(lock_path());
    held.setStaleLockTime(std::chrono::milliseconds::zero());
    QVERIFY(held.tryLock(0));
    QLocalServer hung;
    if (listening) {
        QLocalServer::removeServer(SingleInstance::server_name(m_folder->path()));
        QVERIFY(hung.listen(SingleInstance::server_name(m_folder->path())));
    }
    const QByteArray lock_before = read_all(lock_path());

    SingleInstance second(m_folder->path());
    QCOMPARE(second.start(), StartRole::NoAnswer);
    QCOMPARE(read_all(lock_path()), lock_before);
    const StartReport report = SingleInstance::report(StartRole::NoAnswer, m_folder->path());
    QCOMPARE(report.exit_code, 1);
    QVERIFY(report.to_stderr);
}

void TestSingleInstance::different_folders_are_different_instances()
{
    QTemporaryDir other;
    SingleInstance first(m_folder->path());
    SingleInstance second(other.path());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    QCOMPARE(first.start(), StartRole::Monitor);
    QCOMPARE(second.start(), StartRole::Monitor);
    QCOMPARE(shown.count(), 0);
    QVERIFY(QFileInfo::exists(other.filePath(QLatin1StringView(INSTANCE_LOCK_FILE))));
    QVERIFY(SingleInstance::server_name(m_folder->path()) != SingleInstance::server_name(other.path()));
}

void TestSingleInstance::folder_is_free_after_quit_data()
{
    QTest::addColumn<bool>("through_event_loop");
    QTest::newRow("release") << false;
    QTest::newRow("event loop quits") << true;
}

void TestSingleInstance::folder_is_free_after_quit()
{
    QFETCH(bool, through_event_loop);
    SingleInstance first(m_folder->path());
    QCOMPARE(first.start(), StartRole::Monitor);
    // Where a local server of that name lives on Unix.
    const QString socket_path =
        QDir(QDir::tempPath()).filePath(SingleInstance::server_name(m_folder->path()));
    QVERIFY(QFileInfo::exists(socket_path));

    if (through_event_loop) {
        // What the quit sequence ends with.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
    } else {
        first.release();
    }
    QVERIFY(!QFileInfo::exists(lock_path()));
    QVERIFY(!QFileInfo::exists(socket_path));

    SingleInstance next(m_folder->path());
    QCOMPARE(next.start(), StartRole::Monitor);
}

void TestSingleInstance::socket_name_is_short_for_a_long_path()
{
    const QString deep = m_folder->path() + u"/a"_s.repeated(150);
    QVERIFY(QDir().mkpath(deep));
    SingleInstance first(deep);
    QCOMPARE(first.start(), StartRole::Monitor);
    QVERIFY(SingleInstance::server_name(deep).size() < 40);
    SingleInstance second(deep);
    QCOMPARE(second.start(), StartRole::HandedOver);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
