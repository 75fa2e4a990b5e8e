#pragma once

// A file written whole or not at all. The bytes go to a new file beside the
// target (in the same folder, so the rename never crosses file systems);
// every write is checked, and commit() flushes the file to the disk
// (fsync), closes it, checks both, and only then renames it over the
// target. On any failure the new file is removed, the target stays exactly
// as it was, and the first error is kept for the caller's message.
//
// A new file gets the permissions of the file it replaces, or those of a
// new file under the process's umask. A link at the target's name is
// replaced by the new file, never written through: a file written never
// lands on another file that the link names.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace files {

class SafeFile {
public:
    explicit SafeFile(const QString& target);
    ~SafeFile();  // an uncommitted file is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the new file beside the target. False when the folder is
    // missing or not writable.
    bool open();
    // Appends bytes; false (and nothing more is written) once a write failed.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes, closes and renames over the target. False on any failure of
    // this or an earlier step; the target is then untouched.
    bool commit();
    // Removes the new file; the target is untouched.
    void cancel();
    // Reads back size bytes written so far, from offset; false when they
    // cannot all be read (a file written as it is made reads its own parts).
    bool read_back(qint64 offset, char* data, qint64 size) const;

    bool is_open() const { return fd_ >= 0; }
    const QString& target() const { return target_; }
    // errno of the first failure, 0 when there was none.
    int error_code() const { return error_; }
    // The system's text for the first failure ("" when there was none).
    QString error_string() const;

private:
    bool fail(int code);

    QString target_;
    QByteArray temp_;  // the new file's name, encoded
    int fd_ = -1;
    int error_ = 0;
};

// The whole of bytes as the file's new content, through a SafeFile. On
// failure *error holds the system's text and *code its errno.
bool write_file_safely(const QString& target, const QByteArray& bytes, QString* error = nullptr,
                       int* code = nullptr);

namespace testing {
// Makes the writes of every SafeFile fail as on a full disk (ENOSPC) once
// this many bytes have been written from now on; negative: no limit. For
// tests of the failure paths on machines where no small file system can be
// mounted.
void set_write_limit(qint64 bytes);
}  // namespace testing

}  // namespace files
