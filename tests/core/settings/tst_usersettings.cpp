// The settings kept between runs: defaults when there is no file, what was
// set read back by the next run, and a broken, unreadable or oversized file
// giving the defaults and one line on standard error, never a failure.

#include "core/settings/usersettings.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// False if the file can't be opened or takes fewer bytes than given. QFile does not create missing
// folders, so the tests that write to m_path run mkpath() first.
bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty. The callers compare with text that is not empty, so
// a failed read fails the test instead of passing unseen.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Most tests follow one path: put something, or nothing, at m_path, build a UserSettings on it,
// then check the values, the problems() list and what is left on disk. A second UserSettings on
// the same path stands for the next run of the program.
class TestUserSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void the_table_holds_every_setting_once_with_a_valid_default();
    void no_file_gives_the_defaults_and_writes_nothing();
    void what_is_set_is_read_by_the_next_run();
    void values_a_user_wrote_by_hand_are_read();
    void nonsense_gives_the_default_and_one_line_data();
    void nonsense_gives_the_default_and_one_line();
    void refused_values_change_nothing();
    void a_password_makes_the_file_the_owners_alone();
    void a_choice_reads_and_writes_as_its_place_in_the_list();
    void oversized_file_is_neither_read_nor_overwritten();
    void unreadable_file_gives_the_defaults();
    void folder_in_place_of_the_file_gives_the_defaults();
    void a_link_is_neither_read_nor_written_through();
    void a_pipe_in_place_of_the_file_is_refused_at_once();
    void values_read_back_as_written_data();
    void values_read_back_as_written();
    void rehearsal_keeps_its_settings_beside_its_flare_log();

private:
    // Replaced by init() before each slot and each data row; dropping the old folder deletes it
    // with all that the last test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Gives each slot and each data row an empty folder of its own, so no test sees another's file or
// touches the user's real settings.
void TestUserSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is made here, not the "Vantrel" folder in it. A test that plants something at
    // the path has to create that folder, while the others leave it to UserSettings when it first
    // writes.
    m_path = m_dir->filePath(u"Vantrel/Vantrel.conf"_s);
}

// The sets drop duplicates, so a set as large as the table proves that no setting and no key
// occurs twice in it.
void TestUserSettings::the_table_holds_every_setting_once_with_a_valid_default()
{
    QSet<int> settings;
    QSet<QString> keys;
    for (const UserSettingSpec &spec : USER_SETTINGS) {
        settings.insert(int(spec.setting));
        keys.insert(QLatin1StringView(spec.key));
        // Addresses are compared, not contents: the lookup must lead back to this very entry, so
        // an entry out of place or listed twice fails here.
        QCOMPARE(&user_setting_spec(spec.setting), &spec);
        // A default has to pass the same check as a text for that setting; the key is printed to
        // tell which one did not.
        QVERIFY2(valid_user_setting_text(spec, QLatin1StringView(spec.default_text)), spec.key);
    }
    QCOMPARE(settings.size(), qsizetype(USER_SETTINGS.size()));
    QCOMPARE(keys.size(), qsizetype(USER_SETTINGS.size()));
}

// Reading alone must leave the disk as it was, and a missing file is the normal first run, not a
// problem to report.
void TestUserSettings::no_file_gives_the_defaults_and_writes_nothing()
{
    const UserSettings settings(m_path);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 10);
    QCOMPARE(settings.decimal(UserSetting::Opacity), 0.88);
    QCOMPARE(settings.flag(UserSetting::AlwaysOnTop), false);
    QCOMPARE(settings.choice(UserSetting::GraphScale), u"linear"_s);
    QCOMPARE(settings.choice(UserSetting::GraphSpan), u"6"_s);
    QVERIFY(settings.geometry(UserSetting::MonitorGeometry).isEmpty());
    QVERIFY(settings.problems().isEmpty());
    QVERIFY(!QFile::exists(m_path));
}

void TestUserSettings::what_is_set_is_read_by_the_next_run()
{
    // The length is passed because the bytes hold zeros, and a plain C string would end after the
    // first four. The 28 are 8 escaped bytes, 19 characters and the closing zero.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03\x00\x00 any bytes Qt wrote", 28);
    {
        // The inner scope ends this object's life before the next one is built, so what the second
        // reads can only have come from the file.
        UserSettings settings(m_path);
        settings.set_whole(UserSetting::PollInterval, 45);
        settings.set_decimal(UserSetting::Opacity, 0.6);
        settings.set_flag(UserSetting::AlwaysOnTop, true);
        settings.set_choice(UserSetting::GraphScale, u"log"_s);
        settings.set_choice(UserSetting::GraphSpan, u"72"_s);
        settings.set_geometry(UserSetting::GraphGeometry, geometry);
        settings.set_flag(UserSetting::Sounds, false);
        settings.set_text(UserSetting::Station, u"JO62qm"_s);
        // Quotes, a semicolon, an equals sign and a comma all mean something in an INI file, so
        // this text survives only if writing and reading agree on how to escape them.
        settings.set_text(UserSetting::CommandArguments, u"--text \"Flare; $CLASS\" =,%"_s);
        // Written as each changes, not only at the end of the run.
        QVERIFY(QFile::exists(m_path));
    }
    const UserSettings next(m_path);
    QVERIFY2(next.problems().isEmpty(), qPrintable(next.problems().join(u'\n')));
    QCOMPARE(next.whole(UserSetting::PollInterval), 45);
    QCOMPARE(next.decimal(UserSetting::Opacity), 0.6);
    QCOMPARE(next.flag(UserSetting::AlwaysOnTop), true);
    QCOMPARE(next.choice(UserSetting::GraphScale), u"log"_s);
    QCOMPARE(next.choice(UserSetting::GraphSpan), u"72"_s);
    QCOMPARE(next.geometry(UserSetting::GraphGeometry), geometry);
    // Setting one window's geometry must not show up under the other's.
    QVERIFY(next.geometry(UserSetting::MonitorGeometry).isEmpty());
    QCOMPARE(next.flag(UserSetting::Sounds), false);
    QCOMPARE(next.text_value(UserSetting::Station), u"JO62qm"_s);
    QCOMPARE(next.text_value(UserSetting::CommandArguments), u"--text \"Flare; $CLASS\" =,%"_s);
    // Plain text a user can read, with a "." decimal point in every locale.
    const QByteArray text = read_file(m_path);
    // Opacity is written with two decimals, so 0.6 appears as 0.60 and still reads back as 0.6.
    QVERIFY2(text.contains("opacity=0.60"), text.constData());
    QVERIFY2(text.contains("poll_interval_sec=45"), text.constData());
}

void TestUserSettings::values_a_user_wrote_by_hand_are_read()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    // The last section is one the program does not know. It must not count as a problem, or a
    // harmless extra entry would give the user a complaint at each start.
    QVERIFY(write_file(m_path, "[monitor]\npoll_interval_sec=120\nopacity=0.5\nalways_on_top=true\n"
                               "[graph]\nscale=log\nspan_hours=24\n[unknown]\nkey=kept as it is\n"));
    const UserSettings settings(m_path);
    QVERIFY(settings.problems().isEmpty());
    QCOMPARE(settings.whole(UserSetting::PollInterval), 120);
    QCOMPARE(settings.decimal(UserSetting::Opacity), 0.5);
    QCOMPARE(settings.flag(UserSetting::AlwaysOnTop), true);
    QCOMPARE(settings.choice(UserSetting::GraphScale), u"log"_s);
    QCOMPARE(settings.choice(UserSetting::GraphSpan), u"24"_s);
}

// The expected columns hold the defaults in each row, 10, 0.88 and "6": the bad value has to fall
// back, and the settings it does not touch have to stay at theirs. A row brings its own section
// heading along with the key.
void TestUserSettings::nonsense_gives_the_default_and_one_line_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("interval");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("span");

    QTest::newRow("interval below range") << QByteArray("[monitor]\npoll_interval_sec=5") << 10 << 0.88 << u"6"_s;
    QTest::newRow("interval above range") << QByteArray("[monitor]\npoll_interval_sec=3600") << 10 << 0.88 << u"6"_s;
    QTest::newRow("interval not whole") << QByteArray("[monitor]\npoll_interval_sec=12.5") << 10 << 0.88 << u"6"_s;
    QTest::newRow("interval a word") << QByteArray("[monitor]\npoll_interval_sec=often") << 10 << 0.88 << u"6"_s;
    QTest::newRow("opacity below half") << QByteArray("[monitor]\nopacity=0.1") << 10 << 0.88 << u"6"_s;
    // The quotes keep "0,7" a single text, so the row is about the comma as a decimal point.
    // Without them Qt's INI rules would make a list of it, which is the case of the "opacity a
    // list" row.
    QTest::newRow("opacity decimal comma") << QByteArray("[monitor]\nopacity=\"0,7\"") << 10 << 0.88 << u"6"_s;
    QTest::newRow("opacity nan") << QByteArray("[monitor]\nopacity=nan") << 10 << 0.88 << u"6"_s;
    QTest::newRow("opacity a list") << QByteArray("[monitor]\nopacity=0.7, 0.8") << 10 << 0.88 << u"6"_s;
    // A sound number, yet refused: the span is picked from a list of choices, not from a range.
    QTest::newRow("span not offered") << QByteArray("[graph]\nspan_hours=12") << 10 << 0.88 << u"6"_s;
    QTest::newRow("geometry not base64") << QByteArray("[windows]\nmonitor=%%%not base64%%%") << 10 << 0.88 << u"6"_s;
    QTest::newRow("geometry far too long")
        << QByteArray("[windows]\nmonitor=") + QByteArray(4096, 'A') << 10 << 0.88 << u"6"_s;
    // The first two letters of a Maidenhead locator run from A to R, so ZZ names no field.
    QTest::newRow("station not a locator") << QByteArray("[station]\nlocation=ZZ99") << 10 << 0.88 << u"6"_s;
    QTest::newRow("station far too long")
        << QByteArray("[station]\nlocation=") + QByteArray(200, '1') << 10 << 0.88 << u"6"_s;
    // The explicit length is needed here too, as the very first byte is zero and the array would
    // otherwise be empty.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\xc3(", 10) << 10 << 0.88 << u"6"_s;
}

// One bad entry costs only itself: the value falls back to its default, its neighbour is still
// read, and the user gets a single line about it.
void TestUserSettings::nonsense_gives_the_default_and_one_line()
{
    QFETCH(QByteArray, line);
    QFETCH(int, interval);
    QFETCH(double, opacity);
    QFETCH(QString, span);

    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    // A good value beside the bad one is still read.
    QVERIFY(write_file(m_path, "[graph]\nscale=log\n" + line + "\n"));
    const UserSettings settings(m_path);
    QCOMPARE(settings.whole(UserSetting::PollInterval), interval);
    QCOMPARE(settings.decimal(UserSetting::Opacity), opacity);
    QCOMPARE(settings.choice(UserSetting::GraphSpan), span);
    QVERIFY(settings.geometry(UserSetting::MonitorGeometry).isEmpty());
    QCOMPARE(settings.choice(UserSetting::GraphScale), u"log"_s);
    QVERIFY2(settings.problems().size() <= 1, qPrintable(settings.problems().join(u'\n')));
    // Garbage may pass without a word or give one line, depending on what can be made of it. Each
    // of the other rows must give exactly one.
    if (QTest::currentDataTag() != "binary garbage"_ba)
        QCOMPARE(settings.problems().size(), 1);
    for (const QString &problem : settings.problems())
        QVERIFY2(problem.startsWith(u"Vantrel: the settings file "_s), qPrintable(problem));
}

void TestUserSettings::a_password_makes_the_file_the_owners_alone()
{
    // Owner bits are left out of the mask, so the check is only that group and others can neither
    // read nor write.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther;
    {
        UserSettings settings(m_path);
        settings.set_text(UserSetting::MqttHost, u"broker.lan"_s);
        settings.set_text(UserSetting::MqttPassword, u"s3cret"_s);
        // Checked straight after the password is set, while the object still lives: the rights
        // must be tight by then and not only when the run ends.
        QCOMPARE(QFile::permissions(m_path) & others, QFileDevice::Permissions());
        // A later write keeps it so.
        settings.set_whole(UserSetting::MqttPort, 8883);
        // A write that made the file anew with the usual rights would open it up again, though the
        // password itself did not change.
        QCOMPARE(QFile::permissions(m_path) & others, QFileDevice::Permissions());
    }
    const UserSettings next(m_path);
    QCOMPARE(next.text_value(UserSetting::MqttPassword), u"s3cret"_s);
    QCOMPARE(next.whole(UserSetting::MqttPort), 8883);
}

// Each value breaks its setting's own rule. The setters return nothing to the test, so a refusal
// shows only in the old value staying and in no file being made.
void TestUserSettings::refused_values_change_nothing()
{
    UserSettings settings(m_path);
    settings.set_whole(UserSetting::PollInterval, 3);
    settings.set_decimal(UserSetting::Opacity, 1.5);
    settings.set_choice(UserSetting::GraphSpan, u"12"_s);
    settings.set_geometry(UserSetting::MonitorGeometry, QByteArray(4096, 'x'));
    // The last two letters of a locator run from A to X, so "zz" is out of range although the rest
    // is well formed.
    settings.set_text(UserSetting::Station, u"JO62zz"_s);
    // A line break inside a program name is refused outright, not cut off or escaped.
    settings.set_text(UserSetting::CommandProgram, u"relay\nrm -rf"_s);
    // One character over the limit, to catch a bound that is off by one.
    settings.set_text(UserSetting::CommandArguments, QString(UserSettings::MAX_TEXT_CHARS + 1, u'a'));
    QCOMPARE(settings.whole(UserSetting::PollInterval), 10);
    QCOMPARE(settings.decimal(UserSetting::Opacity), 0.88);
    QCOMPARE(settings.choice(UserSetting::GraphSpan), u"6"_s);
    QVERIFY(settings.geometry(UserSetting::MonitorGeometry).isEmpty());
    QVERIFY(settings.text_value(UserSetting::Station).isEmpty());
    QVERIFY(settings.text_value(UserSetting::CommandProgram).isEmpty());
    QVERIFY(settings.text_value(UserSetting::CommandArguments).isEmpty());
    QVERIFY(!QFile::exists(m_path));
}

// Indexes count from 0 in the order of the setting's list, so "linear" is 0 and "log" is 1.
// Changing the order of a list changes what an index means to its callers.
void TestUserSettings::a_choice_reads_and_writes_as_its_place_in_the_list()
{
    UserSettings settings(m_path);
    // The defaults: "linear" is the first scale, "M" the third class.
    QCOMPARE(settings.choice_index(UserSetting::GraphScale), 0);
    QCOMPARE(settings.choice_index(UserSetting::NotifyFromClass), 2);
    settings.set_choice_index(UserSetting::GraphScale, 1);
    // Place 0 of this list is "Off", which is why "M" as the third entry has index 2.
    settings.set_choice_index(UserSetting::NotifyFromClass, 0);
    QCOMPARE(settings.choice(UserSetting::GraphScale), u"log"_s);
    QCOMPARE(settings.choice(UserSetting::NotifyFromClass), u"Off"_s);
    QCOMPARE(settings.choice_index(UserSetting::GraphScale), 1);
    // Past the end of the list, or an empty place in it: nothing changes.
    settings.set_choice_index(UserSetting::GraphScale, 2);
    settings.set_choice_index(UserSetting::GraphScale, -1);
    QCOMPARE(settings.choice(UserSetting::GraphScale), u"log"_s);

    // The places have to survive the file as well, not just the object that set them.
    const UserSettings next(m_path);
    QCOMPARE(next.choice_index(UserSetting::GraphScale), 1);
    QCOMPARE(next.choice_index(UserSetting::NotifyFromClass), 0);
}

void TestUserSettings::oversized_file_is_neither_read_nor_overwritten()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    // The filler alone is as long as the limit, and the 31 bytes before it take the file over. The
    // 60 at the top is a valid value, so getting 10 proves that not even the start of the file was
    // used.
    const QByteArray big = "[monitor]\npoll_interval_sec=60\n" + QByteArray(UserSettings::MAX_FILE_BYTES, '#');
    QVERIFY(write_file(m_path, big));
    UserSettings settings(m_path);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 10);
    QCOMPARE(settings.problems().size(), 1);
    // The setter still works in memory, but the file must keep its bytes: writing would replace
    // content that was never read.
    settings.set_whole(UserSetting::PollInterval, 30);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 30); // for this run
    QCOMPARE(read_file(m_path), big);
}

void TestUserSettings::unreadable_file_gives_the_defaults()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    const QByteArray text = "[monitor]\npoll_interval_sec=60\n";
    QVERIFY(write_file(m_path, text));
    // Writing stays allowed on purpose. The file could be overwritten, so only the program's own
    // restraint keeps its content when a setting changes.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    // Root is not held back by the permission bits. If the file opens all the same, the case can't
    // be set up and the test is skipped, not failed.
    QFile probe(m_path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("this user reads any file (root): no unreadable file to make");
    UserSettings settings(m_path);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 10);
    QCOMPARE(settings.problems().size(), 1);
    settings.set_whole(UserSetting::PollInterval, 30);
    // Reading has to be allowed again first, or read_file() would return nothing and the
    // comparison would fail for the wrong reason.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(read_file(m_path), text);
}

void TestUserSettings::folder_in_place_of_the_file_gives_the_defaults()
{
    // Creates a folder under the very name the file should have.
    QVERIFY(QDir().mkpath(m_path));
    UserSettings settings(m_path);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 10);
    QCOMPARE(settings.problems().size(), 1);
    settings.set_flag(UserSetting::AlwaysOnTop, true);
    // The attempt to save must leave the folder where it is, not clear it away to make room for a
    // file.
    QVERIFY(QFileInfo(m_path).isDir());
}

// Following the link would let the settings read or change a file that belongs to something else.
// The target holds a valid 60, so the default of 10 shows that the link was not followed.
void TestUserSettings::a_link_is_neither_read_nor_written_through()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    const QString target = m_dir->filePath(u"system.conf"_s);
    const QByteArray before = "[monitor]\npoll_interval_sec=60\n# someone else's file\n";
    QVERIFY(write_file(target, before));
    QVERIFY(QFile::link(target, m_path));

    UserSettings settings(m_path);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 10);
    QCOMPARE(settings.problems().size(), 1);
    QVERIFY2(settings.problems()[0].contains(u"symbolic link"_s), qPrintable(settings.problems()[0]));
    settings.set_whole(UserSetting::PollInterval, 30);
    QCOMPARE(settings.whole(UserSetting::PollInterval), 30); // for this run
    // The set above could not be saved either, but it must not add a second line about the same
    // link.
    QCOMPARE(settings.problems().size(), 1); // said once
    QCOMPARE(read_file(target), before);
    // Replacing the link with a plain file would leave the target unharmed as well, so the link
    // itself is checked too.
    QVERIFY(QFileInfo(m_path).isSymLink());
}

// Opening a pipe for reading normally waits until someone opens it for writing, so a program that
// just opened its settings file would hang here at the start.
void TestUserSettings::a_pipe_in_place_of_the_file_is_refused_at_once()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    const QByteArray fifo = QFile::encodeName(m_path);
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // A writer the reading would wait for, kept open only if it comes to that.
    auto read = std::async(std::launch::async, [this] {
        UserSettings settings(m_path);
        settings.set_whole(UserSetting::PollInterval, 30);
        return settings.problems().size();
    });
    // The future of std::async waits for its thread when destroyed, so leaving while the reader is
    // stuck would hang the test. The reader is therefore released before QFAIL returns.
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Opening for reading and writing does not wait for another side on Linux, and it gives
        // the stuck reader its writer. Closing it then lets the reader see the end of the pipe.
        const int writer = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
        ::close(writer);
        read.wait();
        QFAIL("reading the settings waited on the pipe");
    }
    // One line covers both the load and the write that was refused.
    QCOMPARE(read.get(), qsizetype(1));
    struct stat entry = {};
    // Still a pipe, so saving did not put a regular file in its place.
    QVERIFY(::stat(fifo.constData(), &entry) == 0 && S_ISFIFO(entry.st_mode));
}

void TestUserSettings::values_read_back_as_written_data()
{
    QTest::addColumn<QString>("station");
    QTest::newRow("locator") << u"JO62qm"_s;
    // A comma splits an unquoted INI value into a list, so this text must be written in quotes to
    // come back whole.
    QTest::newRow("latitude and longitude with a comma") << u"52.52, 13.40"_s;
}

void TestUserSettings::values_read_back_as_written()
{
    QFETCH(QString, station);
    const QByteArray geometry(300, '\xff'); // base64 with '/', '+' and '='
    {
        UserSettings settings(m_path);
        settings.set_text(UserSetting::Station, station);
        settings.set_geometry(UserSetting::MonitorGeometry, geometry);
        QCOMPARE(settings.text_value(UserSetting::Station), station);
    }
    // Read back by this program and as Qt reads an INI file.
    const UserSettings next(m_path);
    QVERIFY2(next.problems().isEmpty(), qPrintable(next.problems().join(u'\n')));
    QCOMPARE(next.text_value(UserSetting::Station), station);
    QCOMPARE(next.geometry(UserSetting::MonitorGeometry), geometry);
    // A second reader that shares no code with UserSettings. If the comma were left unquoted, Qt
    // would return a list of two, whose toString() is empty, and the comparison would fail.
    QSettings qt(m_path, QSettings::IniFormat);
    QCOMPARE(qt.value(u"station/location"_s).toString(), station);
}

// With the data folder variable set, the settings go straight into that folder, so a rehearsal
// leaves the user's own file alone.
void TestUserSettings::rehearsal_keeps_its_settings_beside_its_flare_log()
{
    qputenv("VANTREL_DATA_DIR", m_dir->path().toLocal8Bit());
    const QString rehearsal = UserSettings::default_path();
    // Unset before the first check, since a failing QCOMPARE leaves the function at once and the
    // variable would stay set for later tests. The last check needs it gone as well.
    qunsetenv("VANTREL_DATA_DIR");
    QCOMPARE(rehearsal, m_dir->filePath(u"settings.conf"_s));
    // Only the end is compared, because the folder before it depends on the user and the machine.
    QVERIFY2(UserSettings::default_path().endsWith(u"/Vantrel/Vantrel.conf"_s), qPrintable(UserSettings::default_path()));
}

QTEST_GUILESS_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
