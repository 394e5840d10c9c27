#pragma once

#include "core/display/palette.h"

#include <QLatin1StringView>
#include <QMetaType>
#include <QtTest/QTest>

// Label looks as test data: a column of them, and a readable failure.

Q_DECLARE_METATYPE(vantrel::TextLook)

namespace vantrel {

inline char *toString(const TextLook &look)
{
    const QByteArray colour = look.colour ? QByteArray(look.colour) : QByteArray("no colour");
    return qstrdup(colour + (look.bold ? " bold" : ""));
}

} // namespace vantrel
