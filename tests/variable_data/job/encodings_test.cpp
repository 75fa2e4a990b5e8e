#include "shared/encodings.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

using encodings::Encoding;

TEST(Encodings, Names) {
    EXPECT_EQ(encodings::from_name("utf8"), Encoding::Utf8);
    EXPECT_EQ(encodings::from_name("UTF16"), Encoding::Utf16);
    EXPECT_EQ(encodings::from_name("ASCII"), Encoding::Ascii);
    EXPECT_EQ(encodings::from_name("macroman"), Encoding::MacRoman);
    EXPECT_EQ(encodings::from_name("WindowsLatin1"), Encoding::WindowsLatin1);
    EXPECT_EQ(encodings::from_name("Klingon"), Encoding::Default);
}

TEST(Encodings, Decode) {
    const QString text = QString::fromUtf8("Café – “x” €");
    EXPECT_EQ(encodings::decode(text.toUtf8(), Encoding::Utf8), text);
    // Windows Latin 1: é 0xE9, en dash 0x96, quotes 0x93 0x94, euro 0x80.
    EXPECT_EQ(encodings::decode(QByteArray("Caf\xE9 \x96 \x93x\x94 \x80"), Encoding::WindowsLatin1), text);
    // Mac OS Roman: é 0x8E, en dash 0xD0, quotes 0xD2 0xD3, euro 0xDB.
    EXPECT_EQ(encodings::decode(QByteArray("Caf\x8E \xD0 \xD2x\xD3 \xDB"), Encoding::MacRoman), text);
    EXPECT_EQ(encodings::decode(QByteArray("ab\xE9"), Encoding::Ascii), QString::fromUtf8("ab\uFFFD"));
    // A byte Windows Latin 1 leaves undefined does not stop the decoding.
    EXPECT_EQ(encodings::decode(QByteArray("a\x81z"), Encoding::WindowsLatin1), QString::fromUtf8("a\uFFFDz"));
}

TEST(Encodings, Utf16ByteOrderAndMark) {
    const QString text = QString::fromUtf8("Zürich\n東京");
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : text) {
        const ushort u = c.unicode();
        le.append(char(u & 0xFF)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xFF));
    }
    const QString bom(QChar(0xFEFF));
    EXPECT_EQ(encodings::decode(le, Encoding::Utf16), bom + text);
    EXPECT_EQ(encodings::decode(be, Encoding::Utf16), bom + text);
    EXPECT_EQ(encodings::decode(le.mid(2), Encoding::Utf16), text);  // no mark: little-endian
    EXPECT_EQ(encodings::decode(QByteArray("\xEF\xBB\xBFx"), Encoding::Utf8), bom + "x");
}

TEST(Encodings, EncodeRoundTrip) {
    const QString text = QString::fromUtf8("Grüße “€” ©");
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16, Encoding::MacRoman, Encoding::WindowsLatin1})
        EXPECT_EQ(encodings::decode(encodings::encode(text, e), e), text);
    EXPECT_EQ(encodings::encode(QString::fromUtf8("a東b😀c"), Encoding::WindowsLatin1), QByteArray("a?b?c"));
}

// Text decoded piece by piece, down to one byte at a time, is the text
// decoded whole: characters split between pieces, the UTF-16 byte order
// from a mark split between the first two pieces, bytes of an unfinished
// character at the very end dropped.
TEST(Encodings, DecoderInPieces) {
    const QString text = QString::fromUtf8("Zürich – “東京” 😀 €\r\n");
    const QByteArray le = testsupport::utf16(text, false), be = testsupport::utf16(text, true);
    const struct {
        Encoding encoding;
        QByteArray bytes;
    } cases[] = {
        {Encoding::Utf8, QByteArray("\xEF\xBB\xBF") + text.toUtf8() + "\xE2\x82"},
        {Encoding::Default, text.toUtf8()},
        {Encoding::Utf16, le + "x"},
        {Encoding::Utf16, be},
        {Encoding::Utf16, le.mid(2)},
        {Encoding::WindowsLatin1, encodings::encode(text, Encoding::WindowsLatin1) + "\x81"},
        {Encoding::MacRoman, encodings::encode(text, Encoding::MacRoman)},
        {Encoding::Ascii, QByteArray("ab\xE9z")},
    };
    for (const auto& c : cases) {
        bool valid = false;
        const QString whole = encodings::decode(c.bytes, c.encoding, &valid);
        for (qsizetype piece : {1, 2, 3, 7}) {
            encodings::Decoder decoder(c.encoding);
            QString out;
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                decoder.decode(QByteArrayView(c.bytes).sliced(at, std::min(piece, c.bytes.size() - at)), &out);
            EXPECT_EQ(out, whole) << int(c.encoding) << " in pieces of " << piece;
            EXPECT_EQ(decoder.finish(), valid) << int(c.encoding) << " in pieces of " << piece;
        }
    }
    EXPECT_EQ(encodings::decode(be, Encoding::Utf16), QChar(0xFEFF) + text);
}

// UTF-16 is text only where every half of a surrogate pair has its other
// half right beside it and no byte is left over: anywhere in a long text,
// split between pieces anyhow, in either byte order. The other encodings
// give U+FFFD for what they cannot read and are always text.
TEST(Encodings, Utf16ThatIsNoText) {
    const QString lead(300, QLatin1Char('a'));  // past the runs of units passed over whole
    const auto with = [&](std::initializer_list<char16_t> units, qsizetype at) {
        QString text = lead + QString::fromUtf8("\xF0\x9F\x98\x80 z") + lead;
        QString inserted;
        for (char16_t u : units) inserted.append(QChar(u));
        return text.insert(at, inserted);
    };
    const struct {
        const char* what;
        QString text;
        bool odd_byte;
        bool valid;
    } cases[] = {
        {"pairs only", with({}, 0), false, true},
        {"a pair of its own", with({0xD83D, 0xDE00}, 150), false, true},
        {"a lone first half", with({0xD800}, 150), false, false},
        {"a lone second half", with({0xDC00}, 299), false, false},
        {"a pair the wrong way round", with({0xDE00, 0xD83D}, 64), false, false},
        {"a first half before a pair", with({0xD800}, 300), false, false},
        {"a first half last", with({0xD800}, 604), false, false},
        {"a second half first", with({0xDC00}, 0), false, false},
        {"an odd last byte", with({}, 0), true, false},
    };
    for (const auto& c : cases) {
        for (const bool big : {false, true}) {
            for (const bool mark : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (big ? ", BE" : ", LE") + (mark ? ", mark" : ""));
                QByteArray bytes = testsupport::utf16(c.text, big, mark);
                if (c.odd_byte) bytes += 'x';
                if (!mark && big) continue;  // without a mark, little-endian
                bool valid = !c.valid;
                encodings::decode(bytes, Encoding::Utf16, &valid);
                EXPECT_EQ(valid, c.valid);
                for (qsizetype piece : {1, 2, 5, 4096}) {
                    encodings::Decoder decoder(Encoding::Utf16);
                    QString out;
                    bool valid_all_along = true;
                    for (qsizetype at = 0; at < bytes.size(); at += piece) {
                        decoder.decode(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)), &out);
                        valid_all_along = valid_all_along && decoder.valid();
                    }
                    EXPECT_EQ(decoder.finish(), c.valid) << "pieces of " << piece;
                    // A lone half in the middle is seen as the pieces come.
                    if (c.valid) EXPECT_TRUE(valid_all_along) << "pieces of " << piece;
                }
            }
        }
    }
    for (Encoding e : {Encoding::Utf8, Encoding::Default, Encoding::Ascii, Encoding::MacRoman,
                       Encoding::WindowsLatin1}) {
        bool valid = false;
        encodings::decode(QByteArray("\xED\xA0\x80\xFF\x81z\xE2", 7), e, &valid);
        EXPECT_TRUE(valid) << int(e);
    }
}
