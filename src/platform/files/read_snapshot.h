#pragma once

// What a file being read was when its read began, so that a read that
// another program's change crossed is told from a whole one: the file
// shortened or grown under the reader, written over in place, or replaced
// under its name (a new file renamed over it, as editors save). A reader
// takes the snapshot when it opens the file and asks unchanged() as it
// reads, at the end of the file last of all; a read through which the file
// stayed unchanged read one file whole.
//
// The snapshot holds the device and inode of the file opened, its size and
// its modification time (not the change time, which a link or a rename
// changes without changing what the file holds). A file that is no plain
// file (a pipe, a device) has no size to hold and is taken as it reads.

#include <QString>

#include <functional>
#include <sys/types.h>

class QFile;

namespace files {

class ReadSnapshot {
public:
    ReadSnapshot() = default;
    // The file open at fd, opened by the name path.
    ReadSnapshot(int fd, const QString& path);
    // The file open in file (its handle and its name).
    explicit ReadSnapshot(const QFile& file);

    // True when the file open at fd is as it was when the snapshot was
    // taken, and path still names it; always true for what is no plain
    // file, and for an empty snapshot. The same fd as the snapshot's.
    bool unchanged(int fd) const;
    bool unchanged(const QFile& file) const;

private:
    bool plain_ = false;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0;
    long long mtime_ns_ = 0;
};

namespace testing {
// Runs at the start of every ReadSnapshot::unchanged() of a plain file,
// given its path (a test changes the file meanwhile, as another program
// does between two blocks of a read). Unset: nothing.
void set_before_read_check(std::function<void(const QString& path)> hook);
}  // namespace testing

}  // namespace files
