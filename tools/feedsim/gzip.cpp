#include "tools/feedsim/gzip.h"

#include <zlib.h>

#include <algorithm>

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

QByteArray gzip_bomb(qint64 inflated_size, char fill)
{
    z_stream stream{};
    constexpr int GZIP_WINDOW_BITS = MAX_WBITS + 16;
    // Run-length matching: as small as the best level, and many times faster.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 9, Z_RLE) != Z_OK)
        return {};
    QByteArray piece(1024 * 1024, fill);
    QByteArray out;
    char buffer[64 * 1024];
    int status = Z_OK;
    for (qint64 left = inflated_size; status == Z_OK;) {
        const qint64 now = std::min<qint64>(left, piece.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_in = uInt(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            if (status == Z_BUF_ERROR && flush == Z_NO_FLUSH)
                status = Z_OK; // nothing left to do with this piece
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 && status == Z_OK);
        if (flush == Z_FINISH && status == Z_OK)
            status = Z_STREAM_ERROR; // Z_FINISH must have ended the stream
    }
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace vantrel::feedsim
