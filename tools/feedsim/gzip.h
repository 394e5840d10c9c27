#pragma once

#include <QByteArray>

namespace vantrel::feedsim {

// A gzip member of `data` at zlib's `level` (1 fastest, 9 smallest), as a web
// server stores or sends a compressed file; empty if zlib fails.
QByteArray gzip(const QByteArray &data, int level);

} // namespace vantrel::feedsim
