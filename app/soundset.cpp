/*
 * Alert sounds are handled in two stages: the constructor resolves paths, and the first use builds
 * the effects. An unmuted play() reaches them through effect(), which calls load(), so a muted
 * play() loads nothing. Paths and effects share one index, the numeric value of AlertSound.
 */
#include "app/soundset.h"

#include "core/settings/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

void warn_on_stdout(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The file's path; empty, and said on standard output, when it is missing.
QString find_sound(const QString &filename, const ResourceLookup &lookup)
{
    // An empty std::function tests false, so the default argument `{}` selects resource_path().
    const QString path = lookup ? lookup(filename) : resource_path(filename);
    if (QFileInfo(path).isFile())
        return path;
    warn_on_stdout(u"[warn] sound not found: "_s + QDir::toNativeSeparators(path));
    return {};
}

std::unique_ptr<QSoundEffect> make_effect(const QString &path, double volume)
{
    auto effect = std::make_unique<QSoundEffect>();
    // A missing file still yields an effect, only without a source, so callers need no null check.
    if (!path.isEmpty()) {
        effect->setSource(QUrl::fromLocalFile(path));
        // A volume of 1.4 becomes 1.0, and -0.2 becomes 0.0.
        effect->setVolume(float(std::clamp(volume, 0.0, 1.0)));
    }
    return effect;
}

} // namespace

std::unique_ptr<QSoundEffect> _load_sound(const QString &filename, double volume,
                                          const ResourceLookup &lookup)
{
    return make_effect(find_sound(filename, lookup), volume);
}

SoundSet::SoundSet(const ResourceLookup &lookup, QObject *parent)
    : QObject(parent)
{
    for (const SoundFile &file : SOUND_FILES)
        m_paths[std::size_t(file.sound)] = find_sound(QString::fromLatin1(file.file_name), lookup);
}

SoundSet::~SoundSet() = default;

void SoundSet::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    for (const SoundFile &file : SOUND_FILES)
        m_effects[std::size_t(file.sound)] = make_effect(m_paths[std::size_t(file.sound)], file.volume);
}

void SoundSet::play(AlertSound sound)
{
    if (!m_muted)
        effect(sound)->play();
}

void SoundSet::set_muted(bool muted)
{
    m_muted = muted;
    // Before load() the array holds null pointers, so the loop below must not run.
    if (!muted || !m_loaded)
        return;
    for (const auto &effect : m_effects)
        effect->stop();
}

QSoundEffect *SoundSet::effect(AlertSound sound)
{
    load();
    return m_effects[std::size_t(sound)].get();
}

void SoundSet::release()
{
    // Without this check effect() would load every sound just to clear it.
    if (!m_loaded)
        return;
    for (const SoundFile &file : SOUND_FILES) {
        QSoundEffect *sound = effect(file.sound);
        sound->stop();
        // m_loaded stays true, so a later play() gets the emptied effect and does not reload the
        // file.
        sound->setSource(QUrl());
    }
}

} // namespace vantrel
