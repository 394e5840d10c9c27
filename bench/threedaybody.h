#pragma once

#include "tools/feedsim/recording.h"
#include "tools/feedsim/repeatedday.h"

#include <QByteArray>
#include <QString>

// The recorded day in resources/replays on three dates: 8640 objects, about
// 1.8 MB, laid out like the live three-day feed, with the padding the HTTP
// layer leaves after a body.
inline QByteArray three_day_body()
{
    QString error;
    const auto recording = vantrel::feedsim::Recording::load(
        QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/goes15-2012-06-01-1m.json"), error);
    if (!recording)
        return {};
    const vantrel::feedsim::RepeatedDay day(*recording);
    QByteArray body = day.body_at(day.first_full_minute());
    body.reserve(body.size() + 64);
    return body;
}
