// Templates: every rotation and an offset crop box, placed the ways the
// callers place them, must render exactly like the source page.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;
using pdf::PdfRect;
using pdftest::SrcPage;

namespace {

enum class Caller { Combine, SingleCopy, PdfField, Run };

struct Case {
    const char* name;
    PdfRect media;
    std::optional<PdfRect> crop;
    std::optional<int> rotate;
};

const Case kCases[] = {
    {"r0", {0, 0, 300, 200}, std::nullopt, std::nullopt},
    {"r90", {0, 0, 300, 200}, std::nullopt, 90},
    {"r180", {0, 0, 300, 200}, std::nullopt, 180},
    {"r270", {0, 0, 300, 200}, std::nullopt, 270},
    {"rminus90", {0, 0, 300, 200}, std::nullopt, -90},
    {"crop_offset", {0, 0, 367, 414}, PdfRect{36, 36, 331, 378}, std::nullopt},
    {"crop_offset_r90", {0, 0, 367, 414}, PdfRect{36, 36, 331, 378}, 90},
};

// Places the template as the caller does, on a page of the displayed size.
void place(PdfEngine& e, Caller how, int64_t p) {
    const int64_t t = e.ImportPage(p);
    ASSERT_GE(t, 0);
    // The size rule: crop box, else media box, swapped for +-90 / +-270.
    auto crop = e.GetInBBox(p, 2);
    auto media = e.GetInBBox(p, 4);
    double w = crop ? crop->Right - crop->Left : 0, h = crop ? crop->Top - crop->Bottom : 0;
    if (w < 1) {
        w = media->Right - media->Left;
        h = media->Top - media->Bottom;
    }
    const int64_t rot = e.GetInOrientation(p);
    if (rot % 180 != 0) std::swap(w, h);
    ASSERT_NEAR(e.GetTemplWidth(t), rot % 180 != 0 ? h : w, 1e-9);
    e.Append();
    e.SetPageWidth(w);
    e.SetPageHeight(h);
    switch (how) {
    case Caller::Combine:
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, w, h));
        break;
    case Caller::SingleCopy: {
        const int64_t r = e.RotateTemplate(t, ((rot % 360) + 360) % 360, false);
        ASSERT_GE(r, 0);
        EXPECT_TRUE(e.PlaceTemplateEx(r, 0, 0, w, h));
        break;
    }
    case Caller::PdfField:
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, h));
        break;
    case Caller::Run:
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
        break;
    }
}

class Templates : public ::testing::TestWithParam<std::tuple<Caller, int>> {
protected:
    testsupport::TempHome home;
};

TEST_P(Templates, RenderLikeTheSourcePage) {
    const auto [how, index] = GetParam();
    const Case& c = kCases[index];
    const QString src = home.file("src.pdf"), out = home.file("out.pdf");
    SrcPage sp;
    sp.media = c.media;
    sp.crop = c.crop;
    sp.rotate = c.rotate;
    ASSERT_TRUE(pdftest::make_pdf(src, {sp}));
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(src), 0);
    place(e, how, 1);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    QImage want = testsupport::render_page(src, 1), got = testsupport::render_page(out, 1);
    ASSERT_FALSE(want.isNull());
    EXPECT_EQ(pdftest::differing_pixels(got, want), 0) << c.name;
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Caller, int>>& info) {
    static const char* callers[] = {"combine", "single_copy", "pdf_field", "run"};
    return std::string(callers[int(std::get<0>(info.param))]) + "_" +
           kCases[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(AllCallers, Templates,
                         ::testing::Combine(::testing::Values(Caller::Combine, Caller::SingleCopy,
                                                              Caller::PdfField, Caller::Run),
                                            ::testing::Range(0, int(std::size(kCases)))),
                         case_name);

TEST(TemplateGeometry, RotationIsAbsoluteAndScalingIndependent) {
    testsupport::TempHome home;
    const QString src = home.file("src.pdf"), out = home.file("out.pdf");
    SrcPage sp;
    sp.media = {0, 0, 842, 595};
    sp.rotate = 90;
    ASSERT_TRUE(pdftest::make_pdf(src, {sp}));
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(src), 0);
    const int64_t t = e.ImportPage(1);  // before any document
    ASSERT_GE(t, 0);
    EXPECT_EQ(e.ImportPage(1), t);
    EXPECT_EQ(e.ImportPage(2), -1);
    EXPECT_DOUBLE_EQ(e.GetTemplWidth(t), 842);
    EXPECT_DOUBLE_EQ(e.GetTemplHeight(t), 595);
    EXPECT_DOUBLE_EQ(e.GetTemplWidth(77), 0);
    const int64_t r90 = e.RotateTemplate(t, 90, false);
    EXPECT_EQ(e.RotateTemplate(t, 450, true), r90);  // same rotation, same handle
    EXPECT_TRUE(e.GetTemplateFlag(r90));
    const int64_t r0 = e.RotateTemplate(r90, 0, false);
    EXPECT_NE(r0, r90);
    EXPECT_EQ(e.RotateTemplate(99, 90, false), -1);
    // The single-copy cell: RotateTemplate(90) then 595 x 842 is scale 1, upright.
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SetPageWidth(595);
    e.SetPageHeight(842);
    EXPECT_TRUE(e.PlaceTemplateEx(r90, 0, 0, 595, 842));
    // Mirrored and scaled placements write valid output too.
    e.Append();
    EXPECT_TRUE(e.PlaceTemplateEx(t, 595, 0, -595, 842));
    EXPECT_TRUE(e.PlaceTemplateEx(r0, 0, 0, 141.5, 0));
    EXPECT_FALSE(e.PlaceTemplateEx(42, 0, 0, 1, 1));
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 1),
                                        testsupport::render_page(src, 1)), 0);
}

TEST(TemplateGeometry, StoredOncePerDocumentAndAcrossDocuments) {
    testsupport::TempHome home;
    const QString src = home.file("src.pdf"), other = home.file("other.pdf");
    ASSERT_TRUE(pdftest::make_pdf(src, {SrcPage{}}));
    ASSERT_TRUE(pdftest::make_pdf(other, {SrcPage{}, SrcPage{}}));
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(src), 0);
    const int64_t t = e.ImportPage(1);
    for (int doc = 0; doc < 2; ++doc) {
        const QString out = home.file(QString("out%1.pdf").arg(doc));
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(other), 0);  // another file opened before placing
        for (int i = 0; i < 100; ++i) {
            e.Append();
            ASSERT_TRUE(e.PlaceTemplateEx(t, 0, 0, 200, 300));
            ASSERT_TRUE(e.PlaceTemplateEx(e.RotateTemplate(t, 180, false), 300, 0, 200, 300));
        }
        ASSERT_TRUE(e.CloseFile());
        e.FreePDF();  // the template handle outlives it; the source is reopened
        EXPECT_TRUE(testsupport::qpdf_check(out));
        EXPECT_EQ(pdftest::count_objects(out, "/Subtype", "/Form"), 1) << doc;
        EXPECT_EQ(testsupport::page_count(out), 100);
    }
}

}  // namespace

namespace {

// Pages the layer drew share one indirect /Resources; imposed, each becomes
// a form of its own whose resources are that one dictionary, copied once,
// beside a page with resources of its own (copied through a carrier). The
// imposed sheets share one written shape but keep resources of their own,
// and a written sheet still renders and edits.
TEST(TemplateGeometry, FormsOfPagesThatShareResourcesShareOneCopy) {
    testsupport::TempHome home;
    const QString drawn = home.file("drawn.pdf"), fixture = home.file("fixture.pdf"), out = home.file("out.pdf");
    {
        PdfEngine src;
        ASSERT_TRUE(src.CreateNewPDF(drawn));
        for (int i = 1; i <= 3; ++i) {
            src.Append();
            src.SetPageWidth(200);
            src.SetPageHeight(300);
            src.SetFillColor(0.1 * i, 0.6, 0, 0);
            src.Rectangle(10, 200, 180, 80, 3);
            src.SetFont(QStringLiteral("DejaVu Sans"), 0, 20);
            src.SetFillColor(0, 0, 0, 1);
            src.WriteText(20, 100, QStringLiteral("Card %1").arg(i));
        }
        ASSERT_TRUE(src.CloseFile());
    }
    ASSERT_TRUE(pdftest::make_pdf(fixture, {SrcPage{}}));

    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(drawn), 0);
    const int64_t t1 = e.ImportPage(1), t2 = e.ImportPage(2), t3 = e.ImportPage(3);
    ASSERT_GE(e.OpenImportFile(fixture), 0);
    const int64_t tf = e.ImportPage(1);
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SetPageWidth(400);
    e.SetPageHeight(300);
    ASSERT_TRUE(e.PlaceTemplateEx(t1, 0, 0, 200, 300));
    ASSERT_TRUE(e.PlaceTemplateEx(t2, 200, 0, 200, 300));
    e.Append();
    e.SetPageWidth(400);
    e.SetPageHeight(300);
    ASSERT_TRUE(e.PlaceTemplateEx(t3, 0, 0, 200, 300));
    ASSERT_TRUE(e.PlaceTemplateEx(tf, 200, 0, 200, 300));
    e.Append();
    e.SetPageWidth(200);
    e.SetPageHeight(300);
    ASSERT_TRUE(e.PlaceTemplateEx(t1, 0, 0, 0, 0));  // the form made for the first sheet
    e.EndPage();
    const QImage sheet2 = e.RenderPagePicture(2);  // written already: made again from its shape
    ASSERT_TRUE(e.EditPage(1));
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(195, 0, 10, 10, 3);
    ASSERT_TRUE(e.CloseFile());

    ASSERT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(pdftest::count_objects(out, "/Subtype", "/Form"), 4);
    EXPECT_EQ(pdftest::count_objects(out, "/Subtype", "/Type0"), 1);  // the cards' font, once
    auto q = pdftest::open(out);
    std::set<QPDFObjGen> form_resources, sheet_resources;
    for (QPDFObjectHandle page : q->getAllPages()) {
        if (page.getKey("/Resources").isIndirect()) sheet_resources.insert(page.getKey("/Resources").getObjGen());
        for (auto& [name, xo] : page.getKey("/Resources").getKey("/XObject").ditems())
            if (xo.getDict().getKey("/BBox").unparse() == "[ 0 0 200 300 ]" && xo.getDict().getKey("/Resources").isIndirect())
                form_resources.insert(xo.getDict().getKey("/Resources").getObjGen());
    }
    EXPECT_EQ(sheet_resources.size(), 2u);  // the sheets left as written; the edited one merges its own
    EXPECT_EQ(form_resources.size(), 1u);  // the three cards' forms name one dictionary
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 3), testsupport::render_page(drawn, 1)), 0);
    EXPECT_EQ(pdftest::differing_pixels(sheet2, testsupport::render_page(out, 2)), 0);
    const QImage sheet1 = testsupport::render_page(out, 1);
    EXPECT_LT(qGray(pdftest::pixel_at(sheet1, 200, 5)), 60);  // the edit's black square
    EXPECT_NE(qGray(pdftest::pixel_at(sheet1, 100, 240)), 255);  // the first card's band
}

}  // namespace

namespace {

// A placed page's content goes into its form as it is stored where that is
// possible: one stream keeps its data and filters (ASCII85, Flate with a
// predictor); unfiltered streams are joined; several filtered streams, and
// a page whose annotation appearance joins its content (inside a save of
// its own), are decoded and joined. Every page renders as its source does.
TEST(TemplateContent, APlacedPageKeepsItsContentAsStored) {
    using testsupport::RawPdf;
    const std::string blue = "0 0 1 rg 20 20 80 80 re f\n", red = "1 0 0 RG 4 w 30 120 m 170 180 l S\n",
                      green = "0 1 0 rg 120 20 50 50 re f\n";
    const std::string all = blue + red + green;
    std::string a85;  // ASCII base-85 of `all`, ended by "~>"
    for (size_t i = 0; i < all.size(); i += 4) {
        uint32_t v = 0;
        const size_t n = std::min<size_t>(4, all.size() - i);
        for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(all[i + k]) : 0);
        char c[5];
        for (int k = 4; k >= 0; --k, v /= 85) c[k] = static_cast<char>('!' + v % 85);
        a85.append(c, n + 1);
    }
    a85 += "~>";
    std::string rows;  // `all` in rows of 8 bytes under the PNG "None" predictor
    for (size_t i = 0; i < all.size(); i += 8) rows += '\0' + (all + std::string(8, ' ')).substr(i, 8);
    const auto deflated = [](const std::string& s) {
        const QByteArray z = qCompress(QByteArray::fromStdString(s));
        return z.mid(4).toStdString();  // zlib data after Qt's length prefix
    };
    RawPdf src;
    src.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    src.set(2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] /Count 5 /MediaBox [0 0 200 200] >>");
    src.set(10, "<< /Type /Page /Parent 2 0 R /Contents 20 0 R >>");
    src.set(11, "<< /Type /Page /Parent 2 0 R /Contents 21 0 R >>");
    src.set(12, "<< /Type /Page /Parent 2 0 R /Contents [22 0 R 23 0 R 24 0 R] >>");
    src.set(13, "<< /Type /Page /Parent 2 0 R /Contents [25 0 R 26 0 R] >>");
    src.set(14, "<< /Type /Page /Parent 2 0 R /Contents 27 0 R /Annots [28 0 R] >>");
    src.set(20, RawPdf::stream("/Filter /ASCII85Decode", a85));
    src.set(21, RawPdf::stream("/Filter /FlateDecode /DecodeParms << /Predictor 10 /Columns 8 >>", deflated(rows)));
    src.set(22, RawPdf::stream("", blue));
    src.set(23, RawPdf::stream("", red));
    src.set(24, RawPdf::stream("", green));
    src.set(25, RawPdf::stream("/Filter /FlateDecode", deflated(blue + red)));
    src.set(26, RawPdf::stream("/Filter /FlateDecode", deflated(green)));
    src.set(27, RawPdf::stream("/Filter /FlateDecode", deflated(blue + red)));
    src.set(28, "<< /Type /Annot /Subtype /Square /Rect [120 20 170 70] /F 4 /AP << /N 29 0 R >> >>");
    src.set(29, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 1 0 rg 0 0 50 50 re f"));
    testsupport::TempHome home;
    const QString in = home.file("stored.pdf"), out = home.file("out.pdf");
    ASSERT_TRUE(testsupport::write_file(in, src.bytes()));

    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(in), 0);
    for (int64_t p = 1; p <= 5; ++p) {
        const int64_t t = e.ImportPage(p);
        ASSERT_GE(t, 0) << p;
        e.Append();
        e.SetPageWidth(200);
        e.SetPageHeight(200);
        ASSERT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
    }
    ASSERT_TRUE(e.CloseFile());
    ASSERT_TRUE(testsupport::qpdf_check(out));

    auto q = pdftest::open(out);
    auto s = pdftest::open(in);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*q).getAllPages();
    ASSERT_EQ(pages.size(), 5u);
    auto form_of = [&](size_t i) {
        std::map<std::string, QPDFObjectHandle> xo = pages[i].getFormXObjects();
        return xo.size() == 1 ? xo.begin()->second : QPDFObjectHandle();
    };
    auto raw = [](QPDFObjectHandle stream) {
        std::shared_ptr<Buffer> b = stream.getRawStreamData();
        return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    };
    auto decoded = [](QPDFObjectHandle stream) {
        std::shared_ptr<Buffer> b = stream.getStreamData();
        return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    };
    for (int i : {0, 1}) {
        SCOPED_TRACE(i + 1);
        QPDFObjectHandle form = form_of(i), source = s->getObjectByID(20 + i, 0);
        ASSERT_TRUE(form.isStream());
        EXPECT_EQ(raw(form), raw(source));
        EXPECT_EQ(form.getDict().getKey("/Filter").unparse(), source.getDict().getKey("/Filter").unparse());
        EXPECT_EQ(form.getDict().getKey("/DecodeParms").unparse(), source.getDict().getKey("/DecodeParms").unparse());
    }
    ASSERT_TRUE(form_of(2).isStream());
    EXPECT_EQ(decoded(form_of(2)), all);
    ASSERT_TRUE(form_of(3).isStream());
    EXPECT_EQ(decoded(form_of(3)), blue + red + "\n" + green + "\n");
    ASSERT_TRUE(form_of(4).isStream());
    // Its content inside a save of its own, the appearance after it.
    EXPECT_EQ(decoded(form_of(4)).rfind("q\n" + blue + red + "\n\nQ\n", 0), 0u);
    EXPECT_NE(decoded(form_of(4)).find("Do"), std::string::npos);  // the annotation's appearance

    for (int p = 1; p <= 5; ++p) {
        SCOPED_TRACE(p);
        const QImage shown = testsupport::render_page(in, p, 150), placed = testsupport::render_page(out, p, 150);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(pdftest::differing_pixels(placed, shown), 0);
        EXPECT_EQ(qGreen(pdftest::pixel_at(testsupport::render_page(out, p), 145, 45)), 255);
    }
}

// A restore with no save in a placed page's content would undo the
// placement itself inside the page's form, and the annotation appearances
// after it would be drawn at the sheet's origin: it is left out (readers
// pass over it), and the page places as its twin without it does.
TEST(TemplateContent, ARestoreWithoutASaveDoesNotUndoThePlacement) {
    using testsupport::RawPdf;
    testsupport::TempHome home;
    auto page = [](const std::string& content) {
        RawPdf p = testsupport::one_page_pdf(content);
        p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>");
        p.set(5, "<< /Type /Annot /Subtype /Square /F 4 /Rect [20 140 80 180] /AP << /N 6 0 R >> >>");
        p.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 60 40]", "1 0 0 rg 0 0 60 40 re f"));
        return p.bytes();
    };
    const QString with = home.file("restore.pdf"), twin = home.file("twin.pdf");
    ASSERT_TRUE(testsupport::write_file(with, page("Q 0 0 1 rg 110 20 60 60 re f")));
    ASSERT_TRUE(testsupport::write_file(twin, page("0 0 1 rg 110 20 60 60 re f")));
    auto placed = [&](const QString& in) {
        const QString out = home.file(QFileInfo(in).baseName() + "-placed.pdf");
        PdfEngine e;
        EXPECT_TRUE(e.CreateNewPDF(out));
        EXPECT_GE(e.OpenImportFile(in), 0);
        EXPECT_TRUE(pdftest::place_first_page(e, 300, 300, 60, 80));
        EXPECT_TRUE(e.CloseFile());
        EXPECT_TRUE(testsupport::qpdf_check(out));
        return testsupport::render_page(out, 1);
    };
    const QImage got = placed(with), want = placed(twin);
    EXPECT_EQ(pdftest::differing_pixels(got, want), 0);
    // The annotation's square and the content's where the placed page puts them.
    EXPECT_EQ(pdftest::pixel_at(got, 110, 240), qRgb(255, 0, 0));
    EXPECT_EQ(pdftest::pixel_at(got, 200, 130), qRgb(0, 0, 255));
}

}  // namespace
