#include "shared/text_reader.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace encodings {

namespace {

// The most raw bytes of UTF-16 decoded at a time in a file's own encoding.
constexpr qint64 utf16_block = qint64(1) << 19;

bool utf8_mark(const QByteArray& head) { return head.startsWith("\xEF\xBB\xBF"); }
bool utf16_mark(const QByteArray& head) { return head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"); }

}  // namespace

QString ReadFault::words() const {
    switch (kind) {
    case Kind::None: return {};
    case Kind::System: return qt_error_string(error);
    case Kind::Changed: return QStringLiteral("The file changed while it was read.");
    case Kind::NotUtf16: return QStringLiteral("The file is not UTF-16 text.");
    case Kind::NotText: return QStringLiteral("The file is not text.");
    }
    return {};
}

TextReader::TextReader() = default;
TextReader::~TextReader() { close(); }

TextReader::TextReader(TextReader&& other) noexcept { *this = std::move(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
    if (this == &other) return *this;
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    snapshot_ = other.snapshot_;
    chosen_ = other.chosen_;
    decoder_ = std::move(other.decoder_);
    utf16_ = other.utf16_;
    mark_pending_ = other.mark_pending_;
    head_ = std::move(other.head_);
    raw_ = std::move(other.raw_);
    decoded_ = std::move(other.decoded_);
    high_surrogate_ = std::move(other.high_surrogate_);
    as_bytes_ = other.as_bytes_;
    eof_ = other.eof_;
    fault_ = other.fault_;
    return *this;
}

bool TextReader::open(const QString& path) {
    close();
    chosen_.reset();
    as_bytes_ = false;
    return open_file(path);
}

bool TextReader::open(const QString& path, Encoding encoding) {
    close();
    chosen_ = encoding;
    as_bytes_ = false;
    return open_file(path);
}

std::optional<QByteArray> TextReader::read_bytes(const QString& path, ReadFault* fault) {
    TextReader r;
    r.as_bytes_ = true;
    QByteArray bytes;
    if (r.open_file(path)) {
        constexpr qint64 block = qint64(1) << 20;
        for (qint64 n = 1; n > 0;) {
            bytes.resize(bytes.size() + block);
            n = r.read(bytes.data() + bytes.size() - block, block);
            bytes.chop(block - std::max<qint64>(n, 0));
        }
        if (!r.failed()) return bytes;
    }
    if (fault) *fault = r.fault();
    return std::nullopt;
}

bool TextReader::open_file(const QString& path) {
    path_ = path;
    fault_ = {};
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(ReadFault::system(errno, false));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(ReadFault::system(error, false));
    }
    fd_ = fd;
    snapshot_ = files::ReadSnapshot(fd_, path);
    start();
    return true;
}

void TextReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    decoder_.reset();
    head_.clear();
    decoded_.clear();
    high_surrogate_.clear();
    eof_ = false;
}

bool TextReader::fail(ReadFault fault) {
    fault_ = fault;
    return false;
}

qint64 TextReader::failed_read(ReadFault fault) {
    fault_ = fault;
    return -1;
}

bool TextReader::start() {
    eof_ = false;
    fault_ = {};
    mark_pending_ = false;
    high_surrogate_.clear();
    // The first three bytes say whether there is a mark; a pipe may hand
    // them out one at a time.
    head_.resize(3);
    qsizetype got = 0;
    while (got < head_.size()) {
        const qint64 n = ::read(fd_, head_.data() + got, size_t(head_.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            head_.clear();
            return fail(ReadFault::system(errno, true));
        }
        if (n == 0) break;
        got += n;
    }
    head_.truncate(got);
    if (!snapshot_.unchanged(fd_)) {
        head_.clear();
        return fail(ReadFault::of(ReadFault::Kind::Changed));
    }
    if (as_bytes_) {
        utf16_ = false;
        return true;
    }
    utf16_ = chosen_ ? *chosen_ == Encoding::Utf16 : utf16_mark(head_);
    if (utf16_) {
        // The decoder takes the byte order from the mark itself, and keeps
        // the mark as a character, which is dropped.
        mark_pending_ = utf16_mark(head_);
        decoder_.emplace(Encoding::Utf16);
    } else {
        if (utf8_mark(head_)) head_.remove(0, 3);
        decoder_.emplace(chosen_.value_or(Encoding::Utf8));
    }
    return true;
}

bool TextReader::rewind() {
    if (fd_ < 0) return false;
    if (::lseek(fd_, 0, SEEK_SET) != 0) return fail(ReadFault::system(errno, true));
    return start();
}

qint64 TextReader::read_raw(char* to, qint64 most) {
    // The first bytes, read already, and as many of the file's behind them.
    const qint64 kept = std::min<qint64>(most, head_.size());
    if (kept > 0) {
        std::memcpy(to, head_.constData(), size_t(kept));
        head_.remove(0, kept);
        if (kept == most) return kept;
    }
    qint64 n;
    do {
        n = ::read(fd_, to + kept, size_t(most - kept));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return failed_read(ReadFault::system(errno, true));
    // What was read is of the file opened, whole, only while the file stays
    // as it was.
    if (!snapshot_.unchanged(fd_)) return failed_read(ReadFault::of(ReadFault::Kind::Changed));
    return kept + n;
}

qint64 TextReader::read(char* to, qint64 room) {
    if (fd_ < 0 || fault_) return -1;
    if (eof_) return 0;
    if (!utf16_) {
        const qint64 n = read_raw(to, room);
        if (n == 0) eof_ = true;
        return n;
    }
    // Every two bytes give at most three of UTF-8, and the first half of a
    // pair held back from the block before at most four with its second.
    const qint64 most = std::min(utf16_block, (room - 4) / 3 * 2);
    if (raw_.size() < most) raw_.resize(most);
    while (true) {
        const qint64 n = read_raw(raw_.data(), most);
        if (n < 0) return -1;
        if (n == 0) {
            eof_ = true;
            // Bytes that are no UTF-16 text make the file none: it is
            // refused as a file that is no text is, not read with
            // characters of its own.
            if (!decoder_->finish()) return failed_read(ReadFault::of(ReadFault::Kind::NotUtf16));
            return 0;
        }
        // The text decoded so far may end in the first half of a surrogate
        // pair, whose second half comes with the next block.
        decoded_ = std::exchange(high_surrogate_, QString());
        decoder_->decode(QByteArrayView(raw_.constData(), n), &decoded_);
        if (!decoder_->valid()) return failed_read(ReadFault::of(ReadFault::Kind::NotUtf16));
        if (!decoded_.isEmpty() && decoded_.back().isHighSurrogate()) {
            high_surrogate_ = decoded_.back();
            decoded_.chop(1);
        }
        if (mark_pending_ && !decoded_.isEmpty()) {
            if (decoded_.front() == QChar(0xFEFF)) decoded_.remove(0, 1);
            mark_pending_ = false;
        }
        // A block may end inside a character and give no text of its own.
        if (decoded_.isEmpty()) continue;
        QStringEncoder utf8(QStringConverter::Utf8);
        char* end = utf8.appendToBuffer(to, decoded_);
        return end - to;
    }
}

bool TextReader::read(QString* text, qint64 most) {
    if (fd_ < 0 || fault_ || eof_ || !decoder_) return false;
    if (raw_.size() < most) raw_.resize(most);
    while (true) {
        const qint64 n = read_raw(raw_.data(), most);
        if (n < 0) return false;
        if (n == 0) {
            eof_ = true;
            if (!decoder_->finish()) fail(ReadFault::of(ReadFault::Kind::NotUtf16));
            return false;
        }
        const qsizetype before = text->size();
        decoder_->decode(QByteArrayView(raw_.constData(), n), text);
        // Characters of its own are no text of the file's.
        if (!decoder_->valid()) return fail(ReadFault::of(ReadFault::Kind::NotUtf16));
        if (mark_pending_ && text->size() > before) {
            if (text->at(before) == QChar(0xFEFF)) text->remove(before, 1);
            mark_pending_ = false;
        }
        if (text->size() > before) return true;
    }
}

}  // namespace encodings
