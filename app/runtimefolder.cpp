#include "app/runtimefolder.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

#ifdef Q_OS_UNIX
// Why `path` is not a private folder of this user; empty when it is.
QString why_not_private(const QString &path)
{
    struct stat entry = {};
    if (lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return qt_error_string(errno);
    if (!S_ISDIR(entry.st_mode))
        return u"not a folder"_s;
    if (entry.st_uid != geteuid())
        return u"it belongs to another user"_s;
    if ((entry.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return u"others have access to it (mode %1)"_s.arg(entry.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}
#endif

} // namespace

QString private_runtime_folder(const QString &xdg_runtime_dir, const QString &fallback, QString *error)
{
#ifdef Q_OS_UNIX
    if (QDir::isAbsolutePath(xdg_runtime_dir) && why_not_private(xdg_runtime_dir).isEmpty())
        return QDir::cleanPath(xdg_runtime_dir);
    // mkdir never follows a link or changes an existing entry; what is there
    // is checked below whoever made it.
    ::mkdir(QFile::encodeName(fallback).constData(), S_IRWXU);
    const QString why = why_not_private(fallback);
    if (why.isEmpty())
        return fallback;
    if (error)
        *error = u"%1: %2"_s.arg(fallback, why);
    return {};
#else
    Q_UNUSED(xdg_runtime_dir);
    Q_UNUSED(fallback);
    Q_UNUSED(error);
    return {};
#endif
}

QString private_runtime_folder(QString *error)
{
#ifdef Q_OS_UNIX
    return private_runtime_folder(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  u"/tmp/vantrel-%1"_s.arg(::geteuid()), error);
#else
    return private_runtime_folder({}, {}, error);
#endif
}

} // namespace vantrel
