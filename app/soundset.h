#pragma once

#include "core/flare/soundplayer.h"
#include "core/flare/alertsound.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QSoundEffect;

// The six alert sounds, found when the monitor window is built, loaded at the
// first that plays (so the audio back end starts only then) and released when
// the program quits. A sound whose file is missing stays silent.

namespace vantrel {

struct SoundFile
{
    AlertSound sound;
    const char *file_name;
    double volume;
};

// Loading order, which is also the release order.
inline constexpr std::array<SoundFile, ALERT_SOUND_COUNT> SOUND_FILES = {{
    {AlertSound::c, "c-class-flare-detected.wav", 0.7},
    {AlertSound::m, "m-class-flare-detected.wav", 0.9},
    {AlertSound::x, "x-class-flare-detected.wav", 1.0},
    {AlertSound::x5, "x5-class-flare-detected.wav", 1.0},
    {AlertSound::x10, "x10-class-flare-detected.wav", 1.0},
    {AlertSound::x50, "x50-class-flare-detected.wav", 1.0},
}};

// Turns a resource file name into the path to read it from.
using ResourceLookup = std::function<QString(const QString &file_name)>;

// One ready effect: its source and volume (clamped to 0.0-1.0) when the file
// exists; otherwise no source and the "[warn] sound not found: {path}" line
// on standard output. `lookup` defaults to the resource lookup.
std::unique_ptr<QSoundEffect> _load_sound(const QString &filename, double volume,
                                          const ResourceLookup &lookup = {});

// A QObject so that the monitor window's tests find it among the window's children.
class SoundSet final : public QObject, public SoundPlayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundSet)

public:
    // Looks for each file now (a missing one is warned of at once); the
    // effects come later.
    explicit SoundSet(const ResourceLookup &lookup = {}, QObject *parent = nullptr);
    ~SoundSet() override;

    // Plays nothing while muted; everything else (which sound a poll asks
    // for, the log, the windows) goes on as before.
    void play(AlertSound sound) override;
    // The effect, all six loaded first if they are not yet.
    QSoundEffect *effect(AlertSound sound);
    bool loaded() const { return m_loaded; }

    // Muting also stops a sound that is playing; the effects stay loaded.
    void set_muted(bool muted);
    bool muted() const { return m_muted; }

    // Stops each loaded effect and clears its source, C first, X50 last.
    void release();

private:
    void load();

    // Each file's path, empty when it is missing.
    std::array<QString, ALERT_SOUND_COUNT> m_paths;
    std::array<std::unique_ptr<QSoundEffect>, ALERT_SOUND_COUNT> m_effects;
    bool m_loaded = false;
    bool m_muted = false;
};

} // namespace vantrel
