#pragma once

#include "core/flare/alertsound.h"

// Plays the alert sound of a class level. The monitor window plays through
// this, so tests can record which sound a poll asked for.

namespace vantrel {

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(AlertSound sound) = 0;

protected:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer &) = default;
    SoundPlayer &operator=(const SoundPlayer &) = default;
};

} // namespace vantrel
