// The sound set: the six effects with their files and volumes, the warning
// for a missing file, the volume clamp and the release at quit.

#include "app/soundset.h"

#include "tests/support/tinywav.h"

#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <array>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Collects what is written to standard output while it lives.
class StdoutCapture final
{
public:
    explicit StdoutCapture(const QString &path)
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        m_file.setFileName(path);
        if (m_file.open(QIODevice::WriteOnly))
            dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }
    Q_DISABLE_COPY_MOVE(StdoutCapture)

    QByteArray finish()
    {
        restore();
        QFile in(m_file.fileName());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
        m_file.close();
    }

    QFile m_file;
    int m_saved = -1;
};

} // namespace

class TestSoundSet final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loads_the_table();
    void missing_file_warns_and_stays_silent();
    void loads_at_the_first_sound();
    void volume_is_clamped_data();
    void volume_is_clamped();
    void release_stops_and_clears_every_effect();
    void muted_plays_nothing_and_changes_nothing_else();
    void shipped_sounds_decode();

private:
    ResourceLookup lookup_in(const QString &folder) const;
    void write_all_sounds() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSoundSet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

ResourceLookup TestSoundSet::lookup_in(const QString &folder) const
{
    return [folder](const QString &name) { return QDir(folder).filePath(name); };
}

void TestSoundSet::write_all_sounds() const
{
    for (const SoundFile &file : SOUND_FILES) {
        QFile out(m_dir->filePath(QString::fromLatin1(file.file_name)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(tiny_pcm_wav());
    }
}

void TestSoundSet::loads_the_table()
{
    write_all_sounds();
    SoundSet sounds(lookup_in(m_dir->path()));

    const struct
    {
        AlertSound sound;
        const char *file;
        float volume;
    } expected[] = {
        {AlertSound::c, "c-class-flare-detected.wav", 0.7f},
        {AlertSound::m, "m-class-flare-detected.wav", 0.9f},
        {AlertSound::x, "x-class-flare-detected.wav", 1.0f},
        {AlertSound::x5, "x5-class-flare-detected.wav", 1.0f},
        {AlertSound::x10, "x10-class-flare-detected.wav", 1.0f},
        {AlertSound::x50, "x50-class-flare-detected.wav", 1.0f},
    };
    for (const auto &row : expected) {
        const QSoundEffect *effect = sounds.effect(row.sound);
        QVERIFY(effect);
        QCOMPARE(effect->source(), QUrl::fromLocalFile(m_dir->filePath(QString::fromLatin1(row.file))));
        QCOMPARE(effect->volume(), row.volume);
        QVERIFY(!effect->parent());
    }
}

void TestSoundSet::missing_file_warns_and_stays_silent()
{
    const QString folder = m_dir->filePath(u"sound"_s);
    std::unique_ptr<QSoundEffect> effect;
    StdoutCapture capture(m_dir->filePath(u"stdout.txt"_s));
    effect = _load_sound(u"x50-class-flare-detected.wav"_s, 1.0, lookup_in(folder));
    const QByteArray printed = capture.finish();

    QCOMPARE(printed, "[warn] sound not found: " + QDir(folder).filePath(u"x50-class-flare-detected.wav"_s).toLocal8Bit() + '\n');
    QVERIFY(effect);
    QVERIFY(effect->source().isEmpty());
    // Playing a silent effect is harmless.
    effect->play();
}

// The files are looked for (and a missing one said) when the set is made;
// no effect exists before a sound plays.
void TestSoundSet::loads_at_the_first_sound()
{
    write_all_sounds();
    QVERIFY(QFile::remove(m_dir->filePath(u"x50-class-flare-detected.wav"_s)));
    StdoutCapture capture(m_dir->filePath(u"stdout.txt"_s));
    SoundSet sounds(lookup_in(m_dir->path()));
    const QByteArray printed = capture.finish();
    QCOMPARE(printed, "[warn] sound not found: " +
                          m_dir->filePath(u"x50-class-flare-detected.wav"_s).toLocal8Bit() + '\n');
    QVERIFY(!sounds.loaded());
    sounds.set_muted(true);
    sounds.set_muted(false);
    QVERIFY(!sounds.loaded());

    sounds.play(AlertSound::c);
    QVERIFY(sounds.loaded());
    QCOMPARE(sounds.effect(AlertSound::c)->source(),
             QUrl::fromLocalFile(m_dir->filePath(u"c-class-flare-detected.wav"_s)));
    QVERIFY(sounds.effect(AlertSound::x50)->source().isEmpty());
}

void TestSoundSet::volume_is_clamped_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<float>("volume");
    QTest::newRow("1.3") << 1.3 << 1.0f;
    QTest::newRow("-0.2") << -0.2 << 0.0f;
    QTest::newRow("0.7") << 0.7 << 0.7f;
}

void TestSoundSet::volume_is_clamped()
{
    QFETCH(double, given);
    QFETCH(float, volume);
    write_all_sounds();
    const auto effect = _load_sound(u"c-class-flare-detected.wav"_s, given, lookup_in(m_dir->path()));
    QCOMPARE(effect->volume(), volume);
}

// Off means no sound at all: a playing sound stops, none starts, and each
// effect keeps its file and volume for when the sound is on again.
void TestSoundSet::muted_plays_nothing_and_changes_nothing_else()
{
    write_all_sounds();
    SoundSet sounds(lookup_in(m_dir->path()));
    // What each effect holds once loaded, for the mute to leave alone.
    std::array<float, ALERT_SOUND_COUNT> volumes{};
    for (const SoundFile &file : SOUND_FILES) {
        QTRY_COMPARE(sounds.effect(file.sound)->status(), QSoundEffect::Ready);
        volumes[std::size_t(file.sound)] = sounds.effect(file.sound)->volume();
    }
    QSoundEffect *x = sounds.effect(AlertSound::x);
    x->setLoopCount(QSoundEffect::Infinite);
    sounds.play(AlertSound::x);
    QTRY_VERIFY(x->isPlaying());

    sounds.set_muted(true);
    QVERIFY(sounds.muted());
    QTRY_VERIFY(!x->isPlaying());
    for (const SoundFile &file : SOUND_FILES) {
        sounds.play(file.sound);
        QTest::qWait(50);
        QVERIFY2(!sounds.effect(file.sound)->isPlaying(), file.file_name);
        QCOMPARE(sounds.effect(file.sound)->source(),
                 QUrl::fromLocalFile(m_dir->filePath(QString::fromLatin1(file.file_name))));
        QCOMPARE(sounds.effect(file.sound)->volume(), volumes[std::size_t(file.sound)]);
    }

    sounds.set_muted(false);
    sounds.play(AlertSound::m);
    QTRY_VERIFY(sounds.effect(AlertSound::m)->isPlaying());
}

void TestSoundSet::release_stops_and_clears_every_effect()
{
    write_all_sounds();
    SoundSet sounds(lookup_in(m_dir->path()));
    for (const SoundFile &file : SOUND_FILES) {
        // Looped, so that each is still playing at the release on a machine
        // with a real audio device too (without one, Qt reports a started
        // effect as playing until it is stopped).
        sounds.effect(file.sound)->setLoopCount(QSoundEffect::Infinite);
        sounds.play(file.sound);
    }
    for (const SoundFile &file : SOUND_FILES)
        QTRY_VERIFY2(sounds.effect(file.sound)->isPlaying(), file.file_name);
    sounds.release();
    for (const SoundFile &file : SOUND_FILES) {
        QVERIFY2(!sounds.effect(file.sound)->isPlaying(), file.file_name);
        QVERIFY2(sounds.effect(file.sound)->source().isEmpty(), file.file_name);
    }
}

void TestSoundSet::shipped_sounds_decode()
{
    // The project's own sounds, as the build copies them next to the program.
    const QString shipped = QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR)).filePath(u"../resources/sound"_s);
    SoundSet sounds(lookup_in(shipped));
    for (const SoundFile &file : SOUND_FILES) {
        // 16-bit PCM is what QSoundEffect decodes reliably; keep them small.
        QFile wav(QDir(shipped).filePath(QString::fromLatin1(file.file_name)));
        QVERIFY2(wav.open(QIODevice::ReadOnly), file.file_name);
        const QByteArray bytes = wav.readAll();
        QVERIFY2(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ", file.file_name);
        QCOMPARE(quint8(bytes[20]) | quint8(bytes[21]) << 8, 1);  // PCM
        QCOMPARE(quint8(bytes[34]) | quint8(bytes[35]) << 8, 16); // bits per sample
        QVERIFY2(bytes.size() < 100 * 1024, file.file_name);

        QSoundEffect *effect = sounds.effect(file.sound);
        QVERIFY2(!effect->source().isEmpty(), file.file_name);
        QTRY_VERIFY2(effect->status() == QSoundEffect::Ready, file.file_name);
    }
}

QTEST_MAIN(TestSoundSet)
#include "tst_soundset.moc"
