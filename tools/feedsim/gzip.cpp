#include "tools/feedsim/gzip.h"

#include <zlib.h>

namespace vantrel::feedsim {

QByteArray gzip(const QByteArray &data, int level)
{
    z_stream stream{};
    constexpr int GZIP_WINDOW_BITS = MAX_WBITS + 16; // the largest window, with a gzip wrapper
    if (deflateInit2(&stream, level, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? qsizetype(stream.total_out) : 0);
    out.squeeze(); // the bound is far above what a feed body compresses to
    deflateEnd(&stream);
    return out;
}

} // namespace vantrel::feedsim
