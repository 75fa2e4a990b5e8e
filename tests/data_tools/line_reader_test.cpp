#include "data_tools/line_reader.h"

#include "data_tools_fixture.h"
#include "support/file_changes.h"
#include "support/pipes.h"

#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using data_tools::LineReader;

class LineReaderTest : public dgtest::Folder {
protected:
    std::vector<QByteArray> lines_of(const QByteArray& bytes) {
        LineReader r;
        EXPECT_TRUE(r.open(put("in.txt", bytes)));
        std::vector<QByteArray> out;
        QByteArray line;
        while (r.next(&line)) out.push_back(line);
        EXPECT_TRUE(r.at_end());
        EXPECT_FALSE(r.failed());
        return out;
    }
};

TEST_F(LineReaderTest, LineEndsOfEveryKind) {
    struct Case {
        QByteArray bytes;
        std::vector<QByteArray> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},          // LF then CR: two line ends
        {"\r\r\n\n", {"", "", ""}},
        {"x\ty\r\n\t\r\n", {"x\ty", "\t"}},
        {"\xC3\xA9t\xC3\xA9\r\n\xFF\xFE", {"\xC3\xA9t\xC3\xA9", "\xFF\xFE"}},  // bytes, never decoded
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST_F(LineReaderTest, LinesAcrossBlocksStayWhole) {
    // CR LF split between two blocks, and a line longer than a block.
    const qsizetype block = qsizetype(1) << 20;
    QByteArray bytes(block - 1, 'a');
    bytes += "\r\nb";
    bytes += QByteArray(3 * block, 'c');
    bytes += "\rlast\r";
    const auto lines = lines_of(bytes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], QByteArray(block - 1, 'a'));
    EXPECT_EQ(lines[1], "b" + QByteArray(3 * block, 'c'));
    EXPECT_EQ(lines[2], "last");

    // Many short CR-only lines over several blocks (old Mac files).
    QByteArray mac;
    for (int i = 0; i < 300000; ++i) mac += QByteArray::number(i) + '\r';
    const auto macs = lines_of(mac);
    ASSERT_EQ(macs.size(), 300000u);
    EXPECT_EQ(macs[123456], "123456");
    EXPECT_EQ(macs.back(), "299999");
}

TEST_F(LineReaderTest, AtEndLooksAheadAndRewindStartsAgain) {
    LineReader r(put("in.txt", "one\ntwo\n"));
    ASSERT_TRUE(r.is_open());
    EXPECT_FALSE(r.at_end());
    QByteArray line;
    ASSERT_TRUE(r.next(&line));
    EXPECT_FALSE(r.at_end());
    ASSERT_TRUE(r.next(&line));
    EXPECT_EQ(line, "two");
    EXPECT_TRUE(r.at_end());
    EXPECT_FALSE(r.next(&line));
    ASSERT_TRUE(r.rewind());
    ASSERT_TRUE(r.next(&line));
    EXPECT_EQ(line, "one");
}

TEST_F(LineReaderTest, AByteOrderMarkSaysTheEncodingAndIsNoPartOfTheText) {
    using testsupport::utf16;
    const QByteArray bom("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8("J\xC3\xA9r\xC3\xB4me\tCity\r\n\xF0\x9F\x99\x82\rlast");
    const std::vector<QByteArray> decoded = {"J\xC3\xA9r\xC3\xB4me\tCity", "\xF0\x9F\x99\x82", "last"};
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<QByteArray> lines;
    } cases[] = {
        {"UTF-8 mark", bom + "a\r\nb", {"a", "b"}},
        {"UTF-8 mark alone", bom, {}},
        {"UTF-8 mark and a line end", bom + "\n", {""}},
        {"half a mark is bytes", "\xEF\xBBx", {"\xEF\xBBx"}},
        {"a mark further on is bytes", "a\n" + bom + "b", {"a", bom + "b"}},
        {"a second mark is text", bom + bom + "a", {bom + "a"}},
        {"UTF-16 LE", utf16(text, false), decoded},
        {"UTF-16 BE", utf16(text, true), decoded},
        {"UTF-16 mark alone", "\xFF\xFE", {}},
        {"UTF-16 BE mark alone", "\xFE\xFF", {}},
        {"no mark: bytes as they stand", "\xE9t\xE9\n", {"\xE9t\xE9"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
}

TEST_F(LineReaderTest, UtfSixteenLinesAcrossBlocksAndAfterARewind) {
    // A surrogate pair and a CR LF split between the blocks the file is read
    // in (half a megabyte of UTF-16 at a time), and a line longer than one.
    const qsizetype raw_block = qsizetype(1) << 19;
    QString text(raw_block / 2 - 2, QLatin1Char('a'));  // after the mark: the pair's halves in two blocks
    text += QString::fromUtf8("\xF0\x9F\x99\x82");
    text += QString(raw_block / 2 - 2, QLatin1Char('b')) + QStringLiteral("\r\n");  // CR and LF in two blocks
    text += QString(3 * raw_block, QLatin1Char('c')) + QStringLiteral("\nend");
    LineReader r(put("in.txt", testsupport::utf16(text, false)));
    QByteArray line;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(r.next(&line));
        const QByteArray first = QByteArray(raw_block / 2 - 2, 'a') + "\xF0\x9F\x99\x82" + QByteArray(raw_block / 2 - 2, 'b');
        EXPECT_TRUE(line == first) << line.size();  // compared whole: a megabyte does not print
        ASSERT_TRUE(r.next(&line));
        EXPECT_TRUE(line == QByteArray(3 * raw_block, 'c')) << line.size();
        ASSERT_TRUE(r.next(&line));
        EXPECT_EQ(line, "end");
        EXPECT_TRUE(r.at_end());
        EXPECT_FALSE(r.failed());
        ASSERT_TRUE(r.rewind());  // from the first line again, without its mark
    }
}

// The reader takes the file as text: a line holding a NUL byte, or UTF-16
// after its mark that is no UTF-16 text, fails it where it stands (UTF-16 is
// judged a block at a time, its end once the file ends), with its cause; the
// lines before it are handed out.
TEST_F(LineReaderTest, ALineHoldingNulOrBrokenUtf16FailsATextRead) {
    const QString text = QStringLiteral("name\tcity\r\nx\r\n");
    const auto units = [](std::initializer_list<char16_t> u) {
        QString s;
        for (char16_t c : u) s.append(QChar(c));
        return s;
    };
    using Kind = encodings::ReadFault::Kind;
    const struct {
        const char* what;
        QByteArray bytes;
        qsizetype lines_before;
        Kind cause;
    } cases[] = {
        {"UTF-16 LE without a mark", testsupport::utf16(text, false, false), 0, Kind::NotText},
        {"UTF-16 BE without a mark", testsupport::utf16(text, true, false), 0, Kind::NotText},
        {"UTF-32 LE with its mark", testsupport::utf32(text, false), 0, Kind::NotText},
        {"UTF-32 BE with its mark", testsupport::utf32(text, true), 0, Kind::NotText},
        {"a NUL further on", QByteArray("a\nb\nc\0d\ne", 9), 2, Kind::NotText},
        {"a NUL after a UTF-8 mark", QByteArray("\xEF\xBB\xBF" "a\n\0", 6), 1, Kind::NotText},
        {"a UTF-16 text holding U+0000", testsupport::utf16(QStringLiteral("a\nb") + QChar(0), false), 1,
         Kind::NotText},
        {"UTF-16 with a stray last byte", testsupport::utf16("ab\ncd", false) + 'x', 1, Kind::NotUtf16},
        {"UTF-16 BE with a stray last byte", testsupport::utf16("ab\ncd\n", true) + 'x', 2, Kind::NotUtf16},
        {"a lone first half of a pair", testsupport::utf16(units({'x', 0xD800, 'y', '\n', 'z'}), false), 0,
         Kind::NotUtf16},
        {"a lone second half of a pair", testsupport::utf16(units({'x', 0xDC00, 'y', '\n', 'z'}), false), 0,
         Kind::NotUtf16},
        {"a pair the wrong way round", testsupport::utf16(units({'x', 0xDC00, 0xD800, 'y', '\n', 'z'}), true), 0,
         Kind::NotUtf16},
        {"a first half last in the file", testsupport::utf16(units({'a', '\n', 'b', 0xD83D}), false), 1,
         Kind::NotUtf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LineReader r(put("in.txt", c.bytes));
        QByteArray line;
        qsizetype n = 0;
        while (r.next(&line)) ++n;
        EXPECT_EQ(n, c.lines_before);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.fault().kind, c.cause);
        EXPECT_TRUE(r.at_end());
        EXPECT_FALSE(r.next(&line));
        QByteArrayView block;
        ASSERT_TRUE(r.rewind());
        while (r.next_block(&block)) {}
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.fault().kind, c.cause);
    }
}

// Blocks hand out the text as it stands, line ends and all: the bytes of a
// UTF-8 file, a UTF-16 file in UTF-8 without its mark, from where the
// reader stands.
// A file of several blocks that another program changes after the first
// block is read fails the read, by lines or by blocks, UTF-8 or UTF-16,
// with its cause: only the lines of the first block were handed out. A
// file left alone reads whole, and is read whole again after a rewind.
TEST_F(LineReaderTest, AFileChangedWhileItIsReadFailsTheRead) {
    QByteArray utf8;
    for (int i = 0; utf8.size() < 3 * (1 << 20); ++i) utf8 += "record " + QByteArray::number(i) + "\tvalue\n";
    const qsizetype all = utf8.count('\n');
    const QByteArray utf16 = testsupport::utf16(QString::fromLatin1(utf8), false);
    for (const QByteArray* bytes : std::initializer_list<const QByteArray*>{&utf8, &utf16}) {
        const QString file = put("in.txt", *bytes);
        {
            LineReader r(file);
            QByteArray line;
            qsizetype n = 0;
            while (r.next(&line)) ++n;
            EXPECT_EQ(n, all);
            ASSERT_TRUE(r.rewind());
            n = 0;
            while (r.next(&line)) ++n;
            EXPECT_EQ(n, all);
            EXPECT_FALSE(r.failed());
        }
        for (testsupport::FileChange change : testsupport::every_file_change()) {
            for (const bool by_blocks : {false, true}) {
                SCOPED_TRACE(std::string(bytes == &utf8 ? "UTF-8, " : "UTF-16, ") + testsupport::name_of(change) +
                             (by_blocks ? ", by blocks" : ", by lines"));
                put("in.txt", *bytes);
                LineReader r(file);
                QByteArray line;
                ASSERT_TRUE(r.next(&line));  // the first block is read
                testsupport::ChangeWhileRead changing(file, change);
                qsizetype n = 1;
                QByteArrayView block;
                while (by_blocks ? r.next_block(&block) : r.next(&line)) ++n;
                EXPECT_TRUE(r.failed());
                EXPECT_EQ(r.fault().kind, encodings::ReadFault::Kind::Changed);
                EXPECT_TRUE(changing.made());
                if (!by_blocks) {
                    EXPECT_GT(n, 1);
                    EXPECT_LT(n, all / 2);
                }
            }
        }
    }
}

TEST_F(LineReaderTest, BlocksHandOutTheTextAsItStands) {
    const auto blocks_of = [&](const QByteArray& bytes, int skip_lines = 0) {
        LineReader r(put("in.txt", bytes));
        QByteArray line, out;
        for (int i = 0; i < skip_lines; ++i) r.next(&line);
        QByteArrayView block;
        while (r.next_block(&block)) out += block;
        EXPECT_FALSE(r.failed());
        return out;
    };
    const QByteArray bom("\xEF\xBB\xBF");
    QByteArray big = bom;
    for (int i = 0; i < 300000; ++i) big += "line " + QByteArray::number(i) + "\r\n";
    EXPECT_TRUE(blocks_of(big) == big.mid(bom.size()));
    EXPECT_TRUE(blocks_of(big.mid(bom.size())) == big.mid(bom.size()));
    EXPECT_EQ(blocks_of(bom + "a\r\n"), "a\r\n");
    const QString text = QString::fromUtf8("R\xC3\xA9my\r\nK\xC3\xB6ln\r\n");
    EXPECT_EQ(blocks_of(testsupport::utf16(text, true)), text.toUtf8());
    EXPECT_EQ(blocks_of("a\r\nb\rc", 1), "b\rc");
    EXPECT_EQ(blocks_of(""), "");
    EXPECT_EQ(blocks_of(bom), "");
}

TEST_F(LineReaderTest, MissingFilesAndFoldersDoNotOpen) {
    LineReader r;
    EXPECT_FALSE(r.open(path("none.txt")));
    EXPECT_EQ(r.fault().kind, encodings::ReadFault::Kind::System);
    EXPECT_EQ(r.fault().error, ENOENT);
    EXPECT_FALSE(r.fault().opened);
    EXPECT_FALSE(r.open(dir_.path()));
    EXPECT_EQ(r.fault().error, EISDIR);
    EXPECT_FALSE(r.fault().opened);
    QByteArray line;
    EXPECT_FALSE(r.next(&line));
    EXPECT_TRUE(r.at_end());
    // Opened, and refused by the system at its first read.
    EXPECT_TRUE(r.open("/proc/self/mem"));
    EXPECT_FALSE(r.next(&line));
    EXPECT_EQ(r.fault().kind, encodings::ReadFault::Kind::System);
    EXPECT_EQ(r.fault().error, EIO);
    EXPECT_TRUE(r.fault().opened);
}

// A pipe (a FIFO another program feeds, /dev/stdin from a pipe) is read as
// it comes, its mark read from the bytes as they arrive, even one at a
// time; its first line can be read again while no other has been, and the
// check for a file changed while it is read leaves it alone.
TEST_F(LineReaderTest, APipeIsReadAsItComes) {
    using testsupport::FedPipe;
    QByteArray big;
    for (int i = 0; big.size() < 3 * (1 << 20); ++i) big += "record " + QByteArray::number(i) + "\tvalue\r\n";
    const QByteArray utf16 = testsupport::utf16(QString::fromUtf8("R\xC3\xA9my\tK\xC3\xB6ln\nlast"), false);
    const struct {
        const char* what;
        QList<QByteArray> pieces;
        std::vector<QByteArray> lines;
    } cases[] = {
        {"plain", {"Name\tCity\nAnn\tRome\n"}, {"Name\tCity", "Ann\tRome"}},
        {"UTF-8 mark a byte at a time", {"\xEF", "\xBB", "\xBF" "Name\tCity\r", "\nAnn\tRome"},
         {"Name\tCity", "Ann\tRome"}},
        {"UTF-8 mark alone", {"\xEF\xBB", "\xBF"}, {}},
        {"UTF-16 mark apart from its text", {utf16.left(1), utf16.mid(1, 4), utf16.mid(5)},
         {"R\xC3\xA9my\tK\xC3\xB6ln", "last"}},
        {"empty", {}, {}},
    };
    for (FedPipe::Kind kind : {FedPipe::Kind::Named, FedPipe::Kind::Anonymous}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(testsupport::name_of(kind)) + ", " + c.what);
            FedPipe pipe(kind, dir_.path(), c.pieces);
            LineReader r;
            ASSERT_TRUE(r.open(pipe.path()));
            std::vector<QByteArray> lines;
            QByteArray line;
            if (r.next(&line)) {
                ASSERT_TRUE(r.rewind());  // the first line once more
                while (r.next(&line)) lines.push_back(line);
            }
            EXPECT_EQ(lines, c.lines);
            EXPECT_FALSE(r.failed());
        }
        // Megabytes, by lines and by blocks.
        for (const bool by_blocks : {false, true}) {
            SCOPED_TRACE(std::string(testsupport::name_of(kind)) + (by_blocks ? ", blocks" : ", lines"));
            FedPipe pipe(kind, dir_.path(), QList<QByteArray>{"\xEF\xBB\xBF", big});
            LineReader r(pipe.path());
            QByteArray all;
            QByteArrayView block;
            qsizetype lines = 0;
            while (by_blocks ? r.next_block(&block) : r.next(&block)) {
                all += block;
                ++lines;
            }
            EXPECT_FALSE(r.failed());
            if (by_blocks) EXPECT_TRUE(all == big) << all.size();
            else EXPECT_EQ(lines, big.count('\n'));
        }
    }
}

}  // namespace
