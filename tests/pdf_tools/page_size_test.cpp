// The page size rule of the PDF tools, on box values and on real pages.

#include "pdf_tools/page_size.h"

#include "pdf_tools_fixture.h"

namespace pdftools_test {
namespace {

using pdf::PdfRect;
using pdf_tools::PageSize;

TEST(PageSizeRule, CropBoxUnlessNarrowerThanAPointAndQuarterTurnsExchange) {
    struct Case {
        std::optional<PdfRect> crop, media;
        int64_t orientation;
        PageSize size;
    };
    const PdfRect a4{0, 0, 595, 842};
    const Case cases[] = {
        {PdfRect{0, 0, 612, 792}, PdfRect{0, 0, 612, 792}, 0, {612, 792}},
        {PdfRect{50, 100, 470, 695}, a4, 0, {420, 595}},
        {PdfRect{0, 0, 0.5, 842}, a4, 0, {595, 842}},
        {PdfRect{0, 0, 100, 0.5}, a4, 0, {100, 0.5}},  // only the width decides
        {std::nullopt, a4, 0, {595, 842}},
        {std::nullopt, a4, 90, {842, 595}},
        {std::nullopt, a4, -90, {842, 595}},
        {std::nullopt, a4, 270, {842, 595}},
        {std::nullopt, a4, -270, {842, 595}},
        {std::nullopt, a4, 450, {842, 595}},
        {std::nullopt, a4, 180, {595, 842}},
        {std::nullopt, a4, -180, {595, 842}},
        {std::nullopt, a4, 45, {595, 842}},
        {std::nullopt, std::nullopt, 0, pdf_tools::default_page_size},
        {PdfRect{0, 0, 0.2, 5}, std::nullopt, 90, {792, 612}},
        // A crop box reaching outside the media box: what the two share.
        {PdfRect{50, 50, 250, 250}, PdfRect{0, 0, 200, 200}, 0, {150, 150}},
        {PdfRect{-100, -100, 250, 250}, PdfRect{0, 0, 200, 200}, 90, {200, 200}},
        {PdfRect{-100, 20, 100, 250}, PdfRect{0, 0, 200, 200}, 270, {180, 100}},
        // One wholly outside it shows nothing of the page: it stays as
        // stored, a page of its own size (not a page of no size).
        {PdfRect{300, 50, 400, 150}, PdfRect{0, 0, 200, 200}, 0, {100, 100}},
        {PdfRect{200, 0, 300, 200}, PdfRect{0, 0, 200, 200}, 0, {100, 200}},
        {PdfRect{50, 50, 250, 50}, PdfRect{0, 0, 200, 200}, 0, {200, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        const PageSize s = pdf_tools::page_size(c.crop, c.media, c.orientation);
        EXPECT_DOUBLE_EQ(s.width, c.size.width);
        EXPECT_DOUBLE_EQ(s.height, c.size.height);
    }
}

class PageSizeOfImports : public ToolTest {};

TEST_F(PageSizeOfImports, ThePageOfTheCurrentImportFileAndTheUprightTemplate) {
    FixturePage cropped, turned;
    cropped.media = {0, 0, 667, 914};
    cropped.crop = Box{36, 36, 631, 878};
    turned.media = {0, 0, 842, 595};
    turned.rotate = 90;
    const QString file = fixture("pages.pdf", {cropped, turned});
    ASSERT_GE(engine.OpenImportFile(file), 0);
    PageSize s = pdf_tools::import_page_size(engine, 1);
    EXPECT_DOUBLE_EQ(s.width, 595);
    EXPECT_DOUBLE_EQ(s.height, 842);
    s = pdf_tools::import_page_size(engine, 2);
    EXPECT_DOUBLE_EQ(s.width, 595);
    EXPECT_DOUBLE_EQ(s.height, 842);
    const int64_t t = engine.ImportPage(2);
    s = pdf_tools::upright_template_size(engine, t, engine.GetInOrientation(2));
    EXPECT_DOUBLE_EQ(s.width, 595);
    EXPECT_DOUBLE_EQ(s.height, 842);
}

}  // namespace
}  // namespace pdftools_test
