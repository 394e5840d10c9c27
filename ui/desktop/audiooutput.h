#pragma once

#include <QString>

// Whether this machine has an audio output at all, and what the Settings
// dialog and the tray's sound item say when it has none.

namespace vantrel {

// QMediaDevices lists at least one audio output.
bool audio_output_available();

// Beside the test buttons in Settings: "No audio output: sounds cannot play
// here"; empty when there is an output.
QString no_audio_output_text(bool available);

// The tray's sound item: "Sounds", or "Sounds (no audio output)".
QString sounds_item_text(bool available);

} // namespace vantrel
