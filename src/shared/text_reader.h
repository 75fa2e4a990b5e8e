#pragma once

// The reader of a data file's text: every tool that reads a data file takes
// its text through it, a block at a time, as it comes (a pipe reads as well
// as a file: nothing is sought, but for a rewind once the text read is no
// longer held). What the file's first bytes say is read here, once for all:
//
// - A UTF-8 byte-order mark (EF BB BF), as spreadsheets save "CSV UTF-8", is
//   no part of the text: a file of the mark alone holds no text at all.
// - Read in its own encoding (the data generator, the vCard generator), a
//   file that starts with a UTF-16 mark (either byte order), as spreadsheets
//   save "Unicode Text", is read as its UTF-16 text and handed out in UTF-8,
//   the mark no part of it; any other file as its bytes stand (UTF-8 or a
//   single-byte encoding).
// - Read in an encoding chosen (the variable-data window), the text is
//   decoded in it (shared/encodings.h); in UTF-16 the mark, when there is
//   one, says the byte order and is no part of the text.
//
// A read stops at what makes the text no text of one file, with its cause
// (ReadFault): the system refusing a read, the file changing while it is
// read (shortened, grown, written over, or replaced under its name:
// files::ReadSnapshot, which takes what is no plain file as it reads), and
// UTF-16 bytes that are no UTF-16 text (a lone half of a surrogate pair, a
// last byte of half a unit).

#include "platform/files/read_snapshot.h"
#include "shared/encodings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace encodings {

// Why a file could not be read, or was read only in part.
struct ReadFault {
    enum class Kind {
        None,
        System,    // the system refused to open or read it (error)
        Changed,   // it changed, or another file took its name, while it was read
        NotUtf16,  // its UTF-16 bytes are no UTF-16 text
        NotText,   // it holds a NUL byte, which no text but UTF-16 or UTF-32 holds
    };
    Kind kind = Kind::None;
    int error = 0;        // the system's error number (errno), with System
    bool opened = false;  // the file was opened: the fault came while it was read

    explicit operator bool() const { return kind != Kind::None; }
    // The cause in words, a sentence of its own: the system's own text of
    // the error ("Permission denied"), "The file changed while it was
    // read.", "The file is not UTF-16 text.", "The file is not text.".
    QString words() const;

    static ReadFault system(int error, bool opened) { return {Kind::System, error, opened}; }
    static ReadFault of(Kind kind) { return {kind, 0, true}; }
};

class TextReader {
public:
    // A whole file's bytes as they stand, a byte-order mark too, read with
    // the same checks (a text file the converter converts, whose mark is a
    // character of its text; a job settings file); nullopt, with the cause
    // in *fault, when it cannot be read whole.
    static std::optional<QByteArray> read_bytes(const QString& path, ReadFault* fault = nullptr);

    TextReader();
    ~TextReader();
    TextReader(TextReader&& other) noexcept;
    TextReader& operator=(TextReader&& other) noexcept;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Opens the file (closing any other) to be read in its own encoding, and
    // reads its first bytes; false when it cannot be opened or is a folder
    // (fault() says why). A first read that fails leaves it open, failed.
    bool open(const QString& path);
    // The same, to be read in the encoding.
    bool open(const QString& path, Encoding encoding);
    void close();
    bool is_open() const { return fd_ >= 0; }
    const QString& path() const { return path_; }

    // Puts the next bytes of the text into `to`, at most `room` (at least
    // 16) of them: a UTF-16 text in UTF-8, any other as its bytes stand
    // (the data tools pass them on as they are). The bytes put there, 0 at
    // the end of the file, -1 on a fault.
    qint64 read(char* to, qint64 room);
    // Appends the text of the next `most` bytes of the file or more (a block
    // may end inside a character, and give no text of its own), decoded in
    // the encoding chosen (the file's own: UTF-16, else UTF-8); false at the
    // end of the file or on a fault.
    bool read(QString* text, qint64 most);

    // Starts again at the start of the text, after its mark; false (with a
    // fault) when the file cannot be sought, as a pipe cannot.
    bool rewind();

    // Why reading stopped short; empty while it has not.
    const ReadFault& fault() const { return fault_; }
    bool failed() const { return bool(fault_); }

private:
    bool open_file(const QString& path);
    // Reads the first bytes, says what they are, and keeps them to be
    // handed out first; false on a fault.
    bool start();
    // Reads up to `most` bytes: those kept from the start first, then the
    // file's; -1 (with a fault) on a failed read or once the file is no
    // longer as it was opened.
    qint64 read_raw(char* to, qint64 most);
    bool fail(ReadFault fault);         // false
    qint64 failed_read(ReadFault fault);  // -1

    int fd_ = -1;
    QString path_;
    files::ReadSnapshot snapshot_;
    std::optional<Encoding> chosen_;  // the encoding chosen; none: the file's own
    bool as_bytes_ = false;           // read_bytes(): no mark, no decoding
    std::optional<Decoder> decoder_;  // the text's decoder, once the first bytes are read
    bool utf16_ = false;              // the file is read as UTF-16
    bool mark_pending_ = false;       // the decoded UTF-16 mark is still to be dropped
    QByteArray head_;                 // first bytes, read and not yet handed out
    QByteArray raw_;                  // a raw block to decode
    QString decoded_;                 // its text (UTF-16 read in its own encoding)
    QString high_surrogate_;          // the first half of a pair the block before ended in
    bool eof_ = false;
    ReadFault fault_;
};

}  // namespace encodings
