#pragma once

// An output data file written safely: the bytes go to a hidden temporary
// file in the target's folder, which is renamed over the target only when
// everything was written (commit). Until then, and whenever writing fails or
// the run is given up, an existing file of that name stays as it was. A new
// file gets the permissions the user's mask gives, a replaced one keeps its
// own.
//
// Writes are gathered in a large buffer, so many small writes cost little.
// The file is not synced to disk on commit (a split writes thousands of
// files); the rename-over is what keeps an old file whole.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

namespace data_tools {

class OutputFile {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();  // gives up an uncommitted file
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the temporary file; false when it cannot be made.
    bool open();
    void write(QByteArrayView bytes);
    void put(char c);
    // Writes everything the device has left to read, block by block
    // (after_block runs after each); false when reading fails.
    bool copy_from(QIODevice& in, const std::function<void()>& after_block = {});
    // Writes what is left, then puts the file in place; false when any write
    // failed or the file could not be put in place (the old one then stays).
    bool commit();
    // Gives the file up; the old one stays.
    void discard();

    bool failed() const { return failed_; }
    const QString& path() const { return path_; }
    // "Unable to create <name>" or "Unable to write <name>", for the step that
    // failed.
    QString error_message() const;

private:
    void flush();

    bool write_out(const char* data, qsizetype size);

    QString path_;
    QByteArray target_;  // the file renamed over (a link's target)
    QByteArray temp_;    // the temporary file while open
    int fd_ = -1;
    QByteArray buf_;
    bool opened_ = false;
    bool failed_ = false;
    bool open_failed_ = false;
};

// The messages of the data tools for files that cannot be used, naming the
// file without its folder.
QString unable_to_read(const QString& path);
QString unable_to_create(const QString& path);
QString unable_to_write(const QString& path);

}  // namespace data_tools
