/*
 * Splits a file into lines through one growing buffer, whose unread bytes lie between pos_ and
 * end_. next() searches them for a line end and calls fill() when none is found; fill() moves the
 * unread bytes to the front and reads more behind them. Lines and blocks go out as views into that
 * buffer, so a later read can overwrite them. A fault ends the reading until rewind(), close() or
 * open().
 */
#include "data_tools/line_reader.h"

#include <algorithm>
#include <cstring>

namespace data_tools {

namespace {
// Bytes read from the file at a time.
constexpr qsizetype block_size = qsizetype(1) << 20;
}  // namespace

LineReader::LineReader() = default;
LineReader::LineReader(const QString& path) { open(path); }
LineReader::~LineReader() = default;

bool LineReader::open(const QString& path) {
    close();
    if (!text_.open(path)) return false;
    // The buffer is kept from file to file and is only ever enlarged.
    if (buf_.size() < block_size) buf_.resize(block_size);
    return true;
}

void LineReader::close() {
    text_.close();
    not_text_ = {};
    pos_ = end_ = 0;
    eof_ = false;
    from_start_ = true;
    forget_line_ends();
}

// Needed whenever pos_ goes back: a remembered line end further on would hide the earlier ones and
// join lines.
void LineReader::forget_line_ends() {
    next_lf_ = next_cr_ = -1;
    lf_clear_to_ = cr_clear_to_ = 0;
}

bool LineReader::rewind() {
    if (!text_.is_open()) return false;
    not_text_ = {};
    forget_line_ends();
    // With the start still in the buffer, stepping back is enough. eof_ keeps its value, because
    // end_ has not moved either.
    if (from_start_ && !text_.failed()) {
        pos_ = 0;
        return true;
    }
    pos_ = end_ = 0;
    eof_ = false;
    from_start_ = true;
    return text_.rewind();
}

bool LineReader::fill() {
    if (eof_ || failed() || !text_.is_open()) return false;
    // Keep the unread bytes, moved to the front, so a line stays in one piece.
    if (pos_ > 0) {
        const qsizetype keep = end_ - pos_;
        if (keep > 0) std::memmove(buf_.data(), buf_.data() + pos_, size_t(keep));
        // Remembered offsets move with the bytes: with pos_ 100, a line end at 120 becomes 20. One
        // already passed turns negative and is searched for again.
        auto shift = [this](qsizetype& at) { at = at >= 0 ? at - pos_ : at; };
        shift(next_lf_);
        shift(next_cr_);
        lf_clear_to_ = std::max<qsizetype>(0, lf_clear_to_ - pos_);
        cr_clear_to_ = std::max<qsizetype>(0, cr_clear_to_ - pos_);
        end_ = keep;
        pos_ = 0;
        from_start_ = false;
    }
    // A line longer than the buffer makes it grow.
    if (buf_.size() - end_ < block_size / 2) buf_.resize(buf_.size() + block_size);
    const qint64 n = text_.read(buf_.data() + end_, buf_.size() - end_);
    // Failure and end of file both return false; callers ask failed() to tell them apart.
    if (n < 0) return false;
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    return true;
}

// Remembering each character separately avoids repeated scans. In "a\nb\n" the first call finds no
// CR and notes 4 as searched, so the second call looks for LF alone.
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
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, size_t(bytes.size()))) {
        // Recording the fault makes failed() true, which stops later calls; *out stays unset.
        not_text_ = encodings::ReadFault::of(encodings::ReadFault::Kind::NotText);
        return false;
    }
    *out = bytes;
    return true;
}

bool LineReader::next(QByteArrayView* line) {
    if (!text_.is_open() || failed()) return false;
    if (pos_ == end_ && !fill()) return false;
    qsizetype scanned = pos_;
    for (;;) {
        const qsizetype at = find_line_end(scanned);
        if (at >= 0) {
            // A CR as the last byte read may be the first half of CR LF.
            if (buf_.at(at) == '\r' && at + 1 == end_ && !eof_) {
                const qsizetype start = pos_;
                fill();
                // With pos_ 100 and the CR at 129, the move puts it at 29. If the file ended
                // there, eof_ is set and the CR counts alone on the next pass.
                scanned = at - start + pos_;  // same line end, after the move
                if (failed()) return false;
                continue;
            }
            const QByteArrayView found(buf_.constData() + pos_, at - pos_);
            qsizetype after = at + 1;
            // Taking both halves keeps CR LF from yielding an extra empty line.
            if (buf_.at(at) == '\r' && after < end_ && buf_.at(after) == '\n') ++after;
            pos_ = after;
            return hand_out(found, line);
        }
        // The bytes up to here hold no line end, so the search resumes behind them after the
        // refill.
        scanned = end_;
        const qsizetype start = pos_;
        if (!fill()) {
            if (failed()) return false;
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
    if (!text_.is_open() || failed()) return false;
    if (pos_ == end_ && !fill()) return false;
    const QByteArrayView block(buf_.constData() + pos_, end_ - pos_);
    // Takes all that is buffered, so next() afterwards continues behind the block, even in
    // mid-line.
    pos_ = end_;
    return hand_out(block, bytes);
}

bool LineReader::at_end() {
    if (!text_.is_open() || failed()) return true;
    if (pos_ < end_) return false;
    // May move the buffer, so a view handed out earlier must not be used after this call.
    return !fill();
}

}  // namespace data_tools
