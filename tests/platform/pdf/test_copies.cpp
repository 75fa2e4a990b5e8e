// Copies of pages keep every object as the file has it: indirect strings,
// reals and booleans keep their values; a form copied twice shows its
// fields in both copies; what a file hides by optional content stays
// hidden, in every output and every rendering; content whose filters hold
// indirect objects is placed, not dropped. Whole pages and templates alike.
// An entry a reader takes as absent (null, or naming an object the file
// lacks) stays out of copied fields and widgets.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/hostile_pdfs.h"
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

    // How the input comes back for the second copy: closed and opened
    // again, its reading kept for the document; or read again, the reading
    // dropped to make room for the dozens of other files opened in between.
    enum class Between { Kept, ReadAgain };

    // The input's first page imported whole twice into `out`, the input
    // closed after the first copy; both copies look like the input.
    void copy_twice(const QString& in, const QString& out, Between between) {
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        for (int copy = 0; copy < 2; ++copy) {
            const int64_t parses = e.GetParseCount();
            ASSERT_GE(e.OpenImportFile(in), 0);
            ASSERT_EQ(e.GetParseCount() - parses, copy == 1 && between == Between::Kept ? 0 : 1);
            ASSERT_EQ(e.ImportPDFPage(1), copy + 1);
            e.CloseImportFile();
            for (int i = 0; copy == 0 && between == Between::ReadAgain && i < 40; ++i) {
                const QString other = home.file(QStringLiteral("other%1.pdf").arg(i));
                if (!QFile::exists(other)) ASSERT_TRUE(QFile::copy(in, other));
                ASSERT_GE(e.OpenImportFile(other), 0);
                e.CloseImportFile();
            }
        }
        ASSERT_TRUE(e.CloseFile());
        expect_looks_like_input(out, 1, in);
        expect_looks_like_input(out, 2, in);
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

// A form's second copy in one document shows its field as the first does.
// Its source read again in between, its field font comes over anew and is
// renamed: only the appearance that was renamed is decoded and stored
// again, the first copy's keeps its data as stored. Its reading kept, both
// copies show the one appearance as stored.
TEST_F(Copies, AFormCopiedTwiceShowsItsFieldsInBothCopies) {
    for (Between between : {Between::Kept, Between::ReadAgain}) {
        SCOPED_TRACE(between == Between::Kept ? "kept" : "read again");
        const QString in = shape_file(Shape::FormField), out = file("out.pdf");
        ASSERT_NO_FATAL_FAILURE(copy_twice(in, out, between));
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
        EXPECT_EQ(filters, (std::vector<std::string>{"/ASCIIHexDecode",
                                                     between == Between::Kept ? "/ASCIIHexDecode" : "/FlateDecode"}));
    }
}

// The widgets of a field showing two appearances, most of them one,
// copied twice into one document: every widget of a copy shows the
// appearances its own /AP names, each appearance one object of the copy
// whose content selects a font of its own resources, the first copy
// keeping the stored fonts' names; every widget keeps its own rectangle
// (one naming a number that is an object of its own too, read once the
// source is closed) and flags. The source read again in between, the
// second copy's field font is renamed; its reading kept, the second copy
// shows the first copy's appearances.
TEST_F(Copies, WidgetsShowingOneAppearanceShowItInEveryCopy) {
    const QString in = file("widgets.pdf"), out = file("out.pdf");
    struct Widget {
        const char* rect;
        const char* shows;  // its /AP: the texts of the appearances by state
        bool indirect_corner = false;  // the first number of its /Rect an object of its own
    };
    const Widget widgets[] = {
        {"[20 100 180 130]", "/N Hello"},
        {"[20 140 180 170]", "/N World"},
        {"[20 180.5 180 210.25]", "/D World /N Hello"},
        {"[20 220 180 250]", "/N Hello"},
        {"[20 10 90 40]", "/D Hello /N Hello"},
        {"[100 10 170 40]", "/N Hello /R Hello"},
        {"[180 60 195 90]", "/N World", true},
    };
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle helv = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        std::map<std::string, QPDFObjectHandle> shown;
        for (const char* text : {"Hello", "World"}) {
            QPDFObjectHandle s = QPDFObjectHandle::newStream(
                &q, std::string("/Tx BMC q BT /Helv 14 Tf 0 g 4 8 Td (") + text + ") Tj ET Q EMC");
            s.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            s.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            s.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 160 30]"));
            s.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
            s.getDict().getKey("/Resources").getKey("/Font").replaceKey("/Helv", helv);
            shown[text] = s;
        }
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 200 260] /Resources << >> /Annots [] >>"));
        QPDFObjectHandle field = q.makeIndirectObject(
            QPDFObjectHandle::parse("<< /FT /Tx /T (Name) /V (Hello) /DA (/Helv 14 Tf 0 g) /Kids [] >>"));
        for (size_t i = 0; i < std::size(widgets); ++i) {
            QPDFObjectHandle w = q.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Annot /Subtype /Widget /F " + std::to_string(4 + i) + " /Rect " + widgets[i].rect +
                " /AP << >> >>"));
            if (widgets[i].indirect_corner)
                w.getKey("/Rect").setArrayItem(0, q.makeIndirectObject(w.getKey("/Rect").getArrayItem(0)));
            const QStringList shows = QString::fromLatin1(widgets[i].shows).split(u' ');
            for (qsizetype k = 0; k + 1 < shows.size(); k += 2)
                w.getKey("/AP").replaceKey(shows[k].toStdString(), shown.at(shows[k + 1].toStdString()));
            w.replaceKey("/P", page);
            w.replaceKey("/Parent", field);
            field.getKey("/Kids").appendItem(w);
            page.getKey("/Annots").appendItem(w);
        }
        QPDFPageDocumentHelper(q).addPage(page, false);
        QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] /DR << /Font << >> >> /DA (/Helv 0 Tf 0 g) >>");
        form.getKey("/Fields").appendItem(field);
        form.getKey("/DR").getKey("/Font").replaceKey("/Helv", helv);
        q.getRoot().replaceKey("/AcroForm", q.makeIndirectObject(form));
        QPDFWriter w(q, in.toLocal8Bit().constData());
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
    }
    for (Between between : {Between::Kept, Between::ReadAgain}) {
        SCOPED_TRACE(between == Between::Kept ? "kept" : "read again");
        ASSERT_NO_FATAL_FAILURE(copy_twice(in, out, between));
        auto q = pdftest::open(out);
        int p = 0;
        std::map<std::string, QPDFObjGen> first_copy;  // each text's appearance in the first copy
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*q).getAllPages()) {
            ++p;
            QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
            ASSERT_EQ(annots.getArrayNItems(), static_cast<int>(std::size(widgets)));
            std::map<std::string, QPDFObjGen> object_of;  // each text's appearance in this copy
            for (size_t i = 0; i < std::size(widgets); ++i) {
                SCOPED_TRACE("page " + std::to_string(p) + ", widget " + std::to_string(i));
                QPDFObjectHandle w = annots.getArrayItem(static_cast<int>(i));
                auto numbers = [](QPDFObjectHandle rect) {
                    std::vector<double> n;
                    for (int k = 0; rect.isArray() && k < rect.getArrayNItems(); ++k)
                        n.push_back(rect.getArrayItem(k).isNumber() ? rect.getArrayItem(k).getNumericValue() : -1);
                    return n;
                };
                EXPECT_EQ(numbers(w.getKey("/Rect")), numbers(QPDFObjectHandle::parse(widgets[i].rect)));
                EXPECT_EQ(w.getKey("/F").getIntValue(), static_cast<long long>(4 + i));
                std::string shows;
                for (auto& [state, ap] : w.getKey("/AP").getDictAsMap()) {
                    ASSERT_TRUE(ap.isStream());
                    Pl_Buffer buf("appearance");
                    ap.pipeStreamData(&buf, 0, qpdf_dl_all);
                    std::shared_ptr<Buffer> b = buf.getBufferSharedPointer();
                    const std::string content(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
                    const std::string text = content.find("(Hello)") != std::string::npos ? "Hello" : "World";
                    shows += (shows.empty() ? "" : " ") + state + " " + text;
                    EXPECT_EQ(object_of.try_emplace(text, ap.getObjGen()).first->second, ap.getObjGen()) << text;
                    const std::set<std::string> fonts = ap.getDict().getKey("/Resources").getKey("/Font").getKeys();
                    ASSERT_EQ(fonts.size(), 1u);
                    EXPECT_NE(content.find(*fonts.begin() + " 14 Tf"), std::string::npos) << content;
                    if (p == 1 || between == Between::Kept) EXPECT_EQ(*fonts.begin(), "/Helv");
                    else EXPECT_NE(*fonts.begin(), "/Helv");
                    if (p == 1) first_copy.try_emplace(text, ap.getObjGen());
                    else EXPECT_EQ(first_copy.at(text) == ap.getObjGen(), between == Between::Kept) << text;
                }
                EXPECT_EQ(shows, widgets[i].shows);
            }
        }
    }
}

// Red under a hidden layer; blue always shown.
bool red_shown(const QImage& img) {
    const QRgb c = pdftest::pixel_at(img, 140, 50);
    return qRed(c) > 200 && qGreen(c) < 80;
}

TEST_F(Copies, WhatAFileHidesStaysHidden) {
    const QString in = shape_file(Shape::HiddenLayer), out = file("out.pdf");
    ASSERT_FALSE(red_shown(testsupport::render_page(in, 1)));
    ASSERT_TRUE(whole_and_placed(in, out));
    expect_looks_like_input(out, 1, in);
    expect_looks_like_input(out, 2, in);
    auto q = pdftest::open(out);
    QPDFObjectHandle oc = q->getRoot().getKey("/OCProperties");
    ASSERT_EQ(oc.getKey("/OCGs").getArrayNItems(), 1);
    QPDFObjectHandle group = oc.getKey("/OCGs").getArrayItem(0);
    EXPECT_EQ(group.getKey("/Name").getStringValue(), "Proof note");
    EXPECT_EQ(oc.getKey("/D").getKey("/OFF").getArrayItem(0).getObjGen(), group.getObjGen());
    // The renderings of the layer (the viewer, the previews, the colour
    // split's judging) hide it too.
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(in), 0);
    EXPECT_FALSE(red_shown(e.RenderInPagePicture(1, 200, 200)));
    EXPECT_FALSE(red_shown(PdfEngine::RenderPageCopy(e.InPageCopy(1), 200, 200)));
    ASSERT_TRUE(e.CreateNewPDF());
    ASSERT_EQ(e.ImportPDFFile(1), 1);
    EXPECT_FALSE(red_shown(e.RenderPagePicture(1, 200, 200)));
}

// Pages of two files, each with layers of its own: every group keeps the
// state its file gives it (by /OFF, or by a base state of OFF and /ON), the
// orders and radio-button sets of both are kept, and a group only a page
// left behind uses is not carried.
TEST_F(Copies, LayersOfSeveralFilesKeepTheirStates) {
    const QString a = file("a.pdf"), b = file("b.pdf"), out = file("out.pdf");
    ASSERT_TRUE(testsupport::write_file(a, testsupport::layers_pdf(1, {0})));
    ASSERT_TRUE(testsupport::write_file(b, testsupport::layers_pdf(2, {1}, true)));
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(a), 0);
    const int64_t t = e.ImportPage(1);
    ASSERT_EQ(e.ImportPDFPage(1), 1);
    ASSERT_GE(e.OpenImportFile(b), 0);
    ASSERT_EQ(e.ImportPDFPage(1), 2);
    e.Append();  // page 3: a's page placed as a template
    e.SetPageWidth(200);
    e.SetPageHeight(200);
    ASSERT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
    ASSERT_TRUE(e.CloseFile());
    const bool shown[] = {false, true, false};
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(red_shown(testsupport::render_page(out, p)), shown[p - 1]) << "page " << p;
    auto q = pdftest::open(out);
    auto group_of = [&](int p) { return drawn_resources(*q, p).getKey("/Properties").getKey("/L0").getObjGen(); };
    const QPDFObjGen ga = group_of(1), gb = group_of(2);
    EXPECT_EQ(group_of(3), ga);
    QPDFObjectHandle oc = q->getRoot().getKey("/OCProperties");
    auto gens = [](QPDFObjectHandle list) {
        std::vector<QPDFObjGen> out;
        for (QPDFObjectHandle g : list.aitems()) out.push_back(g.getObjGen());
        return out;
    };
    EXPECT_EQ(gens(oc.getKey("/OCGs")), (std::vector<QPDFObjGen>{ga, gb}));
    QPDFObjectHandle d = oc.getKey("/D");
    EXPECT_EQ(gens(d.getKey("/OFF")), std::vector<QPDFObjGen>{ga});
    ASSERT_EQ(d.getKey("/Order").getArrayNItems(), 2);
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle part = d.getKey("/Order").getArrayItem(i);
        ASSERT_EQ(part.getArrayNItems(), 2);
        EXPECT_EQ(part.getArrayItem(0).getStringValue(), "Layers");
        EXPECT_EQ(part.getArrayItem(1).getObjGen(), i == 0 ? ga : gb);
    }
    ASSERT_EQ(d.getKey("/RBGroups").getArrayNItems(), 2);
    EXPECT_EQ(gens(d.getKey("/RBGroups").getArrayItem(1)), std::vector<QPDFObjGen>{gb});
    EXPECT_EQ(pdftest::count_objects(out, "/Type", "/OCG"), 2);
}

// A form whose field and widgets hold entries readers take as absent: null,
// or naming an object the file does not hold, also inside their
// dictionaries; an array keeps such items in their places. The page copied
// twice into one document, from a form that asks and one that does not:
// every copy is one field holding both widgets of its page, no written
// dictionary holds such an entry, and the pages show what the input shows.
TEST_F(Copies, EntriesReadersTakeAsAbsentStayOutOfCopiedFields) {
    for (const bool asks : {true, false}) {
        SCOPED_TRACE(asks ? "asks" : "does not ask");
        testsupport::RawPdf pdf;
        pdf.set(1, std::string("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 10 Tf 0 g)") +
                       " /DR << /Font << /Helv 9 0 R >> >>" + (asks ? " /NeedAppearances true" : "") + " >> >>");
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [6 0 R 7 0 R] >>");
        pdf.set(4, testsupport::RawPdf::stream("", "0 0 1 rg 20 120 60 60 re f"));
        pdf.set(5, "<< /FT /Tx /T (f) /V (v) /Kids [6 0 R 7 0 R] /Gone 99 0 R /Empty null >>");
        const std::string widget = " /Type /Annot /Subtype /Widget /Parent 5 0 R /P 3 0 R /F 4 /AP << /N 8 0 R";
        pdf.set(6, "<<" + widget + " /D 98 0 R /Empty null >> /Rect [20 20 90 50] /Gone 99 0 R /Empty null" +
                       " /MK << /BG [1 1 0] /Gone 97 0 R /Empty null >> /Items [1 null 96 0 R] >>");
        pdf.set(7, "<<" + widget + " >> /Rect [110 20 180 50] >>");
        pdf.set(8, testsupport::RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 70 30]",
                                               "1 0 0 rg 0 0 70 30 re f"));
        pdf.set(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        const QString in = file("absent.pdf"), out = file("out.pdf");
        ASSERT_TRUE(testsupport::write_file(in, pdf.bytes()));
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(in), 0);
        ASSERT_EQ(e.ImportPDFPage(1), 1);
        ASSERT_EQ(e.ImportPDFPage(1), 2);
        ASSERT_TRUE(e.CloseFile());
        auto q = pdftest::open(out);
        for (QPDFObjectHandle o : q->getAllObjects()) {
            QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
            std::vector<QPDFObjectHandle> todo{d};
            while (!todo.empty()) {
                QPDFObjectHandle v = todo.back();
                todo.pop_back();
                if (!v.isDictionary()) continue;
                for (auto& [k, item] : v.getDictAsMap()) {
                    EXPECT_FALSE(item.isNull()) << k << " in " << o.unparse();
                    if (!item.isIndirect()) todo.push_back(item);
                }
            }
        }
        std::set<QPDFObjGen> fields;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*q).getAllPages()) {
            QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
            ASSERT_EQ(annots.getArrayNItems(), 2);
            QPDFObjectHandle field = annots.getArrayItem(0).getKey("/Parent");
            EXPECT_EQ(annots.getArrayItem(1).getKey("/Parent").getObjGen(), field.getObjGen());
            EXPECT_EQ(field.getKey("/Kids").getArrayNItems(), 2);
            fields.insert(field.getObjGen());
            QPDFObjectHandle items = annots.getArrayItem(0).getKey("/Items");
            ASSERT_EQ(items.getArrayNItems(), 3);
            EXPECT_EQ(items.getArrayItem(0).getIntValue(), 1);
            EXPECT_TRUE(items.getArrayItem(1).isNull());
            EXPECT_TRUE(items.getArrayItem(2).isNull());
            EXPECT_EQ(annots.getArrayItem(0).getKey("/MK").getKey("/BG").getArrayNItems(), 3);
        }
        EXPECT_EQ(fields.size(), 2u);
        QPDFObjectHandle form = q->getRoot().getKey("/AcroForm");
        EXPECT_EQ(form.getKey("/Fields").getArrayNItems(), 2);
        EXPECT_EQ(form.getKey("/NeedAppearances").isBool() && form.getKey("/NeedAppearances").getBoolValue(), asks);
        expect_looks_like_input(out, 1, in);
        expect_looks_like_input(out, 2, in);
    }
}

}  // namespace
