// The blank-page and blank-PDF engines: the worked blank-page orders as a
// table, the checks made before anything is written, and the outputs end
// to end, read back by text extraction (order) and by qpdf (sizes, boxes).

#include "pdf_tools/blank_engine.h"

#include <QFileInfo>

#include "pdf_tools_fixture.h"
#include "shared/units.h"

namespace pdftools_test {
namespace {

namespace bl = pdf_tools::blanks;
using testsupport::page_boxes;
using testsupport::page_labels;

// The seven texts go in by position: blanks at the beginning, blanks at the end, the count after
// listed pages, the page list, the count after every N pages, the interval N, and the multiple to
// reach. They stay as typed, since the engine reads the numbers itself and one message repeats the
// typed text.
bl::BlankSettings settings(const char* f, const char* l, const char* a, const char* after, const char* v,
                           const char* every, const char* m) {
    return {f, l, a, after, v, every, m};
}

std::vector<int64_t> pages(std::initializer_list<int64_t> l) { return l; }

// blank_order is given a page count and the settings and no file, so these rows pin the arithmetic
// on its own. Input pages are numbered from 1, which leaves 0 free to mark a blank.
TEST(BlankOrder, TheWorkedOrders) {
    struct Case {
        int64_t n;
        bl::BlankSettings s;
        std::vector<int64_t> order;  // 0 is a blank page
    };
    // An order is built as beginning blanks, input pages with their inserted blanks, end blanks,
    // then the filling to the multiple. In the second row 5 pages need 3 more to reach 8, and the
    // end blank is not counted towards them, so 1 + 3 = 4 zeros follow page 5. With "2.7" the
    // multiple is 2, so 5 pages take one blank. A count after pages with an empty list applies to
    // each page.
    const Case cases[] = {
        {5, settings("2", "", "", "", "", "", ""), pages({0, 0, 1, 2, 3, 4, 5})},
        {5, settings("", "1", "", "", "", "", "4"), pages({1, 2, 3, 4, 5, 0, 0, 0, 0})},
        {8, settings("", "", "", "", "", "", "4"), pages({1, 2, 3, 4, 5, 6, 7, 8})},
        {5, settings("", "", "", "", "", "", "2.7"), pages({1, 2, 3, 4, 5, 0})},
        {5, settings("", "", "1", "2,4", "", "", ""), pages({1, 2, 0, 3, 4, 0, 5})},
        {3, settings("", "", "2", "", "", "", ""), pages({1, 0, 0, 2, 0, 0, 3, 0, 0})},
        {5, settings("", "", "1", "Odd", "", "", ""), pages({1, 0, 2, 3, 0, 4, 5, 0})},
        // "L-1" names pages 0 and 1; pages beyond the input add nothing.
        {3, settings("", "", "1", "L-1", "", "", ""), pages({1, 0, 2, 3})},
        {3, settings("1", "", "1", "0,9", "", "", ""), pages({0, 1, 2, 3})},
        {6, settings("", "", "", "", "1", "2", ""), pages({1, 2, 0, 3, 4, 0, 5, 6, 0})},
        {6, settings("", "", "", "", "2", "3", ""), pages({1, 2, 3, 0, 0, 4, 5, 6, 0, 0})},
        {6, settings("", "", "", "", "1", "2.5", ""), pages({1, 2, 0, 3, 4, 0, 5, 6, 0})},
        // Listed pages take precedence over every N pages.
        {4, settings("", "", "1", "2", "1", "2", ""), pages({1, 2, 0, 3, 4})},
        // Counts: their whole part when above 0.
        {2, settings("2.7", "-3", "0.5", "", "", "", "-4"), pages({0, 0, 1, 2})},
        {2, settings("x", "", "", "", "", "", ""), pages({1, 2})},
        // The multiple counts the input's pages only.
        {3, settings("1", "", "", "", "", "", "2"), pages({0, 1, 2, 3, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(bl::blank_order(c.n, c.s), c.order);
    }
    // The whole input is taken at once when no page takes blank pages after it.
    const std::vector<bl::Stretch> plan = bl::blank_plan(5, settings("2", "1", "", "", "", "", ""));
    // This stops the test when the size is wrong, because the lines below index the plan up to 2.
    // The three stretches are the beginning blanks, the input and the end blanks.
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_TRUE(plan[1].whole);
    EXPECT_EQ(plan[0].blanks, 2);
    EXPECT_EQ(plan[2].blanks, 1);
}

// Two checks are told apart here. settings_refusal looks at the texts alone, so it can run before
// a file is known, while interval_refusal also needs the page count. An empty string from either
// means that nothing is refused.
TEST(BlankOrder, SettingsAndIntervalsAreCheckedBeforeAnything) {
    const QString interval = "Please specify the interval (pages) as 1 or more";
    const QString counts = "Please enter numbers of pages up to 100000.";
    struct Case {
        bl::BlankSettings s;
        QString refusal;
    };
    // The bound is inclusive: "100000" passes and "100001" is refused. An interval of "0.5" is
    // refused because its whole part is below 1. A positive count after listed pages takes the
    // every N pages row out of use, so the empty interval beside it passes. "1e9" passes in a
    // field where "100001" does not, so it is not read as a thousand million.
    const Case cases[] = {
        {settings("", "", "", "", "1", "", ""), interval},
        {settings("", "", "", "", "3", "0.5", ""), interval},
        {settings("", "", "", "", "3", "-2", ""), interval},
        {settings("", "", "", "", "3", "1", ""), ""},
        // Every N pages is not in use: the interval is not looked at.
        {settings("", "", "", "", "", "", ""), ""},
        {settings("", "", "2", "", "3", "", ""), ""},
        {settings("100001", "", "", "", "", "", ""), counts},
        {settings("", "100000", "", "", "", "", ""), ""},
        {settings("", "", "200000", "", "", "", ""), counts},
        {settings("", "", "", "", "1e9", "1", ""), ""},
        {settings("", "", "", "", "100001", "1", ""), counts},
        {settings("", "", "", "", "", "", "100001"), counts},
    };
    for (const Case& c : cases) EXPECT_EQ(bl::settings_refusal(c.s), c.refusal);

    // 6 divided by 4 leaves 2, so the pages cannot be split into whole intervals and the message
    // names the interval.
    EXPECT_EQ(bl::interval_refusal(6, settings("", "", "", "", "1", "4", "")), "Number of pages not multiples of 4");
    // The message repeats the field as typed, trailing space included, although the number is
    // still read as 4.
    EXPECT_EQ(bl::interval_refusal(6, settings("", "", "", "", "1", "4 ", "")), "Number of pages not multiples of 4 ");
    // The whole part, 2, is what has to divide the pages, and 6 is a multiple of 2.
    EXPECT_EQ(bl::interval_refusal(6, settings("", "", "", "", "1", "2.5", "")), "");
    EXPECT_EQ(bl::interval_refusal(6, settings("", "", "", "", "1", "3", "")), "");
    // The interval is checked whenever it holds a positive value: with the
    // count beside it empty, and with listed pages taking precedence.
    EXPECT_EQ(bl::interval_refusal(6, settings("2", "", "", "", "", "4", "")), "Number of pages not multiples of 4");
    EXPECT_EQ(bl::interval_refusal(6, settings("", "", "1", "2", "1", "4", "")), "Number of pages not multiples of 4");
    EXPECT_EQ(bl::interval_refusal(8, settings("2", "", "", "", "", "4", "")), "");
    // An interval of 0, a fraction below 1 or none divides nothing.
    for (const char* every : {"", "0", "0.5", "-4", "x"})
        EXPECT_EQ(bl::interval_refusal(7, settings("", "", "", "", "", every, "")), "") << every;
}

// Nothing is added to the base fixture; the class gives these tests their suite name, and
// GoogleTest builds a fresh object for each of them.
class Blanks : public ToolTest {};

TEST_F(Blanks, BlankPagesStandInTheirPlacesInTheShownSizeOfTheLastPage) {
    std::vector<FixturePage> p = testsupport::numbered_pages("P", 5);
    // The last page is shown turned: blank pages stand as it is shown.
    p[4].media = {0, 0, 700, 900};
    // The crop box is smaller than the media box, so the two give different sizes. Turned by 90
    // the crop box is shown 842 wide and 595 high; a blank taken from the media box would be 900
    // by 700.
    p[4].crop = Box{0, 0, 595, 842};
    p[4].rotate = 90;
    const QString in = fixture("report.pdf", p);
    const pdf_tools::JobOutcome r =
        bl::add_blank_pages(engine, in, settings("1", "1", "1", "2,4", "", "", "4"), {in}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    const QString out = path("report_blank.pdf");
    EXPECT_EQ(r.outputs, QStringList{out});
    EXPECT_TRUE(testsupport::qpdf_check(out));
    // 1 blank, pages with one after 2 and 4, 1 at the end, 3 to make 5 a multiple of 4.
    EXPECT_EQ(page_labels(out), (QStringList{"", "P1", "P2", "", "P3", "P4", "", "P5", "", "", "", ""}));
    // Page 1 of the output is the beginning blank. Its boxes hold the turned size directly, so it
    // needs no rotation of its own to match the last page as shown.
    const testsupport::PageBoxes blank = page_boxes(out, 1);
    EXPECT_EQ(blank.media, (Box{0, 0, 842, 595}));
    EXPECT_EQ(blank.crop, (Box{0, 0, 842, 595}));
    EXPECT_EQ(blank.rotate, 0);
    // The input's pages are whole copies.
    EXPECT_EQ(page_boxes(out, 8).crop, (Box{0, 0, 595, 842}));
    // P5 is page 8 of the output: one beginning blank, four input pages and the two blanks after
    // pages 2 and 4 stand before it. It keeps its own crop box and rotation, unlike the blanks.
    EXPECT_EQ(page_boxes(out, 8).rotate, 90);
    expect_engine_clear();
}

TEST_F(Blanks, AnUnusableCropBoxGivesTheMediaBoxAndCapitalsLoseTheirExtension) {
    std::vector<FixturePage> p = testsupport::numbered_pages("P", 2);
    p[1].media = {0, 0, 400, 500};
    // This crop box is half a point wide, too narrow to serve as a page size, so the blank takes
    // the media box of 400 by 500. The copied page still keeps the narrow crop box as it was.
    p[1].crop = Box{10, 10, 10.5, 400};
    const QString in = fixture("REPORT.PDF", p);
    ASSERT_TRUE(bl::add_blank_pages(engine, in, settings("", "1", "", "", "", "", ""), {in}, hooks()).ok);
    // The extension is dropped whatever its case, and the output gets ".pdf" in small letters
    // after the suffix.
    const QString out = path("REPORT_blank.pdf");
    ASSERT_EQ(testsupport::page_count(out), 3);
    EXPECT_EQ(page_labels(out).front(), "P1");
    EXPECT_EQ(page_boxes(out, 2).crop, (Box{10, 10, 10.5, 400}));
    EXPECT_EQ(page_boxes(out, 3).media, (Box{0, 0, 400, 500}));
}

TEST_F(Blanks, AnIntervalThatDoesNotDivideThePagesWritesNothing) {
    const QString in = numbered("six.pdf", "P", 6);
    const QString old = path("six_blank.pdf");
    // A file already stands where the output would go. Comparing its bytes before and after shows
    // that a refused job neither replaces nor empties it.
    ASSERT_TRUE(testsupport::make_numbered_pdf(old, "OLD", 1));
    const QByteArray before = testsupport::read_file(old);
    const pdf_tools::JobOutcome r = bl::add_blank_pages(engine, in, settings("", "", "", "", "1", "4", ""), {in}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"Number of pages not multiples of 4"});
    EXPECT_EQ(testsupport::read_file(old), before);
    expect_engine_clear();
}

// add_blank_pages makes the settings check itself, so a caller that skips settings_refusal gets
// the same messages and no output.
TEST_F(Blanks, TheWriterRefusesWhatTheSettingsCheckRefuses) {
    const QString in = numbered("six.pdf", "P", 6);
    const QString old = path("six_blank.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(old, "OLD", 1));
    const QByteArray before = testsupport::read_file(old);
    // Pages every N pages with an interval of 0 or none is refused, never
    // taken as one page; so is a count beyond the bound.
    for (const char* every : {"0", ""}) {
        const pdf_tools::JobOutcome r =
            bl::add_blank_pages(engine, in, settings("", "", "", "", "1", every, ""), {in}, hooks());
        EXPECT_FALSE(r.ok) << every;
        EXPECT_EQ(r.messages, QStringList{"Please specify the interval (pages) as 1 or more"}) << every;
    }
    const pdf_tools::JobOutcome many =
        bl::add_blank_pages(engine, in, settings("", "200000", "", "", "", "", ""), {in}, hooks());
    EXPECT_FALSE(many.ok);
    EXPECT_EQ(many.messages, QStringList{"Please enter numbers of pages up to 100000."});
    // The interval field alone still divides the input's pages.
    const pdf_tools::JobOutcome left =
        bl::add_blank_pages(engine, in, settings("1", "", "", "", "", "4", ""), {in}, hooks());
    EXPECT_FALSE(left.ok);
    EXPECT_EQ(left.messages, QStringList{"Number of pages not multiples of 4"});
    // One comparison at the end covers the four refused calls above, since they share the same
    // output path.
    EXPECT_EQ(testsupport::read_file(old), before);
    expect_engine_clear();
}

TEST_F(Blanks, BrokenInputsAreNamedAndWriteNothing) {
    int n = 0;
    for (testsupport::Broken kind : testsupport::kBrokenKinds) {
        // A name per kind of damage keeps the inputs and their earlier outputs apart in the one
        // folder.
        const QString name = QString("bad%1").arg(n++);
        const QString in = broken(name + ".pdf", kind);
        const QString old = path(name + "_blank.pdf");
        ASSERT_TRUE(testsupport::make_numbered_pdf(old, "OLD", 1));
        const QByteArray before = testsupport::read_file(old);
        const pdf_tools::JobOutcome r = bl::add_blank_pages(engine, in, settings("1", "", "", "", "", "", ""), {in}, hooks());
        EXPECT_FALSE(r.ok);
        // The message gives the file name without its folder.
        EXPECT_EQ(r.messages, QStringList{"Unable to read " + name + ".pdf"});
        EXPECT_EQ(testsupport::read_file(old), before);
        pdf_tools::JobOutcome size;
        // first_page reports a failure in two ways that have to agree: the returned optional is
        // empty, and the outcome passed in receives the same message as the writer gives.
        EXPECT_FALSE(bl::first_page(engine, in, size));
        EXPECT_EQ(size.messages, QStringList{"Unable to read " + name + ".pdf"});
        expect_engine_clear();
    }
}

// ---- Blank PDFs -------------------------------------------------------------------------

TEST(BlankPdfSize, LengthsInEveryUnitAndCountsAreCheckedBeforeTheDialog) {
    const QString size = "Please enter a page width and height above 0.";
    const QString count = "Please enter a number of pages from 1 to 100000.";
    struct Case {
        const char* w;
        const char* h;
        const char* n;
        const char* unit;
        double width, height;
        int64_t pages;
        QString refusal;
    };
    // Lengths become points, 72 to the inch, at two decimals: 320 mm / 25.4 * 72 = 907.0866,
    // expected as 907.09. At that precision 0.001 mm, about 0.0028 point, is 0.00, and it is
    // refused. Page counts use their whole part, so "2.9" gives 2 and "0.5" is refused. An unknown
    // unit gets the size message.
    const Case cases[] = {
        {"320", "475", "1", "mm", 907.09, 1346.46, 1, ""},
        {"8.5", "11", "3", "in", 612, 792, 3, ""},
        {"21", "29.7", "2", "cm", 595.28, 841.89, 2, ""},
        {"100", "50.5", "1", "pt", 100, 50.5, 1, ""},
        {"100", "100", "2.9", "mm", 283.46, 283.46, 2, ""},
        {"100", "100", "100000", "mm", 283.46, 283.46, 100000, ""},
        {"-100", "100", "1", "mm", 0, 0, 0, size},
        {"0", "100", "1", "mm", 0, 0, 0, size},
        {"100", "x", "1", "mm", 0, 0, 0, size},
        {"0.001", "100", "1", "mm", 0, 0, 0, size},
        {"100", "100", "0", "mm", 0, 0, 0, count},
        {"100", "100", "-1", "mm", 0, 0, 0, count},
        {"100", "100", "", "mm", 0, 0, 0, count},
        {"100", "100", "0.5", "mm", 0, 0, 0, count},
        {"100", "100", "100001", "mm", 0, 0, 0, count},
        {"100", "100", "1", "furlong", 0, 0, 0, size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " x " + c.h + " " + c.unit + ", " + c.n);
        bl::BlankPdf b;
        EXPECT_EQ(bl::blank_pdf_size(c.w, c.h, c.n, c.unit, b), c.refusal);
        // The zeros in the refused rows are fillers, so the sizes and the count are compared for
        // accepted rows alone.
        if (!c.refusal.isEmpty()) continue;
        // The tolerance is tight enough to prove the rounding: an unrounded 907.0866 would miss
        // 907.09 by about 0.003.
        EXPECT_NEAR(b.width, c.width, 1e-9);
        EXPECT_NEAR(b.height, c.height, 1e-9);
        EXPECT_EQ(b.pages, c.pages);
    }
}

TEST_F(Blanks, ABlankPdfHasItsPagesOfOneSize) {
    const QString out = path("Untitled.pdf");
    // The earlier file has 5 pages, so finding 3 afterwards shows that it was replaced and not
    // added to.
    ASSERT_TRUE(testsupport::make_numbered_pdf(out, "OLD", 5));
    const pdf_tools::JobOutcome r = bl::write_blank_pdf(engine, out, {612, 792, 3}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.outputs, QStringList{out});
    EXPECT_TRUE(testsupport::qpdf_check(out));
    ASSERT_EQ(testsupport::page_count(out), 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(page_boxes(out, k).media, (Box{0, 0, 612, 792}));
        EXPECT_EQ(page_labels(out)[k - 1], "");
    }
    // This is a lower bound of one yield per page for the three pages written; more are accepted.
    EXPECT_GE(yields, 3);
    expect_engine_clear();
    // A folder that cannot take it: reported, nothing presented as done.
    const pdf_tools::JobOutcome no = bl::write_blank_pdf(engine, path("missing/x.pdf"), {612, 792, 1}, hooks());
    EXPECT_FALSE(no.ok);
    EXPECT_EQ(no.messages, QStringList{"Unable to write x.pdf"});
}

TEST_F(Blanks, TheSizeOfAPdfIsItsFirstPageAsShown) {
    struct Case {
        Box media;
        std::optional<Box> crop;
        std::optional<int> rotate;
        double width, height;
    };
    // A usable crop box gives the size, otherwise the media box does, and a quarter turn either
    // way swaps the sides. The box from 50,50 to 194,266 is 144 by 216; the one 0.5 wide is passed
    // over for 700 by 800. A half turn leaves 612 by 648 as it is.
    const Case cases[] = {
        {{0, 0, 612, 648}, {}, {}, 612, 648},
        {{0, 0, 612, 648}, {}, 90, 648, 612},
        {{0, 0, 612, 648}, {}, -90, 648, 612},
        {{0, 0, 612, 648}, {}, 180, 612, 648},
        {{0, 0, 700, 800}, Box{50, 50, 194, 266}, {}, 144, 216},
        {{0, 0, 700, 800}, Box{50, 50, 50.5, 266}, {}, 700, 800},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        FixturePage first;
        first.media = c.media;
        first.crop = c.crop;
        first.rotate = c.rotate;
        // The second page is much larger than the sizes expected, so a size read from the wrong
        // page would fail.
        FixturePage larger;
        larger.media = {0, 0, 2000, 2000};
        const QString in = fixture(QString("size%1.pdf").arg(n++), {first, larger});
        pdf_tools::JobOutcome out;
        const std::optional<bl::FirstPage> f = bl::first_page(engine, in, out);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->size);
        EXPECT_DOUBLE_EQ(f->size->width, c.width);
        EXPECT_DOUBLE_EQ(f->size->height, c.height);
        ASSERT_TRUE(f->media);
        // The crop box is reported whenever the page has one, even when it is too narrow to give
        // the size.
        EXPECT_EQ(f->crop.has_value(), c.crop.has_value());
        // The page sets none of these three boxes, and they have to stay empty and not be filled
        // in from the crop or media box.
        EXPECT_FALSE(f->art);
        EXPECT_FALSE(f->trim);
        EXPECT_FALSE(f->bleed);
        // The rotation comes back as written, so -90 stays -90 and is not turned into 270; a page
        // without one gives 0.
        EXPECT_EQ(f->orientation, c.rotate.value_or(0));
        expect_engine_clear();
    }
}

}  // namespace
}  // namespace pdftools_test
