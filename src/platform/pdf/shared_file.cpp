#include "platform/pdf/shared_file.h"

#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pdf/pdf_engine.h"

namespace pdf {

namespace {

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

// A file read through a descriptor that other sources share: each source
// has its own place and a window of the file of its own, read with pread
// (which moves no shared offset). Behaves as qpdf's own sources do.
class DescriptorSource final : public InputSource {
public:
    DescriptorSource(std::string name, int fd, qpdf_offset_t size) : name_(std::move(name)), fd_(fd), size_(size) {}

    qpdf_offset_t findAndSkipNextEOL() override {
        if (pos_ >= size_) {
            last_offset = pos_ = size_;
            return size_;
        }
        // The end of the line, then past every CR and LF after it.
        qpdf_offset_t at = pos_;
        for (;; ++at) {
            const int c = byte_at(at);
            if (c < 0) {
                pos_ = size_;
                return size_;
            }
            if (c == '\r' || c == '\n') break;
        }
        const qpdf_offset_t result = at;
        pos_ = at + 1;
        for (int c = byte_at(pos_); c == '\r' || c == '\n'; c = byte_at(pos_)) ++pos_;
        return result;
    }
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return pos_; }
    void seek(qpdf_offset_t offset, int whence) override {
        switch (whence) {
        case SEEK_SET: pos_ = offset; break;
        case SEEK_END: pos_ = size_ + offset; break;
        case SEEK_CUR: pos_ += offset; break;
        default: throw std::logic_error("invalid seek");
        }
        if (pos_ < 0) throw std::runtime_error(name_ + ": seek before the beginning of the file");
    }
    void rewind() override { pos_ = 0; }
    size_t read(char* buffer, size_t length) override {
        if (pos_ >= size_) {
            last_offset = size_;
            return 0;
        }
        last_offset = pos_;
        size_t done = 0;
        while (done < length && pos_ < size_) {
            if (!in_window(pos_)) fill(pos_);
            const size_t from = static_cast<size_t>(pos_ - start_);
            const size_t take = std::min(length - done, len_ - from);
            std::memcpy(buffer + done, window_.data() + from, take);
            done += take;
            pos_ += static_cast<qpdf_offset_t>(take);
        }
        return done;
    }
    void unreadCh(char) override {
        if (pos_ > 0) --pos_;
    }

private:
    static constexpr size_t kWindow = size_t(64) << 10;

    bool in_window(qpdf_offset_t at) const { return at >= start_ && at < start_ + static_cast<qpdf_offset_t>(len_); }
    // Reads the window that starts at `at` (to the end of the file at most).
    void fill(qpdf_offset_t at) {
        window_.resize(kWindow);
        const size_t want = static_cast<size_t>(std::min<qpdf_offset_t>(kWindow, size_ - at));
        size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd_, window_.data() + got, want - got, static_cast<off_t>(at) + got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::runtime_error(name_ + ": " + std::strerror(errno));
            if (n == 0) throw std::runtime_error(name_ + ": the file became shorter while it was read");
            got += static_cast<size_t>(n);
        }
        start_ = at;
        len_ = got;
    }
    // The byte at `at`, -1 past the end.
    int byte_at(qpdf_offset_t at) {
        if (at >= size_) return -1;
        if (!in_window(at)) fill(at);
        return static_cast<unsigned char>(window_[static_cast<size_t>(at - start_)]);
    }

    std::string name_;
    int fd_;
    qpdf_offset_t size_;
    qpdf_offset_t pos_ = 0;
    std::vector<char> window_;
    qpdf_offset_t start_ = 0;
    size_t len_ = 0;
};

std::mutex hook_mutex;
std::function<void(const QString&)> first_parse_hook;
std::atomic<int64_t> parses{0};

}  // namespace

SharedFile::SharedFile(const QString& path) : name_(QFile::encodeName(path).toStdString()) {
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        error_ = std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = "not a file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = st.st_size;
    mtime_ns_ = nanoseconds(st.st_mtim);
    if (size_ > PdfEngine::kMaxParsedInMemory) return;
    bytes_.resize(static_cast<size_t>(size_));
    size_t got = 0;
    while (got < bytes_.size()) {
        const ssize_t n = ::pread(fd_, bytes_.data() + got, bytes_.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
            ::close(fd_);
            fd_ = -1;
            return;
        }
        got += static_cast<size_t>(n);
    }
    in_memory_ = true;
    read_unchanged_ = unchanged_since_open();
}

SharedFile::~SharedFile() {
    if (fd_ >= 0) ::close(fd_);
}

void SharedFile::parse(QPDF& q) const {
    if (fd_ < 0) throw std::runtime_error(name_ + ": " + error_);
    ++parses;
    q.setSuppressWarnings(true);
    std::shared_ptr<InputSource> source;
    if (in_memory_) {
        // A buffer of the parse's own over the one copy, which it only reads.
        auto view = std::make_shared<Buffer>(const_cast<unsigned char*>(bytes_.data()), bytes_.size());
        struct Source : BufferInputSource {
            Source(const std::string& name, std::shared_ptr<Buffer> b) : BufferInputSource(name, b.get()), buf(b) {}
            std::shared_ptr<Buffer> buf;
        };
        source = std::make_shared<Source>(name_, view);
    } else {
        source = std::make_shared<DescriptorSource>(name_, fd_, size_);
    }
    q.processInputSource(source, nullptr);
}

bool SharedFile::unchanged_since_open() const {
    struct stat st {};
    // Not the change time: the file losing its name (another renamed over
    // it) changes that, not what it holds.
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size == size_ && nanoseconds(st.st_mtim) == mtime_ns_;
}

bool SharedFile::unchanged() const {
    // The copy of a small file is what it held while it was read, whatever
    // becomes of it afterwards.
    return in_memory_ ? read_unchanged_ : unchanged_since_open();
}

namespace testing {
void set_after_first_parse(std::function<void(const QString&)> hook) {
    std::lock_guard<std::mutex> lock(hook_mutex);
    first_parse_hook = std::move(hook);
}
void after_first_parse(const QString& path) {
    std::lock_guard<std::mutex> lock(hook_mutex);
    if (first_parse_hook) first_parse_hook(path);
}
int64_t shared_file_parses() { return parses.load(); }
}  // namespace testing

}  // namespace pdf
