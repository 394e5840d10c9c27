#pragma once

#include <QByteArray>

// A short, silent 16-bit PCM mono WAV: what the sound set loads in tests.
QByteArray tiny_pcm_wav();
