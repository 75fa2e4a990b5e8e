#pragma once

// Streaming line reader for data files. A file is read in large blocks and
// handed out one line at a time, as bytes: nothing is decoded or converted
// (but for a file whose byte-order mark is read, below), and only the
// current line (and one block) is held, whatever the file's size.
//
// A line ends at CR, LF or CR LF; the line end is not part of the line. A
// line end at the very end of the file adds no further line, so "a\n" is one
// line and "a\n\n" two ("a" and ""); an empty file has none.
//
// A reader may be told to read the file's byte-order mark: a UTF-8 mark is
// then no part of the first line, and a file that starts with a UTF-16 mark
// (either byte order) is decoded as the variable-data reader decodes it
// (shared/encodings.h) and its lines handed out in UTF-8. A file without a
// mark is read as its bytes stand. Or it may be told to read a UTF-16 mark
// alone, so that a UTF-8 file, its mark included, reads byte for byte.
//
// A reader that reads a mark takes the file as text: a line holding a NUL
// byte, which no text in UTF-8 or a single-byte encoding holds (a UTF-16 or
// UTF-32 file without its mark gives them, and so does a file that is no
// text), fails the read where it stands; so do the bytes of a file with a
// UTF-16 mark that are no UTF-16 text (a lone half of a surrogate pair, a
// last byte of half a unit).
//
// A file that changes while it is read (shortened, grown, written over, or
// replaced under its name: files::ReadSnapshot), from its opening to its
// end, fails the read where the change is seen: its lines would be of two
// files, or of part of one.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include "platform/files/read_snapshot.h"

#include <memory>

namespace encodings {
class Decoder;
}

namespace data_tools {

class LineReader {
public:
    // What a byte-order mark at the start of the file does.
    enum class Mark {
        Kept,   // nothing: it is bytes of the first line
        Read,   // it says the encoding, as above
        Utf16,  // a UTF-16 mark says the encoding; a UTF-8 mark is bytes of the first line
    };

    LineReader();
    explicit LineReader(const QString& path, Mark mark = Mark::Kept);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens the file (closing any other); false when it cannot be opened for
    // reading or is a folder.
    bool open(const QString& path, Mark mark = Mark::Kept);
    bool is_open() const { return file_.isOpen(); }
    void close();

    // The next line, valid until the next call; false when no line is left
    // (or reading failed: see failed()).
    bool next(QByteArrayView* line);
    // The same, copied.
    bool next(QByteArray* line);
    // The text from where the reader stands to the end of the file, a block
    // at a time, its line ends as they stand (in UTF-8 for a UTF-16 file);
    // valid until the next call. False at the end, or when reading failed
    // (a file taken as text fails at a block holding a NUL byte).
    bool next_block(QByteArrayView* bytes);
    // True when no further line is left (reads ahead when it must), or
    // reading failed.
    bool at_end();
    // True when a read from the file failed, a file taken as text holds a
    // line that is none or is no UTF-16 text, or the file changed while it
    // was read; the lines before the failure were handed out, and no further
    // line is.
    bool failed() const { return failed_; }
    const QString& path() const { return path_; }

    // Start again at the beginning of the file (after its mark, when it is
    // read).
    bool rewind();

private:
    // Reads the byte-order mark (with Mark::Read) and stands after it;
    // false when the file cannot be read or positioned.
    bool start();
    // Reads more of the file behind the unread bytes; false when nothing
    // more could be read.
    bool fill();
    // Reads a block into buf_ at end_ as it stands, or decoded from UTF-16;
    // the bytes put there (0 at the end of the file, -1 on a failed read,
    // on bytes that are no UTF-16 text, or once the file has changed).
    qint64 read_block();
    // Reads up to `most` bytes of the file; -1 when the read failed or the
    // file is no longer as it was opened.
    qint64 read_from_file(char* to, qint64 most);
    // Offset of the first CR or LF at or after from, or -1 when none is in
    // the bytes read so far.
    qsizetype find_line_end(qsizetype from);
    // Hands the bytes out, or fails the read when the file is taken as text
    // and they hold a NUL byte.
    bool hand_out(QByteArrayView bytes, QByteArrayView* out);

    QFile file_;
    files::ReadSnapshot snapshot_;  // the file as it was opened
    QString path_;
    Mark mark_ = Mark::Kept;
    qint64 text_start_ = 0;  // where the lines start: after a UTF-8 mark
    // A UTF-16 file's decoder, its raw block and the text of that block;
    // null for a file read as its bytes stand.
    std::unique_ptr<encodings::Decoder> utf16_;
    bool mark_pending_ = false;  // the decoded mark is still to be dropped
    QByteArray raw_;
    QString decoded_;
    QString high_surrogate_;  // the first half of a pair the block before ended in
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
