// Copies of pages keep every object as the file has it: indirect strings,
// reals and booleans keep their values; a form copied twice shows its
// fields in both copies; content whose filters hold indirect objects is
// placed, not dropped. Whole pages and templates alike.

#include <gtest/gtest.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/shape_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;
using testsupport::Shape;

namespace {

class Copies : public ::testing::Test {
protected:
    QString file(const char* name) const { return home.file(QString::fromLatin1(name)); }

    // A file of one page of the shape (the IndirectScalars page with text in
    // a Type 0 font the layer embeds).
    QString shape_file(Shape shape) {
        QByteArray type0;
        if (shape == Shape::IndirectScalars) {
            const QString text = file("type0.pdf");
            PdfEngine maker;
            EXPECT_TRUE(maker.CreateNewPDF(text));
            maker.Append();
            maker.SetPageWidth(200);
            maker.SetPageHeight(200);
            EXPECT_GE(maker.SetFont(QStringLiteral("DejaVu Sans"), 0, 20), 0);
            maker.SetFillColor(0, 0, 0, 1);
            maker.WriteText(20, 150, QStringLiteral("Kelvory"));
            EXPECT_TRUE(maker.CloseFile());
            type0 = testsupport::read_file(text);
        }
        const QString path = file("shape.pdf");
        EXPECT_TRUE(testsupport::write_file(path, testsupport::shapes_pdf({shape}, type0)));
        return path;
    }

    // The page imported whole (output page 1) and placed as a template on a
    // page of its size (output page 2); false when either is refused.
    bool whole_and_placed(const QString& in, const QString& out) {
        PdfEngine e;
        if (!e.CreateNewPDF(out) || e.OpenImportFile(in) < 0) return false;
        const int64_t t = e.ImportPage(1);
        bool ok = e.ImportPDFPage(1) == 1 && t >= 0;
        e.Append();
        e.SetPageWidth(200);
        e.SetPageHeight(200);
        ok = e.PlaceTemplateEx(t, 0, 0, 200, 200) && ok;
        return e.CloseFile() && ok;
    }

    // Output page p renders as page 1 of the input does.
    void expect_looks_like_input(const QString& out, int p, const QString& in) {
        QString report;
        ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        const QImage want = testsupport::render_page(in, 1, 36), got = testsupport::render_page(out, p, 36);
        ASSERT_FALSE(want.isNull());
        EXPECT_EQ(pdftest::differing_pixels(got, want), 0) << "page " << p;
    }

    testsupport::TempHome home;
};

// The resources that draw output page p (parsed back): the page's own, or
// those of the form it places when it is a sheet that places one (a page
// with forms but no property lists).
QPDFObjectHandle drawn_resources(QPDF& q, int p) {
    QPDFObjectHandle page = QPDFPageDocumentHelper(q).getAllPages().at(static_cast<size_t>(p - 1)).getObjectHandle();
    QPDFObjectHandle res = page.getKey("/Resources");
    QPDFObjectHandle xo = res.getKey("/XObject");
    if (xo.isDictionary() && !res.hasKey("/Properties"))
        for (const std::string& k : xo.getKeys()) return xo.getKey(k).getDict().getKey("/Resources");
    return res;
}

TEST_F(Copies, IndirectStringsRealsAndBooleansKeepTheirValues) {
    const QString in = shape_file(Shape::IndirectScalars), out = file("out.pdf");
    ASSERT_TRUE(whole_and_placed(in, out));
    auto q = pdftest::open(out);
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p == 1 ? "whole page" : "template");
        expect_looks_like_input(out, p, in);
        EXPECT_EQ(testsupport::page_text(out, p).trimmed(), QStringLiteral("Kelvory"));
        QPDFObjectHandle res = drawn_resources(*q, p);
        QPDFObjectHandle props = res.getKey("/Properties").getKey("/P0");
        ASSERT_TRUE(props.getKey("/Name").isString());
        EXPECT_EQ(props.getKey("/Name").getStringValue(), "Identity");
        EXPECT_EQ(props.getKey("/Other").getStringValue(), "Adobe");
        EXPECT_EQ(props.getKey("/Num").getIntValue(), 790);
        ASSERT_TRUE(props.getKey("/Real").isReal());
        EXPECT_DOUBLE_EQ(props.getKey("/Real").getNumericValue(), 0.5);
        ASSERT_TRUE(props.getKey("/Flag").isBool());
        EXPECT_TRUE(props.getKey("/Flag").getBoolValue());
        QPDFObjectHandle fonts = res.getKey("/Font");
        ASSERT_EQ(fonts.getKeys().size(), 1u);
        QPDFObjectHandle info =
            fonts.getKey(*fonts.getKeys().begin()).getKey("/DescendantFonts").getArrayItem(0).getKey("/CIDSystemInfo");
        ASSERT_TRUE(info.getKey("/Registry").isString());
        EXPECT_EQ(info.getKey("/Registry").getStringValue(), "Adobe");
        EXPECT_EQ(info.getKey("/Ordering").getStringValue(), "Identity");
    }
    // The whole page keeps its link, to where it leads.
    QPDFObjectHandle page = QPDFPageDocumentHelper(*q).getAllPages().at(0).getObjectHandle();
    QPDFObjectHandle uri = page.getKey("/Annots").getArrayItem(0).getKey("/A").getKey("/URI");
    ASSERT_TRUE(uri.isString());
    EXPECT_EQ(uri.getStringValue(), "http://example.com/kelvory");
}

TEST_F(Copies, ContentWhoseFiltersHoldIndirectObjectsIsPlaced) {
    for (Shape shape : {Shape::IndirectFilter, Shape::IndirectColumns}) {
        SCOPED_TRACE(testsupport::shape_name(shape));
        const QString in = shape_file(shape), out = file("out.pdf");
        if (!whole_and_placed(in, out)) {
            ADD_FAILURE() << "refused";
            continue;
        }
        expect_looks_like_input(out, 1, in);
        expect_looks_like_input(out, 2, in);
        // The form's content goes in as it is stored, its filter and
        // parameters direct.
        auto q = pdftest::open(out);
        QPDFObjectHandle sheet = QPDFPageDocumentHelper(*q).getAllPages().at(1).getObjectHandle();
        QPDFObjectHandle forms = sheet.getKey("/Resources").getKey("/XObject");
        ASSERT_EQ(forms.getKeys().size(), 1u);
        QPDFObjectHandle dict = forms.getKey(*forms.getKeys().begin()).getDict();
        EXPECT_TRUE(dict.getKey("/Filter").isArray() || dict.getKey("/Filter").isName());
        if (shape == Shape::IndirectColumns) EXPECT_EQ(dict.getKey("/DecodeParms").getKey("/Columns").getIntValue(), 8);
    }
}

// A form's second copy in one document (its source read again in between,
// so its field font comes over anew and is renamed) shows its field as the
// first does; only the appearance that was renamed is decoded and stored
// again, the first copy's keeps its data as stored.
TEST_F(Copies, AFormCopiedTwiceShowsItsFieldsInBothCopies) {
    const QString in = shape_file(Shape::FormField), out = file("out.pdf");
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    for (int copy = 0; copy < 2; ++copy) {
        ASSERT_GE(e.OpenImportFile(in), 0);
        ASSERT_EQ(e.ImportPDFPage(1), copy + 1);
        e.CloseImportFile();
    }
    ASSERT_TRUE(e.CloseFile());
    expect_looks_like_input(out, 1, in);
    expect_looks_like_input(out, 2, in);
    auto q = pdftest::open(out);
    std::vector<std::string> filters;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*q).getAllPages()) {
        QPDFObjectHandle ap = page.getObjectHandle().getKey("/Annots").getArrayItem(0).getKey("/AP").getKey("/N");
        filters.push_back(ap.getDict().getKey("/Filter").getName());
        // Every font its content selects is one of its resources.
        Pl_Buffer buf("appearance");
        ap.pipeStreamData(&buf, 0, qpdf_dl_all);
        std::shared_ptr<Buffer> b = buf.getBufferSharedPointer();
        const std::string content(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        const std::set<std::string> fonts = ap.getDict().getKey("/Resources").getKey("/Font").getKeys();
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_NE(content.find(*fonts.begin() + " 14 Tf"), std::string::npos) << content;
    }
    EXPECT_EQ(filters, (std::vector<std::string>{"/ASCIIHexDecode", "/FlateDecode"}));
}

}  // namespace
