#include "shared/text_reader.h"

#include "shared/helpers.h"
#include "support/pipes.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using encodings::Encoding;
using encodings::ReadFault;
using encodings::TextReader;

// Every refused read says its cause in words of its own, and the window's
// message says whether the file was opened, the error number only where the
// system gave one.
TEST(ReadFault, EveryCauseInWords) {
    const struct {
        ReadFault fault;
        QString words;
        QString message;  // of /data/big.txt
    } cases[] = {
        {ReadFault::system(ENOENT, false), "No such file or directory",
         "Unable to open big.txt\rI/O Error Code : 2\rNo such file or directory"},
        {ReadFault::system(EACCES, false), "Permission denied",
         "Unable to open big.txt\rI/O Error Code : 13\rPermission denied"},
        {ReadFault::system(EIO, true), "Input/output error",
         "Unable to read big.txt\rI/O Error Code : 5\rInput/output error"},
        {ReadFault::of(ReadFault::Kind::Changed), "The file changed while it was read.",
         "Unable to read big.txt\rThe file changed while it was read."},
        {ReadFault::of(ReadFault::Kind::NotUtf16), "The file is not UTF-16 text.",
         "Unable to read big.txt\rThe file is not UTF-16 text."},
        {ReadFault::of(ReadFault::Kind::NotText), "The file is not text.",
         "Unable to read big.txt\rThe file is not text."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.fault);
        EXPECT_EQ(c.fault.words(), c.words);
        EXPECT_EQ(Module1::read_refusal("/data/big.txt", c.fault), c.message);
    }
    EXPECT_FALSE(ReadFault());
    EXPECT_EQ(ReadFault().words(), QString());
}

// The text handed out in pieces as small as the reader allows is the text
// handed out whole: the mark dropped however the first bytes are split, a
// UTF-16 character or pair never cut, in either form.
TEST(TextReader, SmallBlocksGiveTheWholeText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    const QString text = QString::fromUtf8("N\xC3\xA4me\t\xF0\x9F\x99\x82\r\n\xE0\xAE\x85\xE0\xAE\xA9\xE0\xAF\x8D\n");
    const struct {
        const char* what;
        QByteArray bytes;
        Encoding encoding;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), Encoding::Utf8},
        {"UTF-8 without one", text.toUtf8(), Encoding::Utf8},
        {"UTF-16 LE", testsupport::utf16(text, false), Encoding::Utf16},
        {"UTF-16 BE", testsupport::utf16(text, true), Encoding::Utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::write_file(path, c.bytes));
        for (const qint64 room : {16, 17, 23, 1 << 20}) {
            TextReader r;
            ASSERT_TRUE(r.open(path));
            QByteArray bytes, block(room, Qt::Uninitialized);
            qint64 n;
            while ((n = r.read(block.data(), room)) > 0) {
                EXPECT_LE(n, room);
                bytes.append(block.constData(), n);
            }
            EXPECT_EQ(n, 0);
            EXPECT_FALSE(r.failed());
            EXPECT_EQ(QString::fromUtf8(bytes), text) << room;
        }
        for (const qint64 most : {1, 2, 3, 1 << 20}) {
            TextReader r;
            ASSERT_TRUE(r.open(path, c.encoding));
            QString read;
            while (r.read(&read, most)) {}
            EXPECT_FALSE(r.failed());
            EXPECT_EQ(read, text) << most;
            // Read again from the start, after the mark.
            ASSERT_TRUE(r.rewind());
            read.clear();
            while (r.read(&read, most)) {}
            EXPECT_EQ(read, text) << most;
        }
    }
}

// A pipe cannot be sought: read as it comes, it is not read again.
TEST(TextReader, APipeIsReadOnce) {
    QTemporaryDir dir;
    for (testsupport::FedPipe::Kind kind : {testsupport::FedPipe::Kind::Named, testsupport::FedPipe::Kind::Anonymous}) {
        SCOPED_TRACE(testsupport::name_of(kind));
        testsupport::FedPipe pipe(kind, dir.path(), QList<QByteArray>{"\xFE", "\xFF", QByteArray("\0a\0b", 4)});
        TextReader r;
        ASSERT_TRUE(r.open(pipe.path(), Encoding::Utf16));
        QString read;
        while (r.read(&read, 4096)) {}
        EXPECT_FALSE(r.failed());
        EXPECT_EQ(read, "ab");
        EXPECT_FALSE(r.rewind());
        EXPECT_EQ(r.fault().kind, ReadFault::Kind::System);
        EXPECT_EQ(r.fault().error, ESPIPE);
        r.close();
    }
}

}  // namespace
