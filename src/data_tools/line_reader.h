#pragma once

// Streaming line reader for data files. A file is read in large blocks and
// handed out one line at a time, as bytes: nothing is decoded or converted
// (but for a UTF-16 file, below), and only the current line (and one block)
// is held, whatever the file's size.
//
// A line ends at CR, LF or CR LF; the line end is not part of the line. A
// line end at the very end of the file adds no further line, so "a\n" is one
// line and "a\n\n" two ("a" and ""); an empty file has none.
//
// The text comes through encodings::TextReader, in the file's own
// encoding: a UTF-8 byte-order mark is no part of the first line, a file
// that starts with a UTF-16 mark (either byte order) is read as its text and
// its lines handed out in UTF-8, and any other file is read as its bytes
// stand. A file is read as it comes: a pipe reads as a file does.
//
// The reader takes the file as text: a line holding a NUL byte, which no
// text in UTF-8 or a single-byte encoding holds (a UTF-16 or UTF-32 file
// without its mark gives them, and so does a file that is no text), fails
// the read where it stands; so do the bytes of a file with a UTF-16 mark
// that are no UTF-16 text (a lone half of a surrogate pair, a last byte of
// half a unit), and a file that changes while it is read (shortened, grown,
// written over, or replaced under its name: files::ReadSnapshot), from its
// opening to its end, where the change is seen: its lines would be of two
// files, or of part of one.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "shared/text_reader.h"

namespace data_tools {

class LineReader {
public:
    LineReader();
    explicit LineReader(const QString& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens the file (closing any other); false when it cannot be opened for
    // reading or is a folder (fault() says why).
    bool open(const QString& path);
    bool is_open() const { return text_.is_open(); }
    void close();

    // The next line, valid until the next call; false when no line is left
    // (or reading failed: see failed()).
    bool next(QByteArrayView* line);
    // The same, copied.
    bool next(QByteArray* line);
    // The text from where the reader stands to the end of the file, a block
    // at a time, its line ends as they stand (in UTF-8 for a UTF-16 file);
    // valid until the next call. False at the end, or when reading failed
    // (a block holding a NUL byte fails it).
    bool next_block(QByteArrayView* bytes);
    // True when no further line is left (reads ahead when it must), or
    // reading failed.
    bool at_end();
    // True when a read from the file failed, the file holds a line that is
    // no text or is no UTF-16 text, or it changed while it was read; the
    // lines before the failure were handed out, and no further line is.
    bool failed() const { return bool(fault()); }
    // Why the file could not be opened, or reading failed; empty while it
    // has not.
    const encodings::ReadFault& fault() const { return not_text_ ? not_text_ : text_.fault(); }
    const QString& path() const { return text_.path(); }

    // Start again at the beginning of the text, after its mark. The text
    // read so far is still held until a line after the first is asked for
    // (the first line of a pipe can be read again, to ask whether it is a
    // heading); past that the file is sought, which a pipe cannot be.
    bool rewind();

private:
    // Reads more of the file behind the unread bytes; false when nothing
    // more could be read.
    bool fill();
    // Offset of the first CR or LF at or after from, or -1 when none is in
    // the bytes read so far.
    qsizetype find_line_end(qsizetype from);
    // Hands the bytes out, or fails the read when they hold a NUL byte.
    bool hand_out(QByteArrayView bytes, QByteArrayView* out);
    // Forgets the line ends found so far.
    void forget_line_ends();

    encodings::TextReader text_;
    encodings::ReadFault not_text_;  // a line holding a NUL byte was found
    QByteArray buf_;
    qsizetype pos_ = 0;       // first unread byte
    qsizetype end_ = 0;       // end of the bytes read
    bool eof_ = false;        // the file has no more bytes
    bool from_start_ = true;  // buf_ holds the text from its start
    // The next LF and CR found by memchr (offsets into buf_), or -1 with the
    // offset up to which the bytes hold none.
    qsizetype next_lf_ = -1, lf_clear_to_ = 0;
    qsizetype next_cr_ = -1, cr_clear_to_ = 0;
};

}  // namespace data_tools
