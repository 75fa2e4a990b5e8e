// Runs with the card layout: places on the sheet for each start corner and
// order, the orientation, cut-and-stack order, the sheet size and the
// registration and cut marks.

#include "run_fixture.h"

#include <map>

using namespace runtest;
using vd::run::JobStatus;

namespace {

// Card 50 x 30 mm on a 200 x 150 mm sheet, margins 10 and 20, gutters 5.
void grid(vd::run::RunSettings& s, int cols, int rows)
{
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("200");
    s.m_sheety = QStringLiteral("150");
    s.m_marginl = QStringLiteral("10");
    s.m_marginb = QStringLiteral("20");
    s.m_gutterx = QStringLiteral("5");
    s.m_guttery = QStringLiteral("-5");  // the sign is dropped
    s.m_cardx = QStringLiteral("50");
    s.m_cardy = QStringLiteral("30");
    s.m_cols = QString::number(cols);
    s.m_rows = QString::number(rows);
    // One turn in degrees for each place on the sheet. A test that turns cards sets its own list
    // after this call, since the call overwrites it.
    s.m_orient.assign(static_cast<size_t>(cols * rows), 0);
}

// (column, row) of each word "C<n>" on a page, from the card origins.
std::map<QString, std::pair<int, int>> places(const QString& file, int page)
{
    // Keyed by the word, so two cards with the same text would leave one entry. The callers check
    // the size or use at(), which throws for a word that is not there.
    std::map<QString, std::pair<int, int>> out;
    for (const Word& w : words(file, page)) {
        // Passes over the template's own TPL1 words.
        if (!w.text.startsWith(QLatin1Char('C'))) continue;
        // The word stands 5 mm right of and 5 mm above its card's origin.
        const double x = w.box.left() / kMm - 5 - 10;
        const double y = w.box.bottom() / kMm - 5 - 20;
        // 55 and 35 are the card's sides plus the 5 mm gutter. A word at 70 mm from the left
        // leaves 55 after the two offsets, one whole step, so column 2. Rounding absorbs the small
        // distance between a glyph's box and the point where its text was set. This holds only for
        // fields placed at 5, 5 on the sheet that grid() sets up.
        out[w.text] = {static_cast<int>(std::lround(x / 55)) + 1, static_cast<int>(std::lround(y / 35)) + 1};
    }
    return out;
}

}  // namespace

// Places are (column, row) counted from 1 at the bottom left, whatever the start corner, as
// places() returns them.
struct OrderCase {
    QString start;
    QString colrow;
    std::vector<std::pair<int, int>> order;  // places of cards 1..4
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it, so it has
// to stay in the namespace of OrderCase.
inline void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.start.toStdString() << " " << c.colrow.toStdString(); }


class SheetOrder : public RunTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SheetOrder, CardsTakeTheirPlacesAndTheFifthBeginsASheet)
{
    const OrderCase& c = GetParam();
    make_card();
    grid(s, 2, 2);
    s.m_start = c.start;
    s.m_colrow = c.colrow;
    // One card more than the four places, so the run needs a second sheet.
    s.m_pg_qty = QStringLiteral("5");
    s.m_var = {text_row(QStringLiteral("C[$card]"), "5", "5")};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), 2);
    EXPECT_NEAR(page_size(file, 1).width(), 200 * kMm, 0.01);
    EXPECT_NEAR(page_size(file, 1).height(), 150 * kMm, 0.01);
    const auto sheet1 = places(file, 1);
    // Stops here if a card is missing, before at() below could throw.
    ASSERT_EQ(sheet1.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sheet1.at(QStringLiteral("C") + QString::number(i + 1)), c.order[static_cast<size_t>(i)])
            << "card " << i + 1;
    const auto sheet2 = places(file, 2);
    ASSERT_EQ(sheet2.size(), 1u);
    // The place order begins again at the start corner on the new sheet.
    EXPECT_EQ(sheet2.at(QStringLiteral("C5")), c.order[0]);
}

// "Row Wise" fills a row before moving to the next, "Column Wise" a column, both leading away from
// the start corner: from TR by rows, card 2 lies left of card 1 and card 3 below it. The
// lower-case "tl" shows that letter case does not matter for the corner.
INSTANTIATE_TEST_SUITE_P(
    Corners, SheetOrder,
    ::testing::Values(OrderCase{"BL", "Row Wise", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
                      OrderCase{"TL", "Column Wise", {{1, 2}, {1, 1}, {2, 2}, {2, 1}}},
                      OrderCase{"TR", "Row Wise", {{2, 2}, {1, 2}, {2, 1}, {1, 1}}},
                      OrderCase{"BR", "Row Wise", {{2, 1}, {1, 1}, {2, 2}, {1, 2}}},
                      OrderCase{"tl", "Row Wise", {{1, 2}, {2, 2}, {1, 1}, {2, 1}}},
                      OrderCase{"BR", "Column Wise", {{2, 1}, {2, 2}, {1, 1}, {1, 2}}}));

TEST_F(RunTest, CutAndStackOrdersTheRecordsInStacks)
{
    make_card();
    grid(s, 2, 1);
    s.m_start = QStringLiteral("BL");
    s.m_cut_stack = true;
    s.m_pg_qty = QStringLiteral("9");  // rounded up to whole sheets
    QStringList records;
    for (int i = 1; i <= 9; ++i) records << QStringLiteral("R%1").arg(i);
    data({"name"}, records);
    s.m_var = {text_row(QStringLiteral("C[name]"), "5", "5")};
    // Nine records on two places take five sheets. Without a set size each stack is five deep, so
    // sheet 1 holds records 1 and 6. With sets of two sheets, records 1 to 4 fill the first set as
    // 1 and 3, then 2 and 4; the single sheet left over forms a shorter set with 9 and 10. There
    // is no record 10, so that card shows a bare "C" but still gets its template.
    for (const auto& [set, expected] : std::vector<std::pair<QString, QStringList>>{
             {QString(), {"CR1 CR6 TPL1 TPL1", "CR2 CR7 TPL1 TPL1", "CR3 CR8 TPL1 TPL1", "CR4 CR9 TPL1 TPL1", "C CR5 TPL1 TPL1"}},
             {QStringLiteral("2"), {"CR1 CR3 TPL1 TPL1", "CR2 CR4 TPL1 TPL1", "CR5 CR7 TPL1 TPL1", "CR6 CR8 TPL1 TPL1", "C CR9 TPL1 TPL1"}}}) {
        s.m_pg_set = set;
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        EXPECT_EQ(progress->sides.load(), 10);
        // The words of a page are compared in sorted order, which puts the bare "C" before "CR5".
        // This proves which cards share a sheet, not which place each one has.
        EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), expected) << set.toStdString();
    }
}

TEST_F(RunTest, TurnedPositionsTurnTheirCards)
{
    make_card();
    grid(s, 2, 1);
    s.m_start = QStringLiteral("BL");
    // Replaces the zeros from grid(): the second place is turned by half a circle.
    s.m_orient = {0, 180};
    s.m_pg_qty = QStringLiteral("2");
    ASSERT_EQ(run_job(), JobStatus::End);
    const QString file = out(QStringLiteral("card_variable.pdf"));
    std::vector<Word> tpl;
    for (const Word& w : words(file, 1))
        if (w.text == QLatin1String("TPL1")) tpl.push_back(w);
    ASSERT_EQ(tpl.size(), 2u);
    // Sorted from left to right, so that index 0 is the card in column 1 whatever order the words
    // are read in.
    std::sort(tpl.begin(), tpl.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
    // The first card's word sits at its lower left, the turned card's at its
    // upper right.
    EXPECT_NEAR(tpl[0].box.left() / kMm, 10 + 3 / kMm, 1);
    EXPECT_NEAR(tpl[0].box.bottom() / kMm, 22.5, 2.5);
    // Card 2 spans 65 to 115 mm across and 20 to 50 mm up. Unturned, its word would begin near 66
    // mm, at the bottom; these bounds want it within 3 mm of the right edge and 5 mm of the top.
    EXPECT_GT(tpl[1].box.right() / kMm, 10 + 55 + 50 - 3);
    EXPECT_GT(tpl[1].box.top() / kMm, 20 + 30 - 5);
}

TEST_F(RunTest, TheTemplateClipCutsFieldsAtTheCardEdge)
{
    make_card();
    grid(s, 2, 1);
    s.m_start = QStringLiteral("BL");
    // Only card 1 is drawn, so anything dark in the place of card 2 has to come from its text.
    s.m_pg_qty = QStringLiteral("1");
    // A long text from near the right edge of card 1 runs into the place of
    // card 2; the clip hides what lies beyond the card.
    QStringList big = text_row(QStringLiteral("MMMMMMMMMMMMMMMM"), "40", "15");
    big[9] = QStringLiteral("20");
    s.m_var = {big};
    for (bool place : {true, false}) {
        s.m_place_template = place;
        ASSERT_EQ(run_job(), JobStatus::End);
        const QString file = out(QStringLiteral("card_variable.pdf"));
        const QImage img = testsupport::render_page(file, 1, 144);
        ASSERT_FALSE(img.isNull());
        const double h = 150 * kMm;
        // Card 1 ends at 60 mm and the text starts at 50 mm, so this strip inside the card is dark
        // either way.
        EXPECT_TRUE(dark_in(img, h, (10 + 41) * kMm, 20 * kMm, (10 + 49) * kMm, 50 * kMm)) << place;
        // From 66 to 80 mm lies the place of card 2. The text reaches it only when the template is
        // not placed, as no clip is then set.
        EXPECT_EQ(dark_in(img, h, (10 + 56) * kMm, 20 * kMm, (10 + 70) * kMm, 50 * kMm), !place) << place;
    }
}

TEST_F(RunTest, ASplitInTheMiddleOfASheetStartsTheNextFileOnAFreshSheet)
{
    make_card();
    grid(s, 2, 1);
    s.m_start = QStringLiteral("BL");
    s.m_pg_qty = QStringLiteral("5");
    s.m_qty_per_file = QStringLiteral("3");
    s.m_var = {text_row(QStringLiteral("C[$card]"), "5", "5")};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString first = out(QStringLiteral("card_variable_1.pdf"));
    const QString second = out(QStringLiteral("card_variable_2.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(first));
    ASSERT_TRUE(testsupport::qpdf_check(second));
    // Three cards on two places leave the second sheet of the first file half filled.
    EXPECT_EQ(page_words(first), QStringList({"C1 C2 TPL1 TPL1", "C3 TPL1"}));
    EXPECT_EQ(page_words(second), QStringList({"C4 C5 TPL1 TPL1"}));
    const auto sheet = places(second, 1);
    // page_words() does not tell places apart, so they are read here: card 4 takes the first place
    // instead of the one left free beside card 3.
    EXPECT_EQ(sheet.at(QStringLiteral("C4")), std::make_pair(1, 1));
    EXPECT_EQ(sheet.at(QStringLiteral("C5")), std::make_pair(2, 1));
}

TEST_F(RunTest, StackNumbersFollowTheCutAndStackOrder)
{
    make_card();
    grid(s, 2, 1);
    s.m_start = QStringLiteral("BL");
    s.m_cut_stack = true;
    s.m_pg_qty = QStringLiteral("4");
    s.m_num_start = QStringLiteral("7");
    s.m_digits = QStringLiteral("3");
    s.m_prefix_text = QStringLiteral("A-");
    s.m_suffix_text = QStringLiteral("z");
    s.m_var = {text_row(QStringLiteral("[$stack]"), "5", "5")};
    ASSERT_EQ(run_job(), JobStatus::End);
    // Four cards on two places make stacks of two, so sheet 1 carries cards 1 and 3. Counting from
    // 7 gives them 7 and 9, padded to three digits between prefix and suffix; each stack then
    // counts on without a gap from sheet to sheet.
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))),
              QStringList({"A-007z A-009z TPL1 TPL1", "A-008z A-010z TPL1 TPL1"}));
}
