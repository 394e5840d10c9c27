#pragma once

// Qt Multimedia warns "No audio device detected" for every sound effect it
// makes ready on a machine without an audio output: six lines at each start,
// one per alert sound. The monitor says it once.

namespace vantrel {

inline constexpr char NO_AUDIO_DEVICE_WARNING[] = "No audio device detected";

// Puts a filter in front of the message handler in use, for the rest of the
// run: the no-audio warning goes through the first time only, every other
// message as before. Messages from any thread.
void say_no_audio_device_once();

} // namespace vantrel
