#pragma once

// A file opened once and parsed from that one opening by several parses,
// each of its own, on as many threads (the walk down a long page tree,
// shared out among threads). Every parse reads the same file: one renamed
// over it meanwhile is not seen, and one written over in place while it is
// read is found out by unchanged().
//
// A file of up to PdfEngine::kMaxParsedInMemory bytes is read whole when it
// is opened and every parse reads that copy, as import files are parsed; a
// larger one is read as needed through the one descriptor, each parse at
// its own place in it.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPDF;

namespace pdf {

class SharedFile {
public:
    explicit SharedFile(const QString& path);
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // False when the file could not be opened or read; error() says why.
    bool is_open() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // Parses q from the file, without a password, warnings suppressed. Any
    // thread may parse at once; throws what the PDF library throws.
    void parse(QPDF& q) const;
    // False when the file may have been written over in place while it was
    // read: a small one during its one read, a large one since it was
    // opened (its size or modification time differ).
    bool unchanged() const;

private:
    bool unchanged_since_open() const;

    std::string name_;
    int fd_ = -1;
    long long size_ = 0;
    long long mtime_ns_ = 0;
    std::vector<unsigned char> bytes_;  // the whole file, when it is small
    bool in_memory_ = false;
    bool read_unchanged_ = false;  // a small file: whether it stayed as it was while it was read
    std::string error_;
};

namespace testing {
// Runs in a walk down a page tree (PdfEngine::ReadPageBoxes) after its
// first parse of the file and before any other, with the file's path:
// tests change the file there. Unset: nothing runs.
void set_after_first_parse(std::function<void(const QString& path)> hook);
void after_first_parse(const QString& path);
// How many parses every SharedFile has made since the program started.
int64_t shared_file_parses();
}  // namespace testing

}  // namespace pdf
