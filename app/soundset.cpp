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

} // namespace

std::unique_ptr<QSoundEffect> _load_sound(const QString &filename, double volume, const ResourceLookup &lookup)
{
    auto effect = std::make_unique<QSoundEffect>();
    const QString path = lookup ? lookup(filename) : resource_path(filename);
    if (QFileInfo(path).isFile()) {
        effect->setSource(QUrl::fromLocalFile(path));
        effect->setVolume(float(std::clamp(volume, 0.0, 1.0)));
    } else {
        warn_on_stdout(u"[warn] sound not found: "_s + QDir::toNativeSeparators(path));
    }
    return effect;
}

SoundSet::SoundSet(const ResourceLookup &lookup, QObject *parent)
    : QObject(parent)
{
    for (const SoundFile &file : SOUND_FILES)
        m_effects[std::size_t(file.sound)] = _load_sound(QString::fromLatin1(file.file_name), file.volume, lookup);
}

SoundSet::~SoundSet() = default;

void SoundSet::play(AlertSound sound)
{
    if (!m_muted)
        effect(sound)->play();
}

void SoundSet::set_muted(bool muted)
{
    m_muted = muted;
    if (!muted)
        return;
    for (const auto &effect : m_effects)
        effect->stop();
}

QSoundEffect *SoundSet::effect(AlertSound sound) const
{
    return m_effects[std::size_t(sound)].get();
}

void SoundSet::release()
{
    for (const SoundFile &file : SOUND_FILES) {
        QSoundEffect *sound = effect(file.sound);
        sound->stop();
        sound->setSource(QUrl());
    }
}

} // namespace vantrel
