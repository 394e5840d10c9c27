/*
 * Finds files by trying an ordered list of places and taking the first that holds a regular file,
 * and settles where the program's own data goes. Resource lookup starts from the executable's
 * folder and falls back on the extraction folder. That folder lives in a static here once it has
 * been taken from the environment, so the take has to come before anything reads the variable as
 * gone. The data folder is created on request, while the paths inside it are only put together.
 */
#include "core/settings/apppaths.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

enum class ResourceKind { Sound, Image, Other };

// Judges by the last suffix alone, in lower case, so "ALERT.WAV" is a sound; the content is not
// looked at.
ResourceKind kind_of(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    static const QStringList sounds = {u"wav"_s, u"mp3"_s, u"ogg"_s, u"flac"_s};
    static const QStringList images = {u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s,
                                       u"ico"_s, u"bmp"_s, u"svg"_s};
    if (sounds.contains(suffix))
        return ResourceKind::Sound;
    if (images.contains(suffix))
        return ResourceKind::Image;
    return ResourceKind::Other;
}

bool is_regular_file(const QString &path)
{
    return QFileInfo(path).isFile();
}

QString executable_path()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists (start-up).
    return QString::fromStdU16String(platform::executable_path().u16string());
}

} // namespace

QString app_dir()
{
    const QString exe = executable_path();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QDir::currentPath();
}

namespace {

constexpr char EXTRACT_DIR_VARIABLE[] = "VANTREL_EXTRACT_DIR";

// Set once by take_extraction_dir_from_environment().
std::optional<QString> &taken_extraction_dir()
{
    static std::optional<QString> folder;
    return folder;
}

} // namespace

QString extraction_dir()
{
    // A taken value counts even when it is an empty string, because the optional then holds
    // something. Only before the take is the environment asked.
    if (const std::optional<QString> &taken = taken_extraction_dir())
        return *taken;
    return qEnvironmentVariable(EXTRACT_DIR_VARIABLE);
}

void take_extraction_dir_from_environment()
{
    // Read before the variable is removed, or the folder would be lost for this run too.
    taken_extraction_dir() = qEnvironmentVariable(EXTRACT_DIR_VARIABLE);
    qunsetenv(EXTRACT_DIR_VARIABLE);
}

QString resource_path(const QString &relative_path)
{
    return resource_path(relative_path, app_dir(), extraction_dir());
}

QString resource_path(const QString &relative_path, const QString &application_dir,
                      const QString &extract_dir)
{
    // Sounds and images are looked up by bare name: "media/a.wav" is tried as "sound/a.wav",
    // "sounds/a.wav" and "a.wav" beside the executable.
    const QString name = QFileInfo(relative_path).fileName();
    const QDir app(application_dir);
    QStringList candidates;
    switch (kind_of(name)) {
    case ResourceKind::Sound:
        candidates = {app.filePath(u"sound/"_s + name), app.filePath(u"sounds/"_s + name),
                      app.filePath(name)};
        break;
    case ResourceKind::Image:
        candidates = {app.filePath(u"images/"_s + name), app.filePath(u"img/"_s + name),
                      app.filePath(name)};
        break;
    case ResourceKind::Other:
        candidates = {app.filePath(relative_path), app.filePath(name)};
        break;
    }
    for (const QString &candidate : candidates) {
        if (is_regular_file(candidate))
            return candidate;
    }
    if (!extract_dir.isEmpty()) {
        const QDir extracted(extract_dir);
        // Here the kind no longer matters: each subfolder is tried for each file, the empty one
        // being the extraction folder itself.
        for (const char *sub : {"sound/", "sounds/", "images/", "img/", ""}) {
            const QString candidate = extracted.filePath(QLatin1StringView(sub) + name);
            if (is_regular_file(candidate))
                return candidate;
        }
        const QString candidate = extracted.filePath(relative_path);
        if (is_regular_file(candidate))
            return candidate;
    }
    // Each kind fills the list above, so there is a first candidate.
    return candidates.first();
}

QString get_app_data_dir(QString *error)
{
    const QString override_dir = qEnvironmentVariable("VANTREL_DATA_DIR");
    QString folder;
    if (!override_dir.isEmpty()) {
        // A relative override is resolved against the working folder now, so a later change of
        // that folder does not move the data.
        folder = QDir(override_dir).absolutePath();
    } else {
        const QString base = QString::fromStdU16String(platform::data_folder_base().u16string());
        folder = QDir(base).filePath(u"Vantrel"_s);
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("cannot create the data folder %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return folder;
}

DataPaths DataPaths::in_folder(const QString &data_dir)
{
    const QDir dir(data_dir);
    return {data_dir, dir.filePath(u"flares.csv"_s), dir.filePath(u"cleanup.log"_s)};
}

} // namespace vantrel
