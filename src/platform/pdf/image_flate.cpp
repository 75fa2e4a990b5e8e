/*
 * Compresses a byte sequence with zlib and gathers the result in out_. Callers pass input through
 * append in as many calls as they like, then call finish, which flushes zlib and hands the buffer
 * over. The first zlib failure clears ok_, and from then on append returns false and finish
 * returns an empty array.
 */
#include "platform/pdf/image_formats.h"

#include <zlib.h>

namespace pdf::image_detail {

struct FlateWriter::State {
    z_stream z{};
    bool open = false;
};

namespace {
constexpr int kChunk = 1 << 16;
}

FlateWriter::FlateWriter() : s_(std::make_unique<State>()) {
    if (deflateInit(&s_->z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        ok_ = false;
        return;
    }
    s_->open = true;
}

FlateWriter::~FlateWriter() {
    // open is false after a failed init and after finish, so deflateEnd runs at most once.
    if (s_->open) deflateEnd(&s_->z);
}

bool FlateWriter::append(const void* data, size_t n) {
    if (!ok_) return false;
    auto* p = static_cast<const Bytef*>(data);
    while (n > 0) {
        // zlib counts input in uInt; feed very large blocks in pieces.
        const uInt piece = n > (1u << 30) ? (1u << 30) : uInt(n);
        s_->z.next_in = const_cast<Bytef*>(p);
        s_->z.avail_in = piece;
        while (s_->z.avail_in > 0) {
            const qsizetype at = out_.size();
            out_.resize(at + kChunk);
            // resize may move the buffer, so next_out is set again on each pass.
            s_->z.next_out = reinterpret_cast<Bytef*>(out_.data() + at);
            s_->z.avail_out = kChunk;
            if (deflate(&s_->z, Z_NO_FLUSH) == Z_STREAM_ERROR) {
                ok_ = false;
                return false;
            }
            // Cuts off the unwritten tail: if deflate wrote 100 bytes, avail_out is 65436 and out_
            // ends at at + 100.
            out_.resize(at + kChunk - qsizetype(s_->z.avail_out));
        }
        p += piece;
        n -= piece;
    }
    return true;
}

QByteArray FlateWriter::finish() {
    if (!ok_ || !s_->open) return {};
    s_->z.next_in = nullptr;
    s_->z.avail_in = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qsizetype at = out_.size();
        out_.resize(at + kChunk);
        s_->z.next_out = reinterpret_cast<Bytef*>(out_.data() + at);
        s_->z.avail_out = kChunk;
        rc = deflate(&s_->z, Z_FINISH);
        out_.resize(at + kChunk - qsizetype(s_->z.avail_out));
        // Z_OK and Z_BUF_ERROR mean the stream has not ended yet; the next pass offers a new
        // chunk.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            ok_ = false;
            break;
        }
    }
    deflateEnd(&s_->z);
    s_->open = false;
    if (!ok_) return {};
    out_.squeeze();
    return std::move(out_);
}

}  // namespace pdf::image_detail
