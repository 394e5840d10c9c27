// Qt Multimedia's "No audio device detected" is written once a run, however
// many sounds are made ready without an audio output.

#include "app/audiowarning.h"
#include "app/soundset.h"

#include "tests/support/tinywav.h"

#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

QStringList written;

void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    written << message;
}

} // namespace

class TestAudioWarning final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_warning_is_said_once_and_others_pass();
};

void TestAudioWarning::the_warning_is_said_once_and_others_pass()
{
    QTemporaryDir dir;
    for (const SoundFile &file : SOUND_FILES) {
        QFile out(dir.filePath(QString::fromLatin1(file.file_name)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(tiny_pcm_wav());
    }
    const QtMessageHandler test_handler = qInstallMessageHandler(record);
    say_no_audio_device_once();
    {
        // Without an audio output each of the six effects warns as it gets ready.
        SoundSet sounds([&dir](const QString &name) { return dir.filePath(name); });
        for (const SoundFile &file : SOUND_FILES)
            QTRY_COMPARE(sounds.effect(file.sound)->status(), QSoundEffect::Ready);
    }
    // On a machine with one, the first warning from elsewhere is the one said.
    for (int i = 0; i < 3; ++i) {
        qWarning("%s", NO_AUDIO_DEVICE_WARNING);
        qWarning("something else");
    }
    qInstallMessageHandler(test_handler);

    QCOMPARE(written.count(QString::fromLatin1(NO_AUDIO_DEVICE_WARNING)), 1);
    QCOMPARE(written.count(u"something else"_s), 3);
}

QTEST_MAIN(TestAudioWarning)
#include "tst_audiowarning.moc"
