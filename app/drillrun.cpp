/*
 * Reads a drill's folder from the environment and ends the drill: the folder is removed only once
 * its path passes the checks in removable_drill_folder, otherwise it stays and standard error says
 * so. Messages show the path as given, while the removal uses the resolved one.
 */
#include "app/drillrun.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

void print_line(FILE *stream, const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
    // A piped standard output is buffered; flushing delivers the line at once.
    std::fflush(stream);
}

} // namespace

QString drill_folder_from_environment()
{
    return qEnvironmentVariable(DRILL_FOLDER_VARIABLE);
}

QString removable_drill_folder(const QString &path, const QString &temp_folder)
{
    // cleanPath drops a trailing slash, which would make the link test look through a link to its
    // target.
    const QFileInfo folder(QDir::cleanPath(path));
    if (path.isEmpty() || folder.isSymLink() || !folder.isDir())
        return {};
    const QString canonical = folder.canonicalFilePath();
    // The bare prefix, 14 characters without the terminating zero, is refused below.
    const QFileInfo resolved(canonical);
    // Resolved too, since the temporary folder may itself be reached through a link.
    const QString temp = QFileInfo(temp_folder).canonicalFilePath();
    // The name given must be the one resolved: a link on the way leads elsewhere.
    if (canonical.isEmpty() || temp.isEmpty() || resolved.path() != temp
        || resolved.fileName() != folder.fileName() || !folder.fileName().startsWith(QLatin1StringView(DRILL_FOLDER_PREFIX))
        || folder.fileName().size() == qsizetype(sizeof DRILL_FOLDER_PREFIX - 1)
        || !platform::is_owned_by_current_user(QFile::encodeName(canonical).toStdString()))
        return {};
    return canonical;
}

void say_drill_over()
{
    print_line(stdout, QString::fromLatin1(DRILL_OVER_LINE));
}

void end_drill(const QString &path, bool keep, const QString &temp_folder)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (keep) {
        print_line(stderr, u"Drill folder kept: "_s + shown);
        return;
    }
    const QString folder = removable_drill_folder(path, temp_folder);
    if (folder.isEmpty()) {
        print_line(stderr, u"Drill folder left in place, not a temporary drill folder of this user: "_s + shown);
        return;
    }
    if (!QDir(folder).removeRecursively())
        print_line(stderr, u"Drill folder not fully removed: "_s + shown);
}

} // namespace vantrel
