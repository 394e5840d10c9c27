/*
 * Asks Qt for the audio outputs afresh at each call; the two texts depend only on the flag passed
 * in, so nothing is cached.
 */
#include "ui/desktop/audiooutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

namespace vantrel {

bool audio_output_available()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

QString no_audio_output_text(bool available)
{
    return available ? QString() : u"No audio output: sounds cannot play here"_s;
}

QString sounds_item_text(bool available)
{
    return available ? u"Sounds"_s : u"Sounds (no audio output)"_s;
}

} // namespace vantrel
