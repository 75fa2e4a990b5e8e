// The card grid arithmetic of the print layout: fit counts, centring,
// Maximum fit, the page size rule and the sheet of a template grid.

#include "variable_data/layout/card_grid.h"

#include <gtest/gtest.h>

#include "shared/units.h"

using namespace vdlayout;

namespace {

QString fixed(double v) { return Module1::fixed_text(v, 2); }

}  // namespace

TEST(FitCount, CountsCardsWithTheirGaps) {
    const struct {
        double available, card, gap;
        qint64 count;
    } cases[] = {
        {29, 9, 1, 3},        // exactly three cards and two gaps fit
        {28.9, 9, 1, 2},
        {31, 9, 0.3, 3},
        {45, 5, 0.3, 8},
        {8.9, 9, 1, 0},       // not even one card
        {9, 9, 100, 1},       // one card, the gap never counts
        {-1, 0, 0, 0},        // an empty card does not fit a negative room
        {10, 3, -1, 4},       // a negative gap overlaps the cards: 3 × 4 − 3 = 9
        {1, 0.1, 0, 10},
    };
    for (const auto& c : cases) {
        const auto n = fit_count(c.available, c.card, c.gap);
        ASSERT_TRUE(n.has_value()) << c.available << " " << c.card << " " << c.gap;
        EXPECT_EQ(*n, c.count) << c.available << " " << c.card << " " << c.gap;
    }
}

TEST(FitCount, EndsWhereCountingWouldNever) {
    EXPECT_FALSE(fit_count(10, 0, 0).has_value());      // empty card, empty gap
    EXPECT_FALSE(fit_count(10, 2, -2).has_value());     // each card gives back its gap
    EXPECT_FALSE(fit_count(10, -1, 0.5).has_value());
    EXPECT_FALSE(fit_count(1e6, 1e-12, 0).has_value()); // beyond any count
}

TEST(MarkAllowance, IsCutTowardZero) {
    EXPECT_EQ(mark_allowance(2, 1), 6);          // mm marks
    EXPECT_EQ(mark_allowance(0.08, 0.04), 0);    // the same marks in inches: 0.24
    EXPECT_EQ(mark_allowance(2.45, 1), 6);       // 6.9
    EXPECT_EQ(mark_allowance(0, 0), 0);
    EXPECT_EQ(mark_allowance(-2, -1.5), -7);
}

TEST(Centring, WorkedExampleAndEdges) {
    // mm: sheet 320 × 450, print 310 × 440, 3 × 8 cards of 90 × 50, gutters 5 and 3.
    EXPECT_EQ(fixed(centre_margin(320, 90, 3, 5)), QStringLiteral("20.00"));
    EXPECT_EQ(fixed(centre_margin(450, 50, 8, 3)), QStringLiteral("14.50"));
    EXPECT_EQ(fixed(widest_gap(310, 90, 3)), QStringLiteral("20.00"));
    EXPECT_EQ(fixed(widest_gap(440, 50, 8)), QStringLiteral("5.71"));
    // One column: the gutter plays no part.
    EXPECT_DOUBLE_EQ(centre_margin(320, 90, 1, 77), 115);
    EXPECT_EQ(widest_gap(310, 90, 1), 0);
    // An empty column count reads as 0.
    EXPECT_DOUBLE_EQ(centre_margin(320, 90, 0, 5), (320 + 5) / 2.0);
    EXPECT_EQ(widest_gap(310, 90, 0), 0);
}

TEST(MaximumFit, FixedSheet) {
    GridFields f;  // cm
    f.sheetx = 32, f.sheety = 47.5, f.printx = 31, f.printy = 45;
    f.cardx = 9, f.cardy = 5, f.gutterx = 0.3, f.guttery = 0.3;
    const auto r = maximum_fit(f);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->switch_sheet);
    EXPECT_EQ(r->cols, 3);
    EXPECT_EQ(r->rows, 8);
    EXPECT_EQ(fixed(r->marginl), QStringLiteral("2.20"));
    EXPECT_EQ(fixed(r->marginb), QStringLiteral("2.70"));
    EXPECT_EQ(fixed(r->max_x), QStringLiteral("2.00"));
    EXPECT_EQ(fixed(r->max_y), QStringLiteral("0.71"));
}

TEST(MaximumFit, AutoRotateTurnsTheSheetWhenMoreCardsFit) {
    GridFields f;  // cm: straight 4 × 5 = 20, turned 8 × 3 = 24
    f.sheetx = 46, f.sheety = 32, f.printx = 45, f.printy = 31;
    f.cardx = 9, f.cardy = 5, f.gutterx = 0.3, f.guttery = 0.3;
    f.auto_rotate = true;
    auto r = maximum_fit(f);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->switch_sheet);
    EXPECT_EQ(r->cols, 3);
    EXPECT_EQ(r->rows, 8);
    EXPECT_EQ(fixed(r->marginl), QStringLiteral("2.20"));
    EXPECT_EQ(fixed(r->marginb), QStringLiteral("1.95"));
    // Equal counts switch nothing.
    f.sheetx = 30, f.sheety = 30, f.printx = 30, f.printy = 30;
    f.cardx = 5, f.cardy = 5;
    r = maximum_fit(f);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->switch_sheet);
}

TEST(MaximumFit, RegistrationMarksTakeTheirAllowance) {
    GridFields f;  // mm: 2, 2 and 1 take 6 off each print length
    f.sheetx = 100, f.sheety = 100, f.printx = 96, f.printy = 96;
    f.cardx = 30, f.cardy = 30;
    f.rm_width = 2, f.rm_height = 2, f.rm_offset = 1;
    auto r = maximum_fit(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cols, 3);  // 90 ≤ 96 − 6
    f.printx = 95;
    r = maximum_fit(f);
    EXPECT_EQ(r->cols, 2);
    // The labels leave the allowance out.
    EXPECT_EQ(fixed(r->max_x), QStringLiteral("35.00"));
    // The same marks in inches take nothing off.
    GridFields in;
    in.sheetx = 4, in.sheety = 4, in.printx = 3, in.printy = 3;
    in.cardx = 1, in.cardy = 1;
    in.rm_width = 0.08, in.rm_height = 0.08, in.rm_offset = 0.04;
    r = maximum_fit(in);
    EXPECT_EQ(r->cols, 3);
    EXPECT_EQ(r->rows, 3);
}

TEST(MaximumFit, NoCardFits) {
    GridFields f;
    f.sheetx = 100, f.sheety = 100, f.printx = 50, f.printy = 50;
    f.cardx = 60, f.cardy = 20, f.gutterx = 4, f.guttery = 2;
    const auto r = maximum_fit(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cols, 0);
    EXPECT_EQ(fixed(r->max_x), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(r->marginl, 100 / 2.0 + 4 / 2.0);
    // An empty print size leaves no room once the allowance is taken off.
    GridFields g = f;
    g.printx = g.printy = 0;
    g.cardx = 10;
    g.rm_width = 1;
    EXPECT_EQ(maximum_fit(g)->cols, 0);
}

TEST(MaximumFit, VariableHeightGrowsTheMarginEachRun) {
    GridFields f;  // cm
    f.sheetx = 9.5, f.sheety = 9, f.cardx = 3, f.cardy = 2, f.gutterx = 0.3, f.guttery = 0.3;
    f.marginb = -0.05;
    f.variable_height = true;
    auto r = maximum_fit(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cols, 2);
    EXPECT_EQ(r->rows, 4);
    EXPECT_EQ(fixed(r->marginl), QStringLiteral("1.60"));
    EXPECT_EQ(fixed(r->marginb), QStringLiteral("0.10"));
    EXPECT_EQ(fixed(r->sheety), QStringLiteral("9.10"));
    f.marginb = Module1::read_number(fixed(r->marginb));
    f.sheety = f.printy = Module1::read_number(fixed(r->sheety));
    r = maximum_fit(f);
    EXPECT_EQ(fixed(r->marginb), QStringLiteral("0.25"));
    EXPECT_EQ(fixed(r->sheety), QStringLiteral("9.40"));
    // The bleed is added too.
    f.marginb = 0;
    f.bleed = 0.5;
    EXPECT_EQ(fixed(maximum_fit(f)->marginb), QStringLiteral("0.65"));
}

TEST(MaximumFit, EndsWithoutAResultWhenACountHasNoEnd) {
    GridFields f;  // an empty card with empty gutters
    f.sheetx = 100, f.sheety = 100, f.printx = 90, f.printy = 90;
    EXPECT_FALSE(maximum_fit(f).has_value());
    f.cardx = 10;
    EXPECT_FALSE(maximum_fit(f).has_value());  // the rows still have no end
    f.cardy = 10;
    EXPECT_TRUE(maximum_fit(f).has_value());
    // Auto Rotate counts the turned card too.
    f.cardy = 0;
    f.guttery = 5;
    f.auto_rotate = true;
    EXPECT_FALSE(maximum_fit(f).has_value());
    f.variable_height = true;
    f.auto_rotate = false;
    EXPECT_TRUE(maximum_fit(f).has_value());  // rows: 0 × n + 5 × (n − 1) ends
}

TEST(MaximumFit, TheSameSheetInEveryUnit) {
    // 13 × 19 in sheet, 12.5 × 18.5 in print, 3.5 × 2 in cards, 0.25 in gutters.
    const struct {
        const char* unit;
        double factor;
    } units[] = {{"in", 1}, {"mm", 25.4}, {"cm", 2.54}, {"pt", 72}};
    for (const auto& u : units) {
        GridFields f;
        f.sheetx = 13 * u.factor, f.sheety = 19 * u.factor;
        f.printx = 12.5 * u.factor, f.printy = 18.5 * u.factor;
        f.cardx = 3.5 * u.factor, f.cardy = 2 * u.factor;
        f.gutterx = f.guttery = 0.25 * u.factor;
        const auto r = maximum_fit(f);
        ASSERT_TRUE(r) << u.unit;
        EXPECT_EQ(r->cols, 3) << u.unit;
        EXPECT_EQ(r->rows, 8) << u.unit;
        EXPECT_NEAR(r->marginl, 1.0 * u.factor, 1e-9) << u.unit;
        EXPECT_NEAR(r->marginb, 0.625 * u.factor, 1e-9) << u.unit;
        EXPECT_NEAR(r->max_x, 1.0 * u.factor, 1e-9) << u.unit;
        EXPECT_NEAR(r->max_y, 2.5 / 7 * u.factor, 1e-9) << u.unit;
    }
}

TEST(PageSize, CropOrMediaAndRotation) {
    const pdf::PdfRect card{0, 0, 252, 144};
    const struct {
        std::optional<pdf::PdfRect> media, crop;
        std::int64_t rotation;
        double w, h;
    } cases[] = {
        {card, std::nullopt, 0, 252, 144},
        {card, std::nullopt, 90, 144, 252},
        {card, std::nullopt, 180, 252, 144},
        {card, std::nullopt, 270, 144, 252},
        {card, std::nullopt, -90, 144, 252},
        {card, std::nullopt, -270, 144, 252},
        {card, std::nullopt, 45, 252, 144},
        {card, std::nullopt, 450, 144, 252},                      // with a whole turn added
        {card, std::nullopt, -450, 144, 252},
        {card, std::nullopt, 540, 252, 144},
        {std::nullopt, card, 0, 252, 144},                        // crop box only
        {std::nullopt, card, -90, 144, 252},
        {pdf::PdfRect{0, 0, 600, 800}, pdf::PdfRect{36, 36, 288, 180}, 0, 252, 144},
        {pdf::PdfRect{0, 0, 600, 800}, pdf::PdfRect{36, 36, 36.5, 180}, 0, 600, 800},  // under 1 pt wide
        {pdf::PdfRect{0, 0, 600, 800}, pdf::PdfRect{36, 36, 288, 36}, 90, 0, 252},     // no height: kept
    };
    for (const auto& c : cases) {
        const auto s = page_size(c.media, c.crop, c.rotation);
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->width, c.w) << c.rotation;
        EXPECT_DOUBLE_EQ(s->height, c.h) << c.rotation;
    }
    EXPECT_FALSE(page_size(std::nullopt, std::nullopt, 0));
    EXPECT_FALSE(page_size(std::nullopt, pdf::PdfRect{0, 0, 0.5, 100}, 0));
}

TEST(SheetFromGrid, EnclosesTheGridOfTemplateCards) {
    GridOfCards g;  // inches, cards of 252 × 144 points
    g.cols = 2, g.rows = 3, g.gutterx = g.guttery = 0.25, g.marginl = g.marginb = 0.5;
    GridSheet s = sheet_from_grid(g, {252, 144}, u"in");
    EXPECT_FALSE(s.marginl);
    EXPECT_FALSE(s.marginb);
    EXPECT_EQ(fixed(s.sheetx), QStringLiteral("8.25"));
    EXPECT_EQ(fixed(s.sheety), QStringLiteral("7.50"));
    // The margins clear the registration marks.
    g.marginl = 0.2;
    g.rm_offset = 0.25, g.rm_width = 0.5, g.rm_height = 0.4;
    s = sheet_from_grid(g, {252, 144}, u"in");
    ASSERT_TRUE(s.marginl);
    EXPECT_EQ(fixed(*s.marginl), QStringLiteral("0.50"));
    EXPECT_FALSE(s.marginb);  // 0.45 is not above 0.5
    EXPECT_EQ(fixed(s.sheetx), QStringLiteral("8.25"));
    // The card extent is converted once: 3 × 100 pt in mm.
    GridOfCards one;
    one.cols = 3, one.rows = 1;
    EXPECT_EQ(fixed(sheet_from_grid(one, {100, 100}, u"mm").sheetx), QStringLiteral("105.83"));
}
