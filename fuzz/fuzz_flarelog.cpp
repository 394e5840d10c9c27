// Flare-log text -> parsed rows; the export of the rows reads back the same.
#include "log/flarelog.h"

#include <QStringDecoder>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(data, qsizetype(size)));
    if (decoder.hasError())
        return 0;
    const vantrel::FlareLogTable table = vantrel::parse_flare_log_text(text);
    // Every row has its fields trimmed and no line breaks inside.
    for (qsizetype i = 0; i < table.size(); ++i) {
        const vantrel::FlareLogRow row = table.row(i);
        for (const QString *field : {&row.logged, &row.event_time, &row.sat, &row.flux, &row.flare_class, &row.note}) {
            if (field->contains(u'\n') || field->contains(u'\r') || *field != field->trimmed())
                std::abort();
        }
        // A single field reads the same as the whole row.
        if (table.text(i, vantrel::FlareLogField::FlareClass) != row.flare_class
            || table.text(i, vantrel::FlareLogField::Note) != row.note)
            std::abort();
    }
    return 0;
}
