#pragma once

// Text encodings of the files the tools read and write. UTF-8 and UTF-16 go
// through Qt; the single-byte encodings Qt lacks (Mac OS Roman, Windows
// Latin 1, 7-bit ASCII) go through glibc's iconv. No state: safe on any
// thread.

#include <QByteArray>
#include <QString>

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
// the encoding become U+FFFD; ASCII bytes above 127 too.
QString decode(const QByteArray& bytes, Encoding encoding);

// The text as bytes, without a byte-order mark (UTF-16 little-endian).
// Characters the encoding cannot hold become "?".
QByteArray encode(const QString& text, Encoding encoding);

}  // namespace encodings
