#include "data_tools/line_reader.h"

#include "data_tools_fixture.h"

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
        {QByteArray("n\0ul\n", 5), {QByteArray("n\0ul", 4)}},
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

TEST_F(LineReaderTest, MissingFilesAndFoldersDoNotOpen) {
    LineReader r;
    EXPECT_FALSE(r.open(path("none.txt")));
    EXPECT_FALSE(r.open(dir_.path()));
    QByteArray line;
    EXPECT_FALSE(r.next(&line));
    EXPECT_TRUE(r.at_end());
}

}  // namespace
