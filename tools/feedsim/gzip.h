#pragma once

#include <QByteArray>

namespace vantrel::feedsim {

// A gzip member of `data` at zlib's `level` (1 fastest, 9 smallest), as a web
// server stores or sends a compressed file; empty if zlib fails.
QByteArray gzip(const QByteArray &data, int level);

// A gzip member that inflates to `inflated_size` bytes of `fill` (a
// "decompression bomb"), made a megabyte at a time so that its maker never
// holds the inflated text; empty if zlib fails.
QByteArray gzip_bomb(qint64 inflated_size, char fill);

} // namespace vantrel::feedsim
