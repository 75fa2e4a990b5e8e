#include "data_tools/line_reader.h"

#include "shared/encodings.h"

#include <QFileInfo>
#include <cstring>
#include <utility>

namespace data_tools {

namespace {
// Bytes read from the file at a time.
constexpr qsizetype block_size = qsizetype(1) << 20;
}  // namespace

LineReader::LineReader() = default;
LineReader::LineReader(const QString& path, Mark mark) { open(path, mark); }
LineReader::~LineReader() = default;

bool LineReader::open(const QString& path, Mark mark) {
    close();
    path_ = path;
    mark_ = mark;
    if (QFileInfo(path).isDir()) return false;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    snapshot_ = files::ReadSnapshot(file_);
    if (buf_.size() < block_size) buf_.resize(block_size);
    // A file whose first bytes cannot be read gives no line.
    if (!start()) failed_ = true;
    return true;
}

void LineReader::close() {
    if (file_.isOpen()) file_.close();
    pos_ = end_ = 0;
    eof_ = failed_ = false;
    next_lf_ = next_cr_ = -1;
    lf_clear_to_ = cr_clear_to_ = 0;
    utf16_.reset();
}

bool LineReader::rewind() {
    if (!file_.isOpen()) return false;
    pos_ = end_ = 0;
    eof_ = failed_ = false;
    next_lf_ = next_cr_ = -1;
    lf_clear_to_ = cr_clear_to_ = 0;
    return start();
}

bool LineReader::start() {
    text_start_ = 0;
    utf16_.reset();
    mark_pending_ = false;
    high_surrogate_.clear();
    if (mark_ != Mark::Kept) {
        if (!file_.seek(0)) return false;
        char head[3];
        const qint64 n = file_.read(head, sizeof head);
        if (n < 0) return false;
        const auto at = [&head](int i) { return static_cast<unsigned char>(head[i]); };
        if (mark_ == Mark::Read && n == 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
            text_start_ = 3;
        } else if (n >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
            // The decoder takes the byte order from the mark itself.
            utf16_ = std::make_unique<encodings::Decoder>(encodings::Encoding::Utf16);
            mark_pending_ = true;
        }
    }
    return file_.seek(text_start_);
}

qint64 LineReader::read_from_file(char* to, qint64 most) {
    const qint64 n = file_.read(to, most);
    // What was read is of the file opened, whole, only while the file stays
    // as it was.
    if (n >= 0 && !snapshot_.unchanged(file_)) return -1;
    return n;
}

qint64 LineReader::read_block() {
    if (!utf16_) return read_from_file(buf_.data() + end_, buf_.size() - end_);
    if (raw_.size() != block_size / 2) raw_.resize(block_size / 2);
    while (true) {
        const qint64 n = read_from_file(raw_.data(), raw_.size());
        if (n < 0) return n;
        // Bytes that are no UTF-16 text make the file none: it is refused
        // as a file that is no text is, not read with characters of its own.
        if (n == 0) return utf16_->finish() ? 0 : -1;
        // The text decoded so far may end in the first half of a surrogate
        // pair, whose second half comes with the next block.
        decoded_ = std::exchange(high_surrogate_, QString());
        utf16_->decode(QByteArrayView(raw_.constData(), n), &decoded_);
        if (!utf16_->valid()) return -1;
        if (!decoded_.isEmpty() && decoded_.back().isHighSurrogate()) {
            high_surrogate_ = decoded_.back();
            decoded_.chop(1);
        }
        // The mark is no character of the first line.
        if (mark_pending_ && !decoded_.isEmpty()) {
            if (decoded_.front() == QChar(0xFEFF)) decoded_.remove(0, 1);
            mark_pending_ = false;
        }
        const QByteArray utf8 = decoded_.toUtf8();
        // A block may end inside a character and give no text of its own.
        if (utf8.isEmpty()) continue;
        if (buf_.size() - end_ < utf8.size()) buf_.resize(end_ + utf8.size());
        std::memcpy(buf_.data() + end_, utf8.constData(), size_t(utf8.size()));
        return utf8.size();
    }
}

bool LineReader::fill() {
    if (eof_ || failed_ || !file_.isOpen()) return false;
    // Keep the unread bytes, moved to the front, so a line stays in one piece.
    if (pos_ > 0) {
        const qsizetype keep = end_ - pos_;
        if (keep > 0) std::memmove(buf_.data(), buf_.data() + pos_, size_t(keep));
        auto shift = [this](qsizetype& at) { at = at >= 0 ? at - pos_ : at; };
        shift(next_lf_);
        shift(next_cr_);
        lf_clear_to_ = std::max<qsizetype>(0, lf_clear_to_ - pos_);
        cr_clear_to_ = std::max<qsizetype>(0, cr_clear_to_ - pos_);
        end_ = keep;
        pos_ = 0;
    }
    // A line longer than the buffer makes it grow.
    if (buf_.size() - end_ < block_size / 2) buf_.resize(buf_.size() + block_size);
    const qint64 n = read_block();
    if (n < 0) {
        failed_ = true;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    return true;
}

qsizetype LineReader::find_line_end(qsizetype from) {
    const char* base = buf_.constData();
    auto find = [&](char c, qsizetype& next, qsizetype& clear_to) {
        if (next >= from) return;
        const qsizetype start = std::max(from, clear_to);
        const void* hit = start < end_ ? std::memchr(base + start, c, size_t(end_ - start)) : nullptr;
        if (hit) {
            next = static_cast<const char*>(hit) - base;
        } else {
            next = -1;
            clear_to = end_;
        }
    };
    find('\n', next_lf_, lf_clear_to_);
    find('\r', next_cr_, cr_clear_to_);
    if (next_lf_ < 0) return next_cr_;
    if (next_cr_ < 0) return next_lf_;
    return std::min(next_lf_, next_cr_);
}

bool LineReader::hand_out(QByteArrayView bytes, QByteArrayView* out) {
    if (mark_ != Mark::Kept && !bytes.isEmpty() && std::memchr(bytes.data(), 0, size_t(bytes.size()))) {
        failed_ = true;
        return false;
    }
    *out = bytes;
    return true;
}

bool LineReader::next(QByteArrayView* line) {
    if (!file_.isOpen() || failed_) return false;
    if (pos_ == end_ && !fill()) return false;
    qsizetype scanned = pos_;
    for (;;) {
        const qsizetype at = find_line_end(scanned);
        if (at >= 0) {
            // A CR as the last byte read may be the first half of CR LF.
            if (buf_.at(at) == '\r' && at + 1 == end_ && !eof_) {
                const qsizetype start = pos_;
                fill();
                scanned = at - start + pos_;  // same line end, after the move
                if (failed_) return false;
                continue;
            }
            const QByteArrayView found(buf_.constData() + pos_, at - pos_);
            qsizetype after = at + 1;
            if (buf_.at(at) == '\r' && after < end_ && buf_.at(after) == '\n') ++after;
            pos_ = after;
            return hand_out(found, line);
        }
        scanned = end_;
        const qsizetype start = pos_;
        if (!fill()) {
            if (failed_) return false;
            // The last line, without a line end.
            const QByteArrayView found(buf_.constData() + pos_, end_ - pos_);
            pos_ = end_;
            return hand_out(found, line);
        }
        scanned = scanned - start;  // fill() moved the unread bytes to the front
    }
}

bool LineReader::next(QByteArray* line) {
    QByteArrayView v;
    if (!next(&v)) return false;
    *line = v.toByteArray();
    return true;
}

bool LineReader::next_block(QByteArrayView* bytes) {
    if (!file_.isOpen() || failed_) return false;
    if (pos_ == end_ && !fill()) return false;
    const QByteArrayView block(buf_.constData() + pos_, end_ - pos_);
    pos_ = end_;
    return hand_out(block, bytes);
}

bool LineReader::at_end() {
    if (!file_.isOpen() || failed_) return true;
    if (pos_ < end_) return false;
    return !fill();
}

}  // namespace data_tools
