#pragma once

// Text encodings of the files the tools read and write. UTF-8 and UTF-16 go
// through Qt; the single-byte encodings Qt lacks (Mac OS Roman, Windows
// Latin 1, 7-bit ASCII) go through glibc's iconv. No state: safe on any
// thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace encodings {

enum class Encoding {
    Utf8,
    Utf16,          // byte order from the byte-order mark, little-endian without one
    Ascii,
    MacRoman,
    WindowsLatin1,  // code page 1252
    Default,        // no encoding chosen: read as UTF-8
};

// The encoding named by a row of an encoding popup: "UTF8", "UTF16",
// "ASCII", "MacRoman", "WindowsLatin1" (letter case ignored); any other name
// gives Default.
Encoding from_name(const QString& name);

// The bytes as text. A byte-order mark at the start is kept as the character
// U+FEFF (the readers decide what to do with it). Bytes that are not valid in
// UTF-8 or a single-byte encoding become U+FFFD; ASCII bytes above 127 too.
// UTF-16 bytes that are no UTF-16 text (a half of a surrogate pair without
// the other half, or a last byte that is half a unit) cannot be told from
// text that way: *valid (when given) is false for them, and the readers
// refuse the file.
QString decode(const QByteArray& bytes, Encoding encoding, bool* valid = nullptr);

// A text that arrives in pieces (a file read a block at a time), decoded
// as decode() decodes it whole: a character whose bytes are split between
// two pieces comes out whole with the later piece, and the byte order of
// UTF-16 is taken from the first two bytes of the whole text. Bytes of an
// unfinished character at the very end are dropped, as decode() drops them;
// in UTF-16 they make the text invalid, as a lone half of a surrogate pair
// does. One decoder per text; not to be shared between threads.
class Decoder {
public:
    explicit Decoder(Encoding encoding);
    ~Decoder();
    Decoder(Decoder&&) noexcept;
    Decoder& operator=(Decoder&&) noexcept;

    // The text of the next piece, appended to *out.
    void decode(QByteArrayView piece, QString* out);
    // False once the pieces decoded so far hold what is no UTF-16 text (a
    // half of a surrogate pair that the next unit does not complete); always
    // true for the other encodings.
    bool valid() const;
    // The end of the text: false when the whole of it is no UTF-16 text
    // (valid() is false, or it ends in a lone first half of a pair or in
    // half a unit).
    bool finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The text as bytes, without a byte-order mark (UTF-16 little-endian).
// Characters the encoding cannot hold become "?".
QByteArray encode(const QString& text, Encoding encoding);

}  // namespace encodings
