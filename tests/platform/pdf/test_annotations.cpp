// Annotations of imported pages: kept on whole pages (without links into
// the source), flattened into templates when print-visible.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <set>
#include <map>
#include <string>
#include <vector>

#include <qpdf/Constants.h>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/shape_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

// Two pages; page 1 has a link to page 2, a web link, and a printable
// square whose appearance is a black block at (20..60, 20..60).
void make_annotated(const QString& path) {
    // Both pages have to exist before the annotations are built, because /P and the destinations
    // below refer to them as indirect objects.
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper dh(q);
    std::vector<QPDFObjectHandle> pages;
    for (int i = 0; i < 2; ++i) {
        auto d = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
        d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "0.9 0.9 0.9 rg 0 0 200 200 re f\n"));
        pages.push_back(q.makeIndirectObject(d));
        dh.addPage(QPDFPageObjectHelper(pages.back()), false);
    }
    // The appearance box is 40 by 40, the same size as the square's /Rect, so it is only moved by
    // (20, 20) and not scaled.
    auto ap = QPDFObjectHandle::newStream(&q, "0 0 0 rg 0 0 40 40 re f\n");
    ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 40 40]"));
    auto square = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square /Rect [20 20 60 60] /F 4 >>");
    auto apd = QPDFObjectHandle::newDictionary();
    apd.replaceKey("/N", ap);
    square.replaceKey("/AP", apd);
    // As in real files, the annotation points back at its page. A copier that followed this
    // reference would bring the source page, and through its /Parent the page tree, into the
    // output.
    square.replaceKey("/P", pages[0]);
    // An action into the source, on an annotation that is kept.
    auto go = QPDFObjectHandle::parse("<< /S /GoTo >>");
    // The destination names page 2 itself, so the square reaches into the source both through /P
    // and through this action.
    auto d2 = QPDFObjectHandle::newArray();
    d2.appendItem(pages[1]);
    d2.appendItem(QPDFObjectHandle::newName("/Fit"));
    go.replaceKey("/D", d2);
    square.replaceKey("/A", go);
    // This link leads to page 2 of the source, which a single imported page does not bring along,
    // so the tests expect it to be gone.
    auto link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [100 100 150 120] >>");
    auto dest = QPDFObjectHandle::newArray();
    dest.appendItem(pages[1]);
    dest.appendItem(QPDFObjectHandle::newName("/Fit"));
    link.replaceKey("/Dest", dest);
    // A web address refers to no object of the source, so this link can be kept with its action.
    auto web = QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Link /Rect [100 150 150 170] /A << /S /URI /URI (https://example.com) >> >>");
    auto annots = QPDFObjectHandle::newArray();
    // The order matters to the tests: once the middle annotation is dropped, index 0 is the square
    // and index 1 the web link.
    for (auto a : {square, link, web}) annots.appendItem(q.makeIndirectObject(a));
    pages[0].replaceKey("/Annots", annots);
    const QByteArray w_name = QFile::encodeName(path);  // the writer keeps the name it is given
    QPDFWriter w(q, w_name.constData());
    w.write();
}

// One engine writes two documents from a source opened once: first two whole copies of page 1,
// then the same page as a template. The second half therefore also relies on the import file
// staying current after CloseFile.
TEST(Annotations, KeptOnWholePagesAndFlattenedIntoTemplates) {
    testsupport::TempHome home;
    const QString src = home.file("annots.pdf"), whole = home.file("whole.pdf"),
                  tpl = home.file("tpl.pdf");
    make_annotated(src);
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(whole));
    ASSERT_GE(e.OpenImportFile(src), 0);
    ASSERT_EQ(e.ImportPDFPage(1), 1);
    // Importing the same page again must give a second, independent copy, which is what the checks
    // on /P and on the annotation objects below look at.
    ASSERT_EQ(e.ImportPDFPage(1), 2);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(whole, &report)) << report.toStdString();
    {
        auto q = pdftest::open(whole);
        auto pages = q->getAllPages();
        ASSERT_EQ(pages.size(), 2u);
        for (auto& p : pages) {
            QPDFObjectHandle a = p.getKey("/Annots");
            ASSERT_TRUE(a.isArray());
            EXPECT_EQ(a.getArrayNItems(), 2);  // the internal link is dropped
            for (int i = 0; i < a.getArrayNItems(); ++i)
                EXPECT_EQ(a.getArrayItem(i).getKey("/P").getObjGen(), p.getObjGen());
        }
        // Nothing of the source's page tree came along.
        EXPECT_EQ(pdftest::count_objects(whole, "/Type", "/Page"), 2);
        // The one /Pages node is the output's own root; a second would mean that a reference from
        // an annotation had pulled in the source's tree.
        EXPECT_EQ(pdftest::count_objects(whole, "/Type", "/Pages"), 1);
        // An annotation object has a single /P, so two pages sharing one could not both be named
        // as its page.
        EXPECT_NE(pages[0].getKey("/Annots").getArrayItem(0).getObjGen(),
                  pages[1].getKey("/Annots").getArrayItem(0).getObjGen());
    }
    ASSERT_TRUE(e.CreateNewPDF(tpl));
    // Places the source's page 1 at the origin of a page of its own size, so the points of the
    // source and of the output agree.
    ASSERT_TRUE(pdftest::place_first_page(e, 200, 200));
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(tpl));
    // Rows count from the top, so row 200 - 40 = 160 shows y = 40. The point (40, 40) is the
    // middle of the black block, while (100, 40) lies beside it on the 0.9 grey, about 229 of 255.
    QImage img = testsupport::render_page(tpl, 1);
    EXPECT_LT(qRed(img.pixel(40, 200 - 40)), 60);   // the square's appearance
    EXPECT_GT(qRed(img.pixel(100, 200 - 40)), 200);  // page background
    auto qt = pdftest::open(tpl);
    // The square is now part of the template's content; kept as an annotation too, it would be
    // painted twice.
    EXPECT_FALSE(QPDFObjectHandle(qt->getAllPages()[0]).hasKey("/Annots"));
}

// What a whole page carries does not hang on what looked at the page
// before it was imported: the checks whether it prints grey or is drawn,
// once or twice, or the page imported before.
TEST(Annotations, KeptTheSameWhateverLookedAtThePageFirst) {
    testsupport::TempHome home;
    const QString src = home.file("annots.pdf");
    make_annotated(src);
    // Each case lists what is done to page 1 before its checked import. The last one imports the
    // page itself beforehand, so its output has three pages and the others have two.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"import", {}},
        {"grey, then import", {"grey"}},
        {"drawn, then import", {"undrawn"}},
        {"grey, drawn, grey, then import", {"grey", "undrawn", "grey"}},
        {"import twice", {"import"}},
    };
    for (const auto& [name, looks] : cases) {
        SCOPED_TRACE(name);
        const QString out = home.file(QStringLiteral("looked %1.pdf").arg(QString::fromUtf8(name)));
        // A new engine for each case, so nothing learnt about the page in one case can carry over
        // to the next.
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(src), 0);
        int64_t pages = 0;
        // ImportPDFPage returns the number of the page it adds, and pages counts along: for
        // "import twice" the calls give 1 in this loop, then 2 for page 1 again and 3 for the
        // source's page 2.
        for (const std::string& look : looks) {
            // Grey: the square prints black, the links do not print.
            if (look == "grey") EXPECT_TRUE(e.InPageGrey(1));
            else if (look == "undrawn") EXPECT_FALSE(e.InPageUndrawn(1));
            else ASSERT_EQ(e.ImportPDFPage(1), ++pages);
        }
        ASSERT_EQ(e.ImportPDFPage(1), ++pages);
        ASSERT_EQ(e.ImportPDFPage(2), ++pages);
        ASSERT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        auto q = pdftest::open(out);
        auto written = q->getAllPages();
        ASSERT_EQ(written.size(), static_cast<size_t>(pages));
        // The last written page is the source's page 2, so the loop stops before it; with three
        // pages it checks indexes 0 and 1.
        for (size_t i = 0; i + 1 < written.size(); ++i) {
            // The square and the web link, in their order; the link into
            // the source left behind.
            QPDFObjectHandle a = written[i].getKey("/Annots");
            ASSERT_TRUE(a.isArray());
            ASSERT_EQ(a.getArrayNItems(), 2);
            EXPECT_TRUE(a.getArrayItem(0).getKey("/Subtype").isNameAndEquals("/Square"));
            EXPECT_TRUE(a.getArrayItem(1).getKey("/Subtype").isNameAndEquals("/Link"));
            EXPECT_TRUE(a.getArrayItem(1).getKey("/A").isDictionary());
            for (int k = 0; k < 2; ++k) EXPECT_EQ(a.getArrayItem(k).getKey("/P").getObjGen(), written[i].getObjGen());
        }
        EXPECT_FALSE(written.back().getKey("/Annots").isArray());  // page 2 has none
    }
}

// A field whose widgets stand on several pages keeps its kids in the
// source's order whatever order the pages are taken in: a field of a few
// kids and one of many, each kid told by its /Rect, and a kid listed twice.
TEST(Annotations, KidsOfAFieldKeepTheirOrderWhateverOrderThePagesComeIn) {
    testsupport::TempHome home;
    struct Case {
        const char* name;
        int pages;
        std::vector<int> taken;  // the pages imported, in turn
    };
    // The source has one page for each kid, so a list of pages is also a list of kids. The partial
    // list 9, 1, 12, 4 covers kids whose neighbours never arrive.
    const std::vector<Case> cases = {
        {"three kids, reversed", 3, {3, 2, 1}},
        {"three kids, middle first", 3, {2, 3, 1}},
        {"twelve kids, reversed", 12, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"twelve kids, some", 12, {9, 1, 12, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = home.file(QStringLiteral("kids %1.pdf").arg(c.pages)), out = home.file("kids out.pdf");
        {
            QPDF q;
            q.emptyPDF();
            QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Tx /T (f) /V (v) >>"));
            QPDFObjectHandle kids = QPDFObjectHandle::newArray();
            for (int i = 0; i < c.pages; ++i) {
                QPDFObjectHandle page = q.makeIndirectObject(
                    QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
                // The left edge of the rectangle marks the kid: the widget on page 1 stands at 0,
                // the one on page 12 at 110.
                const std::string x = std::to_string(10 * i);
                QPDFObjectHandle w = q.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Annot /Subtype /Widget /F 4 /Rect [" + x + " 0 " + x + " 10] >>"));
                // The links run both ways, widget to field by /Parent and field to widget by
                // /Kids, so importing one page leads to a field that also names the widgets of the
                // others.
                w.replaceKey("/Parent", field);
                w.replaceKey("/P", page);
                page.replaceKey("/Annots", QPDFObjectHandle::newArray({w}));
                kids.appendItem(w);
                QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
            }
            kids.appendItem(kids.getArrayItem(0));  // listed again: its first place holds
            field.replaceKey("/Kids", kids);
            q.getRoot().replaceKey("/AcroForm", QPDFObjectHandle::parse("<< /Fields [] >>"));
            q.getRoot().getKey("/AcroForm").getKey("/Fields").appendItem(field);
            // Both temporaries live until the end of the statement, so the encoded name is still
            // there while write() runs.
            QPDFWriter(q, QFile::encodeName(src).constData()).write();
        }
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(src), 0);
        // The pages come in one call at a time, so the field grows with each import and a new kid
        // may belong before those already there.
        for (int p : c.taken) ASSERT_GT(e.ImportPDFPage(p), 0);
        ASSERT_TRUE(e.CloseFile());
        auto q = pdftest::open(out);
        QPDFObjectHandle fields = q->getRoot().getKey("/AcroForm").getKey("/Fields");
        ASSERT_TRUE(fields.isArray());
        // The widgets come from separate imports, yet they have to end up under one field and not
        // under one copy of it for each page.
        ASSERT_EQ(fields.getArrayNItems(), 1);
        QPDFObjectHandle kids = fields.getArrayItem(0).getKey("/Kids");
        ASSERT_TRUE(kids.isArray());
        // Each kid's left edge is turned back into its page number: 110 / 10 + 1 = 12. The
        // source's order is ascending, so taking 9, 1, 12, 4 must give 1, 4, 9, 12. Comparing
        // whole vectors also rules out a kid listed twice and one whose page was not taken.
        std::vector<int> order, sorted(c.taken);
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            order.push_back(static_cast<int>(kids.getArrayItem(i).getKey("/Rect").getArrayItem(0).getNumericValue()) / 10 + 1);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(order, sorted);
    }
}

// Here field and widget are one merged object, listed both in the page's /Annots and in the form's
// /Fields. Importing the page twice has to give two such fields, each tied to its own page and
// drawn as in the source.
TEST(Annotations, FormFieldsAreCopiedWithEveryPage) {
    testsupport::TempHome home;
    const QString src = home.file("form.pdf"), out = home.file("out.pdf");
    {
        QPDF q;
        q.emptyPDF();
        auto d = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
        d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "0.9 g 0 0 200 200 re f\n"));
        QPDFObjectHandle page = q.makeIndirectObject(d);
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
        auto ap = QPDFObjectHandle::newStream(&q, "0 0 1 rg 0 0 80 20 re f\n");
        ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 80 20]"));
        auto field = QPDFObjectHandle::parse(
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (hello) /Rect [10 10 90 30] /F 4 >>");
        auto apd = QPDFObjectHandle::newDictionary();
        apd.replaceKey("/N", ap);
        field.replaceKey("/AP", apd);
        field.replaceKey("/P", page);
        // The field is made indirect before it enters any array, so /Annots and /Fields refer to
        // one object and not to two separate dictionaries.
        field = q.makeIndirectObject(field);
        auto annots = QPDFObjectHandle::newArray();
        annots.appendItem(field);
        page.replaceKey("/Annots", annots);
        auto form = QPDFObjectHandle::newDictionary();
        // The copy gives /Fields an array of its own with the same reference in it, so a change to
        // one array leaves the other alone.
        form.replaceKey("/Fields", annots.shallowCopy());
        q.getRoot().replaceKey("/AcroForm", q.makeIndirectObject(form));
        const QByteArray w_name = QFile::encodeName(src);  // the writer keeps the name it is given
        QPDFWriter w(q, w_name.constData());
        w.write();
    }
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(src), 0);
    ASSERT_EQ(e.ImportPDFPage(1), 1);
    ASSERT_EQ(e.ImportPDFPage(1), 2);
    // The source is closed before the output is written, so whatever the copied fields still need,
    // appearance streams included, must outlast it.
    e.CloseImportFile();
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    auto q = pdftest::open(out);
    QPDFObjectHandle fields = q->getRoot().getKey("/AcroForm").getKey("/Fields");
    ASSERT_TRUE(fields.isArray());
    // One field for each imported copy of the page.
    EXPECT_EQ(fields.getArrayNItems(), 2);
    EXPECT_EQ(pdftest::count_objects(out, "/Type", "/Page"), 2);  // no stray source page
    auto pages = q->getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    for (auto& p : pages) {
        QPDFObjectHandle a = p.getKey("/Annots");
        ASSERT_TRUE(a.isArray());
        ASSERT_EQ(a.getArrayNItems(), 1);
        EXPECT_EQ(a.getArrayItem(0).getKey("/P").getObjGen(), p.getObjGen());
    }
    // Page 2 is the second copy, the one more likely to lose something to the first. A size
    // mismatch gives -1, so it fails this check as well.
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 2), testsupport::render_page(src, 1)), 0);
}

// The fields of a form that asks readers to build their appearances (a
// value no font of the form holds, a stale one, a missing one) look the
// same in every rendering of a page that shows them: a placed page before
// its document is written (the faces it draws with are embedded only
// then), the written page, and the copy of the page as it prints.
TEST(Annotations, AskedFieldsLookTheSameInEveryRenderingOfTheirPage) {
    testsupport::TempHome home;
    using testsupport::FormField;
    // Two of the three fields have no stored appearance; the middle one has a stored appearance
    // that shows an older text than its value, so drawing the stored one would be noticed.
    std::vector<FormField> fields(3);
    fields[0].name = "cjk";
    fields[0].value = QStringLiteral("日本語のテキスト");
    fields[0].stored = false;
    fields[1].name = "stale";
    fields[1].value = QStringLiteral("New value");
    fields[1].shown = QStringLiteral("Old value");
    fields[2].name = "missing";
    fields[2].value = QStringLiteral("Generated");
    fields[2].stored = false;
    const QString src = home.file("form.pdf"), out = home.file("placed.pdf");
    ASSERT_TRUE(testsupport::write_file(src, testsupport::form_pdf(fields, true)));
    const QSizeF size = testsupport::page_size(src, 1);
    // Used for both documents, so the picture taken before writing and the written file come from
    // the same calls. The page is ended here because the first document is rendered while still
    // open.
    auto place = [&](PdfEngine& e) {
        EXPECT_GE(e.OpenImportFile(src), 0);
        EXPECT_TRUE(pdftest::place_first_page(e, size.width(), size.height()));
        e.EndPage();
    };
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    place(e);
    // The picture has to be taken before CloseFile, while the document is still unwritten; this
    // first document serves no other purpose.
    const QImage before = e.RenderPagePicture(1);
    ASSERT_FALSE(before.isNull());
    e.CloseFile();
    ASSERT_TRUE(e.CreateNewPDF(out));
    place(e);
    ASSERT_TRUE(e.CloseFile());
    // Finding the value in the page's text shows that it was written as characters that can be
    // read back, which a comparison of pictures alone would not.
    EXPECT_TRUE(testsupport::page_text(out, 1).contains(QStringLiteral("日本語のテキスト")));
    ASSERT_GE(e.OpenImportFile(out), 0);
    const QImage written = e.RenderInPagePicture(1);
    EXPECT_EQ(pdftest::differing_pixels(before, written), 0);
    ASSERT_GE(e.OpenImportFile(src), 0);
    // Takes the third route, straight from the source page. Both comparisons are against the
    // written page, so together they make all three pictures equal.
    const QImage printed = PdfEngine::RenderPageCopy(e.InPageCopy(1));
    EXPECT_EQ(pdftest::differing_pixels(printed, written), 0);
}

// The widgets of a field that share one appearance, stored or built, each
// drawn where its own entries put it, as qpdf draws an annotation on its
// page: corners in any order, fractions and a tiny width, hidden,
// invisible and unprinted ones not at all, one that must not turn on a
// turned page upright, one turned by its /MK. Widgets alike show one
// appearance, named once.
TEST(Annotations, WidgetsSharingAnAppearanceAreEachDrawnByTheirOwnEntries) {
    // rect and extra are pasted into the widget's dictionary as PDF text, flags becomes its /F.
    struct Widget {
        const char* rect;
        int flags;
        const char* extra;
    };
    // The flags are sums of bits: 4 prints, 6 adds hidden, 5 adds invisible, 20 adds no-rotate,
    // and 0 does not print. Three of the twelve widgets are therefore never drawn, which leaves
    // nine.
    const Widget widgets[] = {
        {"[10 10 50 22]", 4, ""},
        {"[100.5 10.25 140.5 22.25]", 4, ""},
        {"[250 22 210 10]", 4, ""},
        {"[10 100 90 124]", 4, ""},
        {"[300 100 340 112]", 6, ""},
        {"[350 100 390 112]", 0, ""},
        {"[400 100 440 112]", 5, ""},
        {"[10 200 50 212]", 20, ""},
        {"[-20.5 300.25 19.5 312.25]", 4, ""},
        {"[100 300 140 312]", 4, "/MK << /R 90 >>"},
        {"[0 400 0.000001 412]", 4, "/TU (other)"},
        {"[200.33333 500.66667 241.1 512.9]", 4, ""},
    };
    for (const bool asks : {false, true}) {
        for (const int rotate : {0, 90}) {
            SCOPED_TRACE(std::string(asks ? "asks" : "stores") + ", turned " + std::to_string(rotate));
            testsupport::TempHome home;
            const QString src = home.file("form.pdf"), out = home.file("placed.pdf");
            {
                QPDF q;
                q.emptyPDF();
                QPDFObjectHandle helv = q.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
                auto form = [&](const char* dict, const char* content) {
                    QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, content);
                    // newStream makes a dictionary of its own, so the entries are copied into it
                    // one by one instead of replacing it.
                    for (auto& [k, v] : QPDFObjectHandle::parse(dict).getDictAsMap()) s.getDict().replaceKey(k, v);
                    s.getDict().getKey("/Resources").getKey("/Font").replaceKey("/Helv", helv);
                    return s;
                };
                // The box does not start at the origin and the matrix both turns and shifts, so
                // leaving out either one, or applying them in the wrong order, changes the numbers
                // compared below.
                QPDFObjectHandle shared = form("<< /Type /XObject /Subtype /Form /BBox [2 3 42 15] /Matrix [0.8 0.6 "
                                               "-0.6 0.8 1.5 -2.25] /Resources << /Font << >> >> >>",
                                               "BT /Helv 9 Tf 1 2 Td (Shared) Tj ET");
                QPDFObjectHandle other = form("<< /BBox [5 5 45 17] /Resources << /Font << >> >> >>",
                                              "BT /Helv 9 Tf 6 7 Td (Other) Tj ET");
                QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Page /MediaBox [0 0 600 800] /Rotate " + std::to_string(rotate) + " >>"));
                page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "0.5 w 0 0 600 800 re S\n"));
                QPDFObjectHandle field = q.makeIndirectObject(
                    QPDFObjectHandle::parse("<< /FT /Tx /T (many) /V (Value) /DA (/Helv 10 Tf 0 g) >>"));
                QPDFObjectHandle annots = QPDFObjectHandle::newArray();
                for (const Widget& w : widgets) {
                    QPDFObjectHandle a = QPDFObjectHandle::parse(std::string("<< /Type /Annot /Subtype /Widget /Rect ") +
                                                                 w.rect + " /F " + std::to_string(w.flags) + " " +
                                                                 w.extra + " >>");
                    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
                    // /TU serves as the mark for the second appearance; the expected kind below
                    // finds the same widget by the word "other" in extra.
                    ap.replaceKey("/N", a.hasKey("/TU") ? other : shared);
                    a.replaceKey("/AP", ap);
                    a.replaceKey("/Parent", field);
                    a.replaceKey("/P", page);
                    annots.appendItem(q.makeIndirectObject(a));
                }
                page.replaceKey("/Annots", annots);
                field.replaceKey("/Kids", annots);
                QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
                QPDFObjectHandle acro = QPDFObjectHandle::parse("<< /DA (/Helv 0 Tf 0 g) /DR << /Font << >> >> >>");
                acro.getKey("/DR").getKey("/Font").replaceKey("/Helv", helv);
                acro.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
                // The only difference between the two kinds of form: with the entry set,
                // appearances are to be built from /V and /DA, and the stored ones do not count.
                if (asks) acro.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
                q.getRoot().replaceKey("/AcroForm", acro);
                const QByteArray name = QFile::encodeName(src);
                QPDFWriter w(q, name.constData());
                w.write();
            }
            PdfEngine e;
            ASSERT_TRUE(e.CreateNewPDF(out));
            ASSERT_GE(e.OpenImportFile(src), 0);
            ASSERT_TRUE(pdftest::place_first_page(e, 600, 800));
            ASSERT_TRUE(e.CloseFile());
            auto placed = pdftest::open(out);
            QPDFObjectHandle xobjects = QPDFObjectHandle(placed->getAllPages().at(0)).getKey("/Resources").getKey("/XObject");
            // The page's only XObject is the placed template, so the widgets must be drawn inside
            // it and not beside it.
            ASSERT_EQ(xobjects.getKeys().size(), 1u);
            QPDFObjectHandle tpl = xobjects.getKey(*xobjects.getKeys().begin());
            const std::shared_ptr<Buffer> data = tpl.getStreamData();
            const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            QPDFObjectHandle drawn_with = tpl.getDict().getKey("/Resources").getKey("/XObject");
            // The forms the content draws, in order; "-0" (which the layer
            // writes where qpdf writes 0) read as 0.
            std::vector<std::string> order;
            // Each name is the text from the start of the line up to " Do", so a line "/KvAnnot0
            // Do" gives "/KvAnnot0". Without an earlier line break rfind returns npos, and adding
            // 1 wraps to 0, the start of the content.
            for (size_t at = content.find(" Do\n"); at != std::string::npos; at = content.find(" Do\n", at + 1)) {
                const size_t from = content.rfind('\n', at) + 1;
                order.push_back(content.substr(from, at - from));
            }
            // Only a whole number "-0" loses its sign: "1 -0 5" becomes "1 0 5", while "-0.5" does
            // not match because a point follows the zero.
            std::string drawn = content;
            for (size_t at = drawn.find("-0 "); at != std::string::npos; at = drawn.find("-0 ", at + 1))
                if (at > 0 && (drawn[at - 1] == ' ' || drawn[at - 1] == '\n')) drawn.erase(at, 1);

            // What qpdf draws for each widget with the appearance the
            // content draws it with: a stored one named once; a built one
            // for each size and /MK (one of a width that rounds to
            // nothing is not drawn).
            std::string expected;
            std::map<std::string, std::string> names;
            size_t k = 0;
            for (const Widget& w : widgets) {
                // The same rule decides what the content should draw; k moves on only for drawn
                // widgets, so it stays in step with order.
                if (!(w.flags & an_print) || (w.flags & (an_hidden | an_invisible))) continue;
                QPDFObjectHandle rect = QPDFObjectHandle::parse(w.rect);
                // qpdf sorts the corners, so [250 22 210 10] becomes 210 10 250 22 and counts as
                // 40 by 12 like its neighbours.
                const QPDFObjectHandle::Rectangle r = rect.getArrayAsRectangle();
                if (asks && r.urx - r.llx < 0.001) continue;
                // Built appearances are shared by size and /MK: five drawn widgets of 40 by 12
                // make one kind, and the 80 by 24 one, the turned one and the one with fractions a
                // kind each. Stored ones fall into just two kinds.
                const std::string kind =
                    asks ? std::to_string(r.urx - r.llx) + " " + std::to_string(r.ury - r.lly) + w.extra
                         : std::string(std::strstr(w.extra, "other") ? "other" : "shared");
                ASSERT_LT(k, order.size());
                const std::string name = order[k++];
                // The size is read before the insertion, so stored kinds must be named /KvAnnot0,
                // then /KvAnnot1. For built ones the first name seen is taken as it is, and later
                // widgets of that kind must repeat it.
                auto [named, added] = names.try_emplace(kind, asks ? name : "/KvAnnot" + std::to_string(names.size()));
                EXPECT_EQ(name, named->second) << w.rect;
                QPDFObjectHandle ap = drawn_with.getKey(name);
                ASSERT_TRUE(ap.isStream()) << name;
                // A bare annotation with the widget's flags, rectangle and drawn appearance is
                // enough for qpdf to work out the placement, independently of the engine.
                QPDFObjectHandle a = QPDFObjectHandle::parse("<< /Type /Annot /F " + std::to_string(w.flags) + " >>");
                a.replaceKey("/Rect", rect);
                QPDFObjectHandle apd = QPDFObjectHandle::newDictionary();
                apd.replaceKey("/N", ap);
                a.replaceKey("/AP", apd);
                expected += QPDFAnnotationObjectHelper(a).getPageContentForAppearance(name, rotate, an_print);
            }
            EXPECT_EQ(k, order.size());
            // The loop shows that one kind keeps one name; this shows that two kinds never share
            // one. The resources may hold no unused appearance either.
            std::set<std::string> distinct;
            for (auto& [kind, name] : names) distinct.insert(name);
            EXPECT_EQ(distinct.size(), names.size());
            EXPECT_EQ(drawn_with.getKeys().size(), names.size());
            // Nine printed widgets when stored; when built, the one 0.000001 wide drops out and
            // eight remain. Fixed numbers catch a mistake that the loop above would share with the
            // engine.
            EXPECT_EQ(order.size(), asks ? 8u : 9u);
            // Has to come first: with shorter content the subtraction below would wrap around and
            // substr would throw.
            ASSERT_GE(drawn.size(), expected.size());
            // Compares the end of the content, since the widgets are drawn over the page's own
            // marks; anything written after the last widget would fail too.
            EXPECT_EQ(drawn.substr(drawn.size() - expected.size()), expected);
        }
    }
}

TEST(Annotations, FailedWriteKeepsTheOldFile) {
    testsupport::TempHome home;
    const QString target = home.file("dir.pdf");
    QDir().mkpath(target);  // a folder where the file should go: refused at once
    PdfEngine e;
    EXPECT_FALSE(e.CreateNewPDF(target));
    // The calls go on after the refusal, as a caller that ignored it would, and CloseFile must
    // still report failure.
    e.Append();
    EXPECT_FALSE(e.CloseFile());
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Looks for a leftover working file beside the target, named with a leading dot; such names
    // are listed only with QDir::Hidden.
    EXPECT_EQ(QDir(home.path()).entryList({".dir.pdf*"}, QDir::Files | QDir::Hidden).size(), 0);
}

}  // namespace
