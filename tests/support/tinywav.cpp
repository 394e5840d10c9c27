/*
 * Builds a whole WAV file in memory: the header field by field, low byte first as RIFF requires,
 * then the samples.
 */
#include "tests/support/tinywav.h"

QByteArray tiny_pcm_wav()
{
    const quint32 rate = 8000;
    const QByteArray samples(800, '\0'); // 400 frames of silence
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&wav](quint16 v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    // Counts what follows this field: 36 header bytes and 800 of samples make 836, in a file of
    // 844.
    u32(36 + quint32(samples.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // bytes per frame
    u16(16);       // bits per sample
    wav.append("data");
    u32(quint32(samples.size()));
    wav.append(samples);
    return wav;
}
