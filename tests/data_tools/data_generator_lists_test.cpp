/*
 * Checks folder listings and scratch data by running the engine on real files in a test folder,
 * then comparing the message, the record count and the exact bytes written. Cases in a table share
 * one output file, so each run also has to replace what the run before it left. The refusal test
 * works the other way round: it puts known bytes first and expects them back unchanged.
 */
#include "data_tools/data_generator_engine.h"

#include "data_tools_fixture.h"

#include <algorithm>

namespace {

using namespace data_tools;

class Lists : public dgtest::Folder {
protected:
    // An empty file gives an empty list here, because split() on an empty string would return one
    // empty item and the comparison with {} would fail.
    QStringList lines(const QString& name) const {
        const QByteArray b = get(name);
        return b.isEmpty() ? QStringList() : QString::fromUtf8(b).split(u'\n');
    }
};

TEST_F(Lists, FolderListingFilters) {
    for (const char* f : {"a.PDF", "b.jpg", "c.png", "README", ".hidden.pdf", "d.pdf", "e.tar.gz"})
        put(QStringLiteral("job/") + f, "x");
    // Folders are listed beside files and filtered by the same rule, so "d" finds sub.d.
    QDir(path("job")).mkdir("sub.d");
    QDir(path("job")).mkdir("plain");
    const QString out = path("list.txt");
    // Each piece between commas is compared, ignoring case, with the text after the last dot: "GZ"
    // finds e.tar.gz, while ".pdf" finds nothing because the dot is no part of that text. The
    // empty piece in "pdf," stands for names without a dot, which adds plain and README. Names are
    // sorted ignoring case, and .hidden.pdf is in no result.
    struct Case {
        const char* ftypes;
        QStringList expected;
    } cases[] = {
        {"", {"a.PDF", "b.jpg", "c.png", "d.pdf", "e.tar.gz", "plain", "README", "sub.d"}},
        {"pdf,jpg", {"a.PDF", "b.jpg", "d.pdf"}},
        {"pdf, jpg", {"a.PDF", "d.pdf"}},  // the second piece begins with a blank
        {"pdf,", {"a.PDF", "d.pdf", "plain", "README"}},
        {".pdf", {}},
        {"GZ,d", {"e.tar.gz", "sub.d"}},
    };
    for (const Case& c : cases) {
        const Result r = list_folder(path("job"), c.ftypes, out);
        EXPECT_TRUE(r.ok) << c.ftypes;
        EXPECT_EQ(r.message, "list.txt created.") << c.ftypes;
        EXPECT_EQ(lines("list.txt"), c.expected) << c.ftypes;
        EXPECT_EQ(r.records, c.expected.size());
    }
    EXPECT_FALSE(get("list.txt").endsWith('\n'));

    // An output inside the folder is listed; its temporary file never is.
    const Result r = list_folder(path("job"), "txt", path("job/names.txt"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(lines("job/names.txt"), QStringList{"names.txt"});

    // A folder holding just dot names still succeeds, with an empty file in place of the listing
    // written before.
    put("dots/.a", "");
    put("dots/.b", "");
    EXPECT_TRUE(list_folder(path("dots"), "", out).ok);
    EXPECT_EQ(get("list.txt"), "");
    EXPECT_EQ(list_folder(path("nowhere"), "", out).message, "Unable to read nowhere");
}

// A folder copied from an old volume, as its names stand: every name that
// one record can hold is listed by the bytes that open it; a name holding
// a line break or a TAB, or bytes that are not UTF-8, is named in the
// message and written in no record.
TEST_F(Lists, OddNamesAreListedWholeOrNamed) {
    put_odd_names("job");
    // The hidden name holds a line break too, yet the warning counts 4 names without it: hidden
    // names drop out first.
    for (const QByteArray& name : {QByteArray("d\xC3\xA9j\xC3\xA0.pdf"), QByteArray("e\xCC\x81.pdf"), QByteArray(".hidden\n.pdf")})
        put_named("job", name);
    const QString warning =
        "\rWarning : 4 names are not listed, as no record can hold a line break, a TAB or bytes that are not UTF-8:"
        "\ra\\nb.pdf\rbad\\xFF\\xFE.pdf\rc\\rd.pdf\rtab\\tname.pdf";
    // The filter also comes before the warning: "png" matches none of the odd names, so its
    // message has no warning.
    const struct {
        const char* ftypes;
        QByteArray listed;
        QString message;
    } cases[] = {
        {"", "d\xC3\xA9j\xC3\xA0.pdf\ne\xCC\x81.pdf\nloop\nplain.PDF\nsub", "list.txt created." + warning},
        {"pdf", "d\xC3\xA9j\xC3\xA0.pdf\ne\xCC\x81.pdf\nplain.PDF", "list.txt created." + warning},
        {"png", "", "list.txt created."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ftypes);
        const Result r = list_folder(path("job"), c.ftypes, path("list.txt"));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(get("list.txt"), c.listed);
        EXPECT_EQ(r.message, c.message);
        // Every record opens its item.
        for (const QByteArray& name : c.listed.split('\n'))
            if (!name.isEmpty()) EXPECT_TRUE(QFileInfo::exists(path("job/" + QFile::decodeName(name)))) << name.constData();
    }
    // A long list of such names shows the first ten.
    for (int i = 10; i < 22; ++i) put_named("job", "x\n" + QByteArray::number(i));
    // The 12 new names join the 4 from before, making 16. Ten are shown, the 4 old ones and x\n10
    // to x\n15, which leaves 6.
    const Result r = list_folder(path("job"), "", path("list.txt"));
    EXPECT_TRUE(r.message.startsWith("list.txt created.\rWarning : 16 names are not listed"));
    EXPECT_TRUE(r.message.endsWith("\rx\\n14\rx\\n15\rand 6 more")) << r.message.toStdString();
}

TEST_F(Lists, ScratchSetsShuffleThePool) {
    Rng rng(99);
    const QString out = path("data.txt");
    Result r = generate_scratch({{"A", "2"}, {"B", "1"}}, "2", out, rng);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Data file data.txt created.");
    QStringList got = lines("data.txt");
    ASSERT_EQ(got.size(), 6);
    // Each block of 3 lines must be the full pool, so the shuffle stays inside its own set.
    for (int set = 0; set < 2; ++set) {
        QStringList one = got.mid(set * 3, 3);
        std::sort(one.begin(), one.end());
        EXPECT_EQ(one, (QStringList{"A", "A", "B"}));
    }

    // Orders differ from run to run; each holds the pool.
    QSet<QString> orders;
    // With one "100" among four "0" there are just 5 possible orders, and 20 runs must show at
    // least 3.
    for (int i = 0; i < 20; ++i) {
        generate_scratch({{"100", "1"}, {"0", "4"}}, "1", out, rng);
        got = lines("data.txt");
        ASSERT_EQ(got.size(), 5);
        EXPECT_EQ(got.count("100"), 1);
        orders.insert(got.join(u','));
    }
    EXPECT_GT(orders.size(), 2);

    // Counts are cut to whole numbers row by row: two quantities of 2.5 give 2 + 2 = 4 lines a
    // set, so 8 for two sets. A negative quantity takes from the total, 3 - 1 = 2.
    struct Case {
        const char* name;
        std::vector<ScratchRow> rows;
        const char* sets;
        qsizetype lines;
    } cases[] = {
        {"sets with a fraction", {{"V", "1"}}, "2.7", 2},
        {"quantity with trailing text", {{"V", "3 pieces"}}, "1", 3},
        {"quantity of letters", {{"V", "many"}, {"W", "1"}}, "1", 1},
        {"empty value", {{"", "2"}}, "1", 2},
        {"nothing to write", {}, "3", 0},
        {"negative quantity writes fewer", {{"V", "3"}, {"W", "-1"}}, "1", 2},
        {"fractions never read past the pool", {{"V", "2.5"}, {"W", "2.5"}}, "2", 8},
    };
    for (const Case& c : cases) {
        r = generate_scratch(c.rows, c.sets, out, rng);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.records, c.lines) << c.name;
        // No line end follows the last record, hence the + 1. Two empty values are a single line
        // end, which counts as 2 lines.
        EXPECT_EQ(get("data.txt").isEmpty() ? 0 : get("data.txt").count('\n') + 1, c.lines) << c.name;
    }
}

TEST_F(Lists, ScratchRefusals) {
    Rng rng(1);
    // These bytes must outlast every refusal below, including the 12,000,000 values asked for at
    // the end.
    put("data.txt", "keep");
    for (const char* sets : {"", "0", "letters", "0.9"}) {
        EXPECT_EQ(check_scratch(sets), "Set count should be atleast 1");
        const Result r = generate_scratch({{"A", "1"}}, sets, path("data.txt"), rng);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Set count should be atleast 1");
    }
    const Result r = generate_scratch({{"A", "6000000"}, {"B", "6000000"}}, "1", path("data.txt"), rng);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "The quantities add up to more than 10000000 values. Please split the scratch data into smaller runs.");
    EXPECT_EQ(get("data.txt"), "keep");
    EXPECT_EQ(generate_scratch({{"A", "1"}}, "1", path("no folder/data.txt"), rng).message,
              "Unable to create data.txt");
}

}  // namespace
