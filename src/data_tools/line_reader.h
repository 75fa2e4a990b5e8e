#pragma once

// Streaming line reader for data files. A file is read in large blocks and
// handed out one line at a time, as bytes: nothing is decoded or converted,
// and only the current line (and one block) is held, whatever the file's
// size.
//
// A line ends at CR, LF or CR LF; the line end is not part of the line. A
// line end at the very end of the file adds no further line, so "a\n" is one
// line and "a\n\n" two ("a" and ""); an empty file has none.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace data_tools {

class LineReader {
public:
    LineReader() = default;
    explicit LineReader(const QString& path) { open(path); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens the file (closing any other); false when it cannot be opened for
    // reading or is a folder.
    bool open(const QString& path);
    bool is_open() const { return file_.isOpen(); }
    void close();

    // The next line, valid until the next call; false when no line is left
    // (or reading failed: see failed()).
    bool next(QByteArrayView* line);
    // The same, copied.
    bool next(QByteArray* line);
    // True when no further line is left (reads ahead when it must).
    bool at_end();
    // True when a read from the file failed; the lines before the failure
    // were handed out, and no further line is.
    bool failed() const { return failed_; }
    const QString& path() const { return path_; }

    // Start again at the beginning of the file.
    bool rewind();

private:
    // Reads more of the file behind the unread bytes; false when nothing
    // more could be read.
    bool fill();
    // Offset of the first CR or LF at or after from, or -1 when none is in
    // the bytes read so far.
    qsizetype find_line_end(qsizetype from);

    QFile file_;
    QString path_;
    QByteArray buf_;
    qsizetype pos_ = 0;       // first unread byte
    qsizetype end_ = 0;       // end of the bytes read
    bool eof_ = false;        // the file has no more bytes
    bool failed_ = false;
    // The next LF and CR found by memchr (offsets into buf_), or -1 with the
    // offset up to which the bytes hold none.
    qsizetype next_lf_ = -1, lf_clear_to_ = 0;
    qsizetype next_cr_ = -1, cr_clear_to_ = 0;
};

}  // namespace data_tools
