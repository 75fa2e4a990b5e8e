// The PDF information engine: the analysis of real files (sizes by the page
// size rule, rotations, the five boxes, extremes and flags, broken files),
// the page size report in every unit and the rows of the page box table.

#include "pdf_tools/pdf_info_engine.h"

#include "pdf_tools_fixture.h"
#include "shared/units.h"

namespace pdftools_test {
namespace {

namespace info = pdf_tools::info;

// Small PDFs with chosen boxes and rotations are written, analysed by info::analyze() and compared
// page by page; the resulting info::Analysis holds parallel lists of widths, heights, rotations
// and boxes, one entry a page, with the extremes and two difference flags over them. The report
// and the box table take nothing but such an Analysis and a unit, so their tests need no engine
// and build the value by hand with made(). Widths and heights in it are the sizes as shown, with
// quarter turns already exchanged.
class InfoEngine : public ToolTest {
protected:
    // A page with its media box at the origin and no other box. Without a rotation argument none
    // is stated for the page, and the analysis reports 0.
    FixturePage page(double w, double h, std::optional<int> rotate = {}) {
        FixturePage p;
        p.media = {0, 0, w, h};
        p.rotate = rotate;
        p.pattern = false;
        return p;
    }
    // Each call writes in.pdf anew. A failed analysis is recorded and an empty one returned, so a
    // caller has to check the counts before it indexes the lists.
    info::Analysis analysed(const std::vector<FixturePage>& pages) {
        pdf_tools::JobOutcome out;
        const auto a = info::analyze(engine, fixture("in.pdf", pages), out, hooks());
        EXPECT_TRUE(a.has_value());
        EXPECT_TRUE(out.ok);
        return a.value_or(info::Analysis{});
    }
};

// ---- The analysis ------------------------------------------------------------------

TEST_F(InfoEngine, EachPageIsSizedByThePageSizeRuleAndItsRotationKeptAsStated) {
    struct Case {
        const char* name;
        FixturePage page;
        double w, h;
        int64_t rotation;
    };
    // The first crop box is 10.5 - 10 = 0.5 points wide, so the media box counts. The second is
    // 100 wide and only 0.5 high and is used as it is. The third page has no crop box and is
    // turned, so 300 x 200 becomes 200 x 300.
    FixturePage narrow_crop = page(400, 500), flat_crop = page(400, 500), bare = page(300, 200, 90);
    narrow_crop.crop = Box{10, 10, 10.5, 400};
    flat_crop.crop = Box{0, 0, 100, 0.5};
    const Case cases[] = {
        {"upright", page(612, 792), 612, 792, 0},
        {"90", page(612, 792, 90), 792, 612, 90},
        {"-90", page(612, 792, -90), 792, 612, -90},
        {"-270", page(612, 792, -270), 792, 612, -270},
        {"180", page(612, 792, 180), 612, 792, 180},
        {"270", page(612, 792, 270), 792, 612, 270},
        {"crop under a point wide: the media box", narrow_crop, 400, 500, 0},
        {"crop a point wide or more whatever its height", flat_crop, 100, 0.5, 0},
        {"no crop box, turned", bare, 200, 300, 90},
    };
    // One page a document, so the minimum and the maximum must both be that page's size and
    // neither flag may be set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const info::Analysis a = analysed({c.page});
        ASSERT_EQ(a.page_count, 1);
        EXPECT_EQ(a.widths, std::vector<double>{c.w});
        EXPECT_EQ(a.heights, std::vector<double>{c.h});
        // The rotation keeps its sign and is not brought into a common range: -270 stays -270,
        // although the page is sized like one turned by 90.
        EXPECT_EQ(a.rotations, std::vector<int64_t>{c.rotation});
        EXPECT_EQ(a.min_wd, c.w);
        EXPECT_EQ(a.max_wd, c.w);
        EXPECT_EQ(a.min_ht, c.h);
        EXPECT_EQ(a.max_ht, c.h);
        EXPECT_FALSE(a.diff_size);
        EXPECT_FALSE(a.diff_rot);
        EXPECT_EQ(a.boxes.size(), 1u);
    }
}

TEST_F(InfoEngine, ExtremesAndFlagsComeFromEveryPage) {
    struct Case {
        const char* name;
        std::vector<FixturePage> pages;
        bool diff_size, diff_rot;
        double min_wd, max_wd, min_ht, max_ht;
    };
    // Width and height have their extremes separately. In the last row the widths are 400, 300,
    // 500 and the heights 500, 700, 300, so the minimum is 300 x 300, a size that none of the
    // pages has.
    const Case cases[] = {
        {"one size", {page(612, 792), page(612, 792), page(612, 792)}, false, false, 612, 612, 792, 792},
        // Each extreme from another page.
        {"upright and landscape", {page(612, 792), page(792, 612)}, true, false, 612, 792, 612, 792},
        {"turned upside down", {page(612, 792), page(612, 792, 180)}, false, true, 612, 612, 792, 792},
        // Turned a quarter the page is shown 792 x 612: both differ.
        {"turned a quarter", {page(612, 792), page(612, 792, 90)}, true, true, 612, 792, 612, 792},
        {"three sizes", {page(400, 500), page(300, 700), page(500, 300)}, true, false, 300, 500, 300, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const info::Analysis a = analysed(c.pages);
        EXPECT_EQ(a.page_count, static_cast<int64_t>(c.pages.size()));
        EXPECT_EQ(a.diff_size, c.diff_size);
        EXPECT_EQ(a.diff_rot, c.diff_rot);
        EXPECT_EQ(a.min_wd, c.min_wd);
        EXPECT_EQ(a.max_wd, c.max_wd);
        EXPECT_EQ(a.min_ht, c.min_ht);
        EXPECT_EQ(a.max_ht, c.max_ht);
        // Either flag alone makes the document a mixed one.
        EXPECT_EQ(info::mixed(a), c.diff_size || c.diff_rot);
    }
}

TEST_F(InfoEngine, TheFiveBoxesAreKeptAndAMissingBoxHasNone) {
    FixturePage full = page(600, 800), bare = page(300, 400);
    full.crop = Box{10, 20, 590, 780};
    full.art = Box{40, 50, 560, 750};
    full.trim = Box{30, 40, 570, 760};
    full.bleed = Box{-9, -9, 609, 809};
    const info::Analysis a = analysed({full, bare});
    ASSERT_EQ(a.boxes.size(), 2u);
    const info::PageBoxes& b = a.boxes[0];
    // Stops the test before an empty box is read below.
    ASSERT_TRUE(b.media && b.crop && b.art && b.trim && b.bleed);
    EXPECT_EQ(b.media->Right, 600);
    EXPECT_EQ(b.crop->Left, 10);
    EXPECT_EQ(b.art->Top, 750);
    EXPECT_EQ(b.trim->Bottom, 40);
    // The bleed box reaches beyond the media box and is kept as stored, not cut to it.
    EXPECT_EQ(b.bleed->Left, -9);
    EXPECT_TRUE(a.boxes[1].media.has_value());
    // Only the media box was written for this page. The other four stay empty and are not filled
    // in from it.
    EXPECT_FALSE(a.boxes[1].crop || a.boxes[1].art || a.boxes[1].trim || a.boxes[1].bleed);
    // The shown sizes are the crop box's, the media box's without one.
    EXPECT_EQ(a.widths, (std::vector<double>{580, 300}));
}

TEST_F(InfoEngine, TheAnalysisWritesNothingAndLeavesTheEngineClear) {
    const QString in = numbered("book.pdf", "P", 12);
    // Counted after the input was written, so that any further file would come from the analysis.
    int before = static_cast<int>(QDir(dir.path()).entryList(QDir::Files).size());
    pdf_tools::JobOutcome out;
    const auto a = info::analyze(engine, in, out, hooks());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->page_count, 12);
    // The caller gets its turn once for each page, which keeps a long analysis responsive.
    EXPECT_EQ(yields, 12);
    EXPECT_EQ(engine.GetImportFlags(), 0x8FFFFFFEu);
    EXPECT_TRUE(engine.GetUseGlobalImpFiles());
    expect_engine_clear();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), before);
    // A second file replaces everything of the first.
    const auto b = info::analyze(engine, numbered("leaflet.pdf", "L", 3), out, hooks());
    ASSERT_TRUE(b);
    // Three, not the fifteen that adding to the first file's twelve pages would give.
    EXPECT_EQ(b->widths.size(), 3u);
    EXPECT_EQ(b->boxes.size(), 3u);
}

TEST_F(InfoEngine, AFileThatIsNoPdfWithAPageIsReportedByName) {
    // Whatever the damage, the result is the same: no analysis, one message with the file's name,
    // and nothing left open in the engine for the next file to run into.
    for (const auto& [name, kind] : kBrokenInputs) {
        SCOPED_TRACE(name);
        pdf_tools::JobOutcome out;
        EXPECT_FALSE(info::analyze(engine, broken(name, kind), out, hooks()));
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.messages, QStringList{QStringLiteral("Unable to read ") + name});
        expect_engine_clear();
    }
    pdf_tools::JobOutcome out;
    EXPECT_FALSE(info::analyze(engine, path("gone.pdf"), out));
    EXPECT_EQ(out.messages, QStringList{"Unable to read gone.pdf"});
    // The engine analyses a good file afterwards.
    EXPECT_TRUE(info::analyze(engine, numbered("good.pdf", "G", 2), out));
}

// ---- The page size report ------------------------------------------------------------

info::Analysis made(const std::vector<std::tuple<double, double, int64_t>>& pages) {
    // Stands in for a real analysis. The sizes are taken as shown, so a page turned by a quarter
    // has to be given already exchanged.
    info::Analysis a;
    a.page_count = static_cast<int64_t>(pages.size());
    for (const auto& [w, h, r] : pages) {
        a.widths.push_back(w);
        a.heights.push_back(h);
        a.rotations.push_back(r);
        a.boxes.emplace_back();
    }
    // Needs at least one page, since the smallest element of an empty list cannot be read.
    a.min_wd = *std::min_element(a.widths.begin(), a.widths.end());
    a.max_wd = *std::max_element(a.widths.begin(), a.widths.end());
    a.min_ht = *std::min_element(a.heights.begin(), a.heights.end());
    a.max_ht = *std::max_element(a.heights.begin(), a.heights.end());
    // Comparing with the first page is enough: if every page equals it, they all equal one
    // another.
    for (size_t i = 1; i < pages.size(); ++i) {
        a.diff_size |= a.widths[i] != a.widths[0] || a.heights[i] != a.heights[0];
        a.diff_rot |= a.rotations[i] != a.rotations[0];
    }
    return a;
}

TEST(InfoReport, AUniformPdfHasThreeLinesInEachUnit) {
    // The rotation is reported but exchanges nothing any more: 612 x 792 at 90 is printed as 612 x
    // 792. In inches that is 612 / 72 = 8.5, and in millimetres 8.5 x 25.4 = 215.9.
    const info::Analysis a = made({{612, 792, 90}, {612, 792, 90}, {612, 792, 90}});
    const std::pair<const char*, const char*> units[] = {
        {"mm", "215.900 x 279.400 mm"},
        {"in", "8.500 x 11.000 in"},
        {"cm", "21.590 x 27.940 cm"},
        {"pt", "612.000 x 792.000 pt"},
    };
    for (const auto& [unit, size] : units)
        EXPECT_EQ(info::page_size_report(a, QString::fromLatin1(unit)),
                  QStringLiteral("Page Size : %1     Rotation : 90\r\rPage Count : 3").arg(QLatin1String(size)))
            << unit;
    // A4 in millimetres, to three decimals.
    EXPECT_EQ(info::page_size_report(made({{595.276, 841.89, 0}}), u"mm"),
              "Page Size : 210.000 x 297.000 mm     Rotation : 0\r\rPage Count : 1");
}

TEST(InfoReport, MixedSizesListEveryPageWithTwoTabs) {
    // The largest width comes from the second page and the largest height from the first, so the
    // report names a maximum of 792 x 792 that no page has.
    const info::Analysis a = made({{612, 792, 0}, {792, 612, 0}, {300.5, 400.25, 0}});
    EXPECT_EQ(info::page_size_report(a, u"pt"),
              "Page Size - Min : 300.500 x 400.250 pt     Max : 792.000 x 792.000 pt\r"
              "Page Count : 3\r"
              "\r"
              "Page\tSize (pt)\r"
              "1\t\t612.000 x 792.000\r"
              "2\t\t792.000 x 612.000\r"
              "3\t\t300.500 x 400.250\r");
    // The same pages in another unit: the layout stays and only the unit and the numbers change,
    // as 300.5 / 72 = 4.174.
    EXPECT_EQ(info::page_size_report(a, u"in"),
              "Page Size - Min : 4.174 x 5.559 in     Max : 11.000 x 11.000 in\r"
              "Page Count : 3\r"
              "\r"
              "Page\tSize (in)\r"
              "1\t\t8.500 x 11.000\r"
              "2\t\t11.000 x 8.500\r"
              "3\t\t4.174 x 5.559\r");
}

TEST(InfoReport, MixedRotationsAddTheOrientationParts) {
    // One size shown (the turned pages come exchanged from the analysis).
    const info::Analysis a = made({{612, 792, 0}, {612, 792, 180}, {612, 792, -180}, {792, 612, 90},
                                   {792, 612, -90}, {792, 612, 270}});
    // Differing rotations add three things: the note after the page count, the words in the column
    // heading, and a last column in each row. The values are printed as stated, so -90 and 270
    // stay apart although they turn the page alike.
    EXPECT_EQ(info::page_size_report(a, u"cm"),
              "Page Size - Min : 21.590 x 21.590 cm     Max : 27.940 x 27.940 cm\r"
              "Page Count : 6     Different Page Orientation\r"
              "\r"
              "Page\tSize (cm) & Orientation\r"
              "1\t\t21.590 x 27.940\t0\r"
              "2\t\t21.590 x 27.940\t180\r"
              "3\t\t21.590 x 27.940\t-180\r"
              "4\t\t27.940 x 21.590\t90\r"
              "5\t\t27.940 x 21.590\t-90\r"
              "6\t\t27.940 x 21.590\t270\r");
    // Rotations alone differ: equal minimum and maximum.
    const info::Analysis b = made({{612, 792, 0}, {612, 792, 180}});
    // The size flag is off, yet the report still takes its long form, because the rotations
    // differ.
    EXPECT_FALSE(b.diff_size);
    EXPECT_TRUE(info::page_size_report(b, u"pt")
                    .startsWith("Page Size - Min : 612.000 x 792.000 pt     Max : 612.000 x 792.000 pt\r"
                                "Page Count : 2     Different Page Orientation\r"));
}

TEST(InfoReport, NoPagesNoReport) {
    // An analysis without pages has no size to print, so the report is empty instead of a heading
    // with zeros.
    EXPECT_EQ(info::page_size_report(info::Analysis{}, u"mm"), QString());
}

// ---- The page box table ------------------------------------------------------------------

TEST(InfoBoxes, RowsOfOnePageOrOfEveryPage) {
    // The third page keeps all its boxes empty, for the rows below that show what such a page
    // gives.
    info::Analysis a = made({{595.276, 841.89, 0}, {200, 300, 0}, {200, 300, 0}});
    a.boxes[0].media = pdf::PdfRect{0, 0, 595.276, 841.89};
    // The last two columns are width and height, not the right and top edges: 603.78 + 8.5 =
    // 612.28 points is 216.00 mm, and 844.7 + 2.835 = 847.535 points is 298.99 mm.
    a.boxes[0].crop = pdf::PdfRect{-8.5, -2.835, 603.78, 844.7};
    a.boxes[0].trim = pdf::PdfRect{14.17, 14.17, 581.1, 827.72};
    a.boxes[1].media = pdf::PdfRect{0, 0, 200, 300};
    a.boxes[1].bleed = pdf::PdfRect{1, 2, 199, 298};
    // Six empty texts, one for each column. Such a row closes the rows of every page.
    const QStringList blank(6);
    const QStringList media1{"Media Box", "1", "0.00", "0.00", "210.00", "297.00"};
    const QStringList crop1{"Crop Box", "1", "-3.00", "-1.00", "216.00", "298.99"};
    const QStringList trim1{"Trim Box", "1", "5.00", "5.00", "200.00", "287.00"};
    const QStringList media2{"Media Box", "2", "0.00", "0.00", "70.56", "105.83"};
    const QStringList bleed2{"Bleed Box", "2", "0.35", "0.71", "69.85", "104.42"};
    struct Case {
        const char* field;
        std::vector<QStringList> rows;
    };
    // An empty field lists every page: three boxes and a blank row, two and a blank, then a blank
    // alone, eight rows in all. "2.9" means page 2, its fraction dropped. A number outside 1 to 3,
    // or a text that is no number, gives no rows, not even a blank one.
    const Case cases[] = {
        {"", {media1, crop1, trim1, blank, media2, bleed2, blank, blank}},
        {"1", {media1, crop1, trim1, blank}},
        {"2.9", {media2, bleed2, blank}},
        {"3", {blank}},  // a page without boxes still ends with its empty row
        {"0", {}},
        {"4", {}},
        {"-1", {}},
        {"abc", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(info::box_rows(a, QString::fromLatin1(c.field), u"mm"), c.rows) << c.field;
    EXPECT_EQ(info::box_rows(a, "2", u"pt")[0], (QStringList{"Media Box", "2", "0.00", "0.00", "200.00", "300.00"}));
    // Before any analysis the table is empty, whatever the field.
    EXPECT_TRUE(info::box_rows(info::Analysis{}, "1", u"mm").empty());
    EXPECT_TRUE(info::box_rows(info::Analysis{}, "", u"mm").empty());
}

}  // namespace
}  // namespace pdftools_test
