#pragma once

#include <QByteArray>
#include <QFile>

// The recorded day of the shared fixture on three dates: 8640 objects, about
// 1.8 MB, laid out like the live three-day feed, with the padding the HTTP
// layer leaves after a body.
inline QByteArray three_day_body()
{
    QFile file(QStringLiteral(VANTREL_SHARED_FIXTURES "/goes15-2012-06-01-1m.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray day = file.readAll();
    QByteArray body = "[";
    for (int shift = 0; shift < 3; ++shift) {
        QByteArray copy = day.mid(1, day.lastIndexOf(']') - 1);
        copy.replace("2012-06-01T", QByteArray("2012-06-0") + QByteArray::number(1 + shift) + "T");
        if (shift > 0)
            body += ", ";
        body += copy;
    }
    body += "]";
    body.reserve(body.size() + 64);
    return body;
}
