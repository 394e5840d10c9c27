/*
 * Locates files in the source tree and reads them whole; qFatal stops the run rather than
 * returning empty bytes.
 */
#include "loopbackserver.h"

#include <QFile>
#include <QtTest/QTest>

QByteArray read_fixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

QString source_file(const QString &relative_path)
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/") + relative_path;
}
