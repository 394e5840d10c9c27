// Resource lookup next to the executable and in the extraction folder, and
// the per-user data folder.

#include "core/settings/apppaths.h"

#include "tests/support/scopedenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Builds small folder trees in temporary directories and checks which path the resource lookup
// picks from them, then where the per-user data folder ends up. The lookup gets its application
// and extraction folders as arguments, so its rows need no environment. The data folder tests set
// HOME or VANTREL_DATA_DIR first, because get_app_data_dir takes no folder from its caller. The
// last test covers the handover of the extraction folder through the environment, including what a
// child process inherits.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening for writing creates the file empty, and the QFile closes it on return. A parent
    // folder that could not be made shows up here as a failed open.
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestAppPaths final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resource_path_data();
    void resource_path();
    void app_dir_is_the_executables_folder();
    void data_dir_under_home();
    void data_dir_override();
    void data_dir_that_cannot_be_created();
    void data_paths_in_folder();
    void extraction_dir_is_taken_out_of_the_environment();
};

void TestAppPaths::resource_path_data()
{
    // Paths are relative to a temporary root holding "app" (the application
    // folder) and "ext" (the extraction folder, when the row uses one).
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("extracted");
    QTest::addColumn<QString>("expected");

    const QString wav = u"c-class-flare-detected.wav"_s;
    // The rows give each expected file a rival of lower rank. For sounds the order is sound, then
    // sounds, then the application folder itself.
    QTest::newRow("sound folder wins over sounds")
        << QStringList{u"app/sound/"_s + wav, u"app/sounds/"_s + wav} << wav << false << u"app/sound/"_s + wav;
    QTest::newRow("sounds folder") << QStringList{u"app/sounds/"_s + wav, u"app/"_s + wav} << wav << false
                                   << u"app/sounds/"_s + wav;
    QTest::newRow("sound next to the executable") << QStringList{u"app/"_s + wav} << wav << false
                                                  << u"app/"_s + wav;
    QTest::newRow("upper-case WAV is a sound")
        << QStringList{u"app/sound/ALERT.WAV"_s} << u"ALERT.WAV"_s << false << u"app/sound/ALERT.WAV"_s;
    // "sub/x.wav" is cut to "x.wav" before the search, so the file that matches the requested path
    // exactly must lose.
    QTest::newRow("only the base name counts for sounds")
        << QStringList{u"app/sound/x.wav"_s, u"app/sub/x.wav"_s} << u"sub/x.wav"_s << false
        << u"app/sound/x.wav"_s;
    // With no file found the result is still a path, the first candidate, not an empty string.
    QTest::newRow("missing sound: first candidate") << QStringList{} << wav << false << u"app/sound/"_s + wav;
    // touch() makes the parents of "inside", so the wav's own name becomes a folder in app/sound.
    // A lookup that asked only whether the path exists would stop there.
    QTest::newRow("a folder is not a file")
        << QStringList{u"app/sound/"_s + wav + u"/inside"_s, u"app/sounds/"_s + wav} << wav << false
        << u"app/sounds/"_s + wav;

    QTest::newRow("upper-case PNG is an image")
        << QStringList{u"app/images/ICON.PNG"_s} << u"ICON.PNG"_s << false << u"app/images/ICON.PNG"_s;
    QTest::newRow("img folder") << QStringList{u"app/img/solar_flare_icon.png"_s, u"app/solar_flare_icon.png"_s}
                                << u"solar_flare_icon.png"_s << false << u"app/img/solar_flare_icon.png"_s;
    QTest::newRow("missing image: first candidate")
        << QStringList{} << u"solar_flare_icon.png"_s << false << u"app/images/solar_flare_icon.png"_s;

    // Files that are neither sound nor image keep their folder: data/notes.txt is tried as given,
    // and only then as notes.txt.
    QTest::newRow("other file by its relative path")
        << QStringList{u"app/data/notes.txt"_s, u"app/notes.txt"_s} << u"data/notes.txt"_s << false
        << u"app/data/notes.txt"_s;
    QTest::newRow("other file by its base name")
        << QStringList{u"app/notes.txt"_s} << u"data/notes.txt"_s << false << u"app/notes.txt"_s;
    QTest::newRow("missing other file: relative path")
        << QStringList{} << u"data/notes.txt"_s << false << u"app/data/notes.txt"_s;

    // The whole application side is searched before the extraction folder: even its last sound
    // candidate beats the first extracted one.
    QTest::newRow("next to the executable wins over extracted")
        << QStringList{u"app/"_s + wav, u"ext/sound/"_s + wav} << wav << true << u"app/"_s + wav;
    QTest::newRow("extracted sound") << QStringList{u"ext/sounds/"_s + wav} << wav << true
                                     << u"ext/sounds/"_s + wav;
    // In the extraction folder the file's kind does not limit the search, so a wav is found under
    // images.
    QTest::newRow("extracted folders whatever the kind")
        << QStringList{u"ext/images/"_s + wav} << wav << true << u"ext/images/"_s + wav;
    QTest::newRow("extracted other file by its relative path")
        << QStringList{u"ext/data/notes.txt"_s} << u"data/notes.txt"_s << true << u"ext/data/notes.txt"_s;
    QTest::newRow("missing everywhere: first candidate next to the executable")
        << QStringList{} << wav << true << u"app/sound/"_s + wav;
    // The file lies in ext, but the row passes no extraction folder, so the answer is the
    // application side's first candidate.
    QTest::newRow("extraction folder ignored when none")
        << QStringList{u"ext/sound/"_s + wav} << wav << false << u"app/sound/"_s + wav;
}

void TestAppPaths::resource_path()
{
    QFETCH(QStringList, files);
    QFETCH(QString, requested);
    QFETCH(bool, extracted);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(u"app"_s));
    for (const QString &file : files)
        QVERIFY(touch(root.filePath(file)));

    const QString extract_dir = extracted ? root.filePath(u"ext"_s) : QString();
    // The qualifier is needed: inside the class the plain name would find the test slot of the
    // same name.
    QCOMPARE(vantrel::resource_path(requested, root.filePath(u"app"_s), extract_dir),
             root.filePath(expected));
}

void TestAppPaths::app_dir_is_the_executables_folder()
{
    QCOMPARE(app_dir(), QCoreApplication::applicationDirPath());
}

void TestAppPaths::data_dir_under_home()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ScopedEnv home_env("HOME", home.path().toLocal8Bit());
    // An override inherited from the shell would win over HOME and lead the test away from its
    // temporary folder.
    const ScopedEnv override_env("VANTREL_DATA_DIR", QByteArray());

    const QString expected = home.filePath(u".local/share/Vantrel"_s);
    QString error;
    QCOMPARE(get_app_data_dir(&error), expected);
    // The home started empty, so the call itself must have made .local, share and Vantrel.
    QVERIFY(QFileInfo(expected).isDir());
    QVERIFY(error.isEmpty());

    // An existing folder is no error, and what it holds stays.
    QVERIFY(touch(expected + u"/flares.csv"_s));
    // The same error string is passed again.
    QCOMPARE(get_app_data_dir(&error), expected);
    QVERIFY(QFileInfo::exists(expected + u"/flares.csv"_s));
}

void TestAppPaths::data_dir_override()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString wanted = root.filePath(u"deep/er/data"_s);
    const ScopedEnv override_env("VANTREL_DATA_DIR", wanted.toLocal8Bit());

    // The override is used exactly as given, with no Vantrel folder added, and all three missing
    // levels are created. The error argument may be left out.
    QCOMPARE(get_app_data_dir(), wanted);
    QVERIFY(QFileInfo(wanted).isDir());
}

void TestAppPaths::data_dir_that_cannot_be_created()
{
    // A regular file where a parent folder should be: creating fails even for root.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString blocker = root.filePath(u"home"_s);
    QVERIFY(touch(blocker));
    const ScopedEnv home_env("HOME", blocker.toLocal8Bit());
    const ScopedEnv override_env("VANTREL_DATA_DIR", QByteArray());

    QString error;
    // Failure is reported by an empty path together with a message. Only the folder's name is
    // looked for in the message, so its wording may change.
    QCOMPARE(get_app_data_dir(&error), QString());
    QVERIFY2(error.contains(QDir::toNativeSeparators(blocker + u"/.local/share/Vantrel"_s)), qPrintable(error));
}

void TestAppPaths::data_paths_in_folder()
{
    const DataPaths paths = DataPaths::in_folder(u"/home/someone/.local/share/Vantrel"_s);
    QCOMPARE(paths.flare_log_path, u"/home/someone/.local/share/Vantrel/flares.csv"_s);
    QCOMPARE(paths.cleanup_log_path, u"/home/someone/.local/share/Vantrel/cleanup.log"_s);
}

void TestAppPaths::extraction_dir_is_taken_out_of_the_environment()
{
    // What the packed file's stub hands the program is the program's alone:
    // a browser or CSV handler it starts, and a second start from one of
    // those, must not take the folder for theirs.
    const ScopedEnv packed("VANTREL_EXTRACT_DIR", "/tmp/vantrel-sfx-a1b2c3d4");
    // The call has to remember the folder as well as remove the variable, as extraction_dir() is
    // asked only after the variable is gone.
    vantrel::take_extraction_dir_from_environment();
    QVERIFY(!qEnvironmentVariableIsSet("VANTREL_EXTRACT_DIR"));
    QCOMPARE(vantrel::extraction_dir(), u"/tmp/vantrel-sfx-a1b2c3d4"_s);

    QProcess child;
    // A QProcess with no environment of its own inherits this process's, and env without arguments
    // prints it.
    child.start(u"env"_s, {});
    QVERIFY(child.waitForFinished(10000));
    const QByteArray environment = child.readAllStandardOutput();
    // PATH proves that a real environment was printed. Empty output would otherwise satisfy the
    // next check.
    QVERIFY(environment.contains("PATH="));
    QVERIFY(!environment.contains("VANTREL_EXTRACT_DIR"));
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
