/*
 * Checks the text form in which a job's field table, constants and orientation list are stored, by
 * round trips and by exact strings. The forms are nested: an item list is divided at "|" and "~",
 * a table in it into rows at "#", a row into cells at TAB, and the Text cell has escapes of its
 * own. What an inner level writes must therefore not contain the separators of the levels outside
 * it. Reading also covers the first format, which has its own separators and escapes, while the
 * writing tested here is the current one.
 */
#include "variable_data/job/job_format.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vdjob;

namespace {

// Texts the Text cell must carry through a save and a load unchanged.
const QStringList awkward_texts = {
    QStringLiteral("plain"),
    QStringLiteral("a|b|c"),
    QStringLiteral("~tilde~"),
    QStringLiteral("~1^"),
    QStringLiteral("line 1\r\nline 2"),
    QStringLiteral("mac\rline"),
    QStringLiteral("unix\nline"),
    QStringLiteral("\r\n\r\n"),
    QStringLiteral("\n\r"),
    QStringLiteral("Dear [Title] [Name],"),
    QStringLiteral("[$number+1] of [$page]"),
    QStringLiteral("|~|~\r\n|"),
    QStringLiteral("~\r\n1^"),
    QStringLiteral("x~~y||z"),
    QString::fromUtf8("Grüße, Straße – €5"),
    QString::fromUtf8("Привет мир"),
    QString::fromUtf8("東京都 〒100"),
    QString::fromUtf8("emoji 😀 and \u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
    QStringLiteral("^2"),
    QStringLiteral("a&b"),
    QStringLiteral("  padded  "),
    QStringLiteral("*x*"),
    // "#" separates the rows; TAB the cells; the escapes' own texts.
    QStringLiteral("Invoice #[No]"),
    QStringLiteral("#"),
    QStringLiteral("##"),
    QStringLiteral("#a#"),
    QStringLiteral("a\tb\t"),
    QStringLiteral("*"),
    QStringLiteral("^"),
    QStringLiteral("^^"),
    QStringLiteral("^1^"),
    QStringLiteral("^2^^3^"),
    QStringLiteral("^4^ ^5^ ^6^ ^7^"),
    QStringLiteral("&"),
    QStringLiteral("&&"),
    QStringLiteral("&&&"),
    QStringLiteral("&|"),
    QStringLiteral("^~"),
    QStringLiteral("^\r"),
    QStringLiteral("x^^^y&&&z"),
};

}  // namespace

TEST(JobFormat, TextCellRoundTripsAwkwardTexts) {
    for (const QString& text : awkward_texts) {
        const QString cell = escape_text_cell(text);
        EXPECT_FALSE(cell.contains(QLatin1Char('|'))) << text.toStdString();
        EXPECT_FALSE(cell.contains(QLatin1Char('~'))) << text.toStdString();
        EXPECT_FALSE(cell.contains(QLatin1Char('\r'))) << text.toStdString();
        EXPECT_FALSE(cell.contains(QLatin1Char('\n'))) << text.toStdString();
        EXPECT_EQ(unescape_text_cell(cell), text) << text.toStdString();
    }
}

TEST(JobFormat, TextCellEscapesAsWritten) {
    // "|" gives "&&", "~" gives "^^" and the pair CR LF gives the single escape "^2^". The pair
    // has to be recognised before a lone CR or LF, or it would be written as "^1^^3^".
    EXPECT_EQ(escape_text_cell(QStringLiteral("1|2~3\r\n4")), QStringLiteral("1&&2^^3^2^4"));
    EXPECT_EQ(escape_text_cell(QStringLiteral("a\rb\nc")), QStringLiteral("a^1^b^3^c"));
    EXPECT_EQ(unescape_text_cell(QStringLiteral("a^2^b")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(unescape_text_cell(QStringLiteral("x&&y^^z")), QStringLiteral("x|y~z"));
    // "~" followed by "1^" is written "^^1^": the tilde comes back, not a CR.
    EXPECT_EQ(unescape_text_cell(QStringLiteral("^^1^")), QStringLiteral("~1^"));
}

// The new escapes only where a text needs them: every text that the
// earlier files carried is written as they wrote it.
TEST(JobFormat, TextCellNewEscapesOnlyWhereNeeded) {
    // A caret or ampersand is escaped where the reader would otherwise take it for part of an
    // escape. "^1^" would read back as CR, so its first caret becomes "^5^", giving "^5^1^"; "^8^"
    // is no escape and stays. In "&|" the bar becomes "&&", and a plain "&" before it would make
    // three, so that one is written "^6^". A lone "*" means an empty cell and needs "^7^"; "**"
    // does not.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"a^b", "a^b"},        {"a&b", "a&b"},          {"x^", "x^"},           {"&", "&"},
        {"2^3", "2^3"},        {"^8^", "^8^"},          {"a\tb", "a^4^b"},      {"*", "^7^"},
        {"**", "**"},          {"^1^", "^5^1^"},        {"^^", "^5^^"},         {"^~", "^5^^^"},
        {"&&", "^6^&"},        {"&|", "^6^&&"},         {"^\n", "^5^^3^"},      {"#", "#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_text_cell(QString::fromLatin1(c.text)), QString::fromLatin1(c.written)) << c.text;
        EXPECT_EQ(unescape_text_cell(QString::fromLatin1(c.written)), QString::fromLatin1(c.text)) << c.written;
    }
}

// "#" inside a row is written "##"; a single "#" ends a row. A value
// without "##" (every earlier file) splits as before.
TEST(JobFormat, RowsCarryTheirOwnHashes) {
    // (A row that begins with "#" and an empty row between two others do
    // not come back; every row of the field table begins with its type and
    // every constant holds its "^".)
    const QStringList cases[] = {
        {"a", "b"}, {"x#", "y##", "z###"}, {"Invoice #[No]"}, {"a#b#c"}, {""}, {"", ""},
    };
    for (const QStringList& rows : cases) {
        // Hashes are read in pairs from the left: "x#" and "y" join to "x###y", where the first
        // two give back "#" and the third ends the row. By the same rule "a" and "#b" would read
        // back as "a#" and "b".
        const QString value = join_rows(rows);
        EXPECT_EQ(split_rows(value), rows) << value.toStdString();
    }
    EXPECT_EQ(join_rows({"Invoice #[No]", "b"}), QStringLiteral("Invoice ##[No]#b"));
    EXPECT_EQ(split_rows(QStringLiteral("Text\t1#Image\t2")), QStringList({"Text\t1", "Image\t2"}));
}

TEST(JobFormat, FieldTableRoundTripsEveryCell) {
    QList<FieldRow> rows;
    for (const QString& text : awkward_texts) {
        // The last two cells hold hashes, and the final one ends in "#" directly before the row
        // separator, so doubled hashes are tested together with the Text escapes of column 7.
        FieldRow row = {"Text", "10", "-20.5", "L", "0", "", "", text, "Arial^Bold", "12",
                        "S-Gold #2,0 0 0 0", "[No]=#1^#2#"};
        rows.append(row);
    }
    rows.append(FieldRow(12));  // a row of empty cells
    const QString value = field_table_value(rows);
    EXPECT_FALSE(value.contains(QLatin1Char('|')));
    EXPECT_FALSE(value.contains(QLatin1Char('~')));
    const QList<FieldRow> back = parse_field_table(value, RowFormat::Current);
    ASSERT_EQ(back.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) EXPECT_EQ(back[r], rows[r]) << rows[r][7].toStdString();
}

TEST(JobFormat, FieldTableValueForm) {
    EXPECT_EQ(field_table_value({}), QString());
    const QString one = field_table_value({FieldRow{"Text", "", "", "", "", "", "", "a|b"}});
    // A row given with eight cells is filled up to twelve, and an empty cell is written "*", so no
    // cell is ever blank between two TABs.
    EXPECT_EQ(one, QStringLiteral("Text\t*\t*\t*\t*\t*\t*\ta&&b\t*\t*\t*\t*"));
    EXPECT_EQ(one.count(QLatin1Char('\t')), 11);
    const QString two = field_table_value({FieldRow(12), FieldRow(12)});
    EXPECT_EQ(two.count(QLatin1Char('#')), 1);
}

TEST(JobFormat, ParseFieldTableCurrentFormat) {
    const auto rows = parse_field_table(QStringLiteral("Text\t1\t2\t*#A\tB\tC"), RowFormat::Current);
    ASSERT_EQ(rows.size(), 2);
    // The text has four cells for this row, yet twelve come back, so columns 0 to 11 can be
    // indexed without a size check.
    EXPECT_EQ(rows[0].size(), 12);
    EXPECT_EQ(rows[0][3], QString());
    EXPECT_EQ(rows[1][0], QStringLiteral("A"));
    EXPECT_EQ(rows[1][2], QStringLiteral("C"));
    EXPECT_EQ(rows[1][11], QString());
    // Escapes are undone in the Text column only.
    const auto esc = parse_field_table(
        QStringLiteral("T\t*\t*\t*\t*\t*\t*\tx&&y^^z\t*\t*\t*\tx&&y^^z"), RowFormat::Current);
    EXPECT_EQ(esc[0][7], QStringLiteral("x|y~z"));
    EXPECT_EQ(esc[0][11], QStringLiteral("x&&y^^z"));
    // Cells beyond the twelfth are dropped, not written past the table.
    const auto wide = parse_field_table(QStringLiteral("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14"),
                                        RowFormat::Current);
    EXPECT_EQ(wide[0].size(), 12);
    EXPECT_EQ(wide[0][11], QStringLiteral("12"));
}

TEST(JobFormat, ParseFieldTableFirstFormat) {
    // The first format parts cells with "^" and writes "|" as "&&" and "~" as "$$" in the Text
    // cell. "*" means empty when it is the whole cell; inside "Arial*Bold" it is kept.
    const auto rows = parse_field_table(
        QStringLiteral("Text^10^20^L^0^*^*^Hello&&World$$!^Arial*Bold^12^*^*"), RowFormat::First);
    ASSERT_EQ(rows.size(), 1);
    const FieldRow expected = {"Text", "10", "20", "L", "0", "", "", "Hello|World~!",
                               "Arial*Bold", "12", "", ""};
    EXPECT_EQ(rows[0], expected);

    // In this format "##" is not an escaped hash but two row ends with an empty row between them.
    // The three rows are therefore "a" to "h", twelve empty cells, and "*^&&".
    const auto short_rows =
        parse_field_table(QStringLiteral("a^b^c^d^e^f^g^h##*^&&"), RowFormat::First);
    ASSERT_EQ(short_rows.size(), 3);
    EXPECT_EQ(short_rows[0][7], QStringLiteral("h"));
    EXPECT_EQ(short_rows[0][8], QString());
    EXPECT_EQ(short_rows[1], FieldRow(12));
    EXPECT_EQ(short_rows[2][0], QString());
    EXPECT_EQ(short_rows[2][1], QStringLiteral("&&"));  // escapes only in Text
    EXPECT_EQ(unescape_old_text_cell(QStringLiteral("a&&$$b")), QStringLiteral("a|~b"));
}

TEST(JobFormat, SplitItems) {
    // The closing "|" leaves a fifth item with an empty key. num_start and NUM_START both come
    // back, in their order and spelling; nothing is merged here.
    const auto items = split_items(QStringLiteral("num_start~12|prefix_text~a~b|layout|NUM_START~3|"));
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].key, QStringLiteral("num_start"));
    EXPECT_EQ(items[0].value, QStringLiteral("12"));
    EXPECT_EQ(items[1].value, QStringLiteral("a"));  // up to a second "~"
    EXPECT_EQ(items[2].key, QStringLiteral("layout"));
    EXPECT_EQ(items[2].value, QString());
    EXPECT_EQ(items[3].key, QStringLiteral("NUM_START"));
    EXPECT_EQ(items[4].key, QString());
}

TEST(JobFormat, Constants) {
    const QList<Constant> two = {{"a", "x~y"}, {"b", ""}};
    // A "~" in a value is written as a backquote, because "~" is a separator of the item list
    // around it.
    EXPECT_EQ(constants_value(two), QStringLiteral("a^x`y#b^"));
    EXPECT_EQ(parse_constants(QStringLiteral("a^x`y#b^")), two);
    // A second "^" ends the value, so "c^1^2" gives "1". Without any "^" the whole row is the name
    // and the value is empty.
    const auto odd = parse_constants(QStringLiteral("c^1^2#d"));
    ASSERT_EQ(odd.size(), 2);
    EXPECT_EQ(odd[0], Constant("c", "1"));
    EXPECT_EQ(odd[1], Constant("d", ""));
    EXPECT_TRUE(parse_constants(QString()).isEmpty());
    const QList<Constant> round = {{QString::fromUtf8("Stadt"), QString::fromUtf8("Zürich ~ [x]")},
                                   {"No#", "#1 # 2#"}, {"last", "#"}};
    EXPECT_EQ(parse_constants(constants_value(round)), round);
}

TEST(JobFormat, Orientation) {
    EXPECT_EQ(orientation_value({"0", "90", "180"}), QStringLiteral("0#90#180"));
    EXPECT_EQ(parse_orientation(QStringLiteral("0#90#180")), QStringList({"0", "90", "180"}));
    EXPECT_TRUE(parse_orientation(QString()).isEmpty());
}

TEST(JobFormat, PopupIndex) {
    // The leading number is cut towards zero: "2.9" gives 2 and "-1.7" gives -1. Text without a
    // number gives 0, and a number too large for int stops at 2147483647.
    const struct {
        const char* value;
        int index;
    } cases[] = {{"2", 2}, {"2.9", 2}, {"abc", 0}, {"", 0}, {"-1", -1}, {"-1.7", -1},
                 {" 3", 3}, {"99999999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(popup_index(QString::fromLatin1(c.value)), c.index) << c.value;
}

TEST(JobFormat, ItemKeysInWritingOrder) {
    const QStringList& keys = item_keys();
    EXPECT_EQ(keys.size(), 55);
    EXPECT_EQ(keys.first(), QStringLiteral("variable_box"));
    EXPECT_EQ(keys.at(52), QStringLiteral("ignore_linebreak"));
    EXPECT_EQ(keys.last(), QStringLiteral("konstants"));
    // A set drops repeats, so its size of 55 shows that no key is listed twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 55);
}
