// Embedding: small PDFs built with qpdf around the embedder's font objects,
// checked with qpdf, rendered and read back with Poppler.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <hb.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdf/font_engine.h"
#include "sfnt_fixture.h"
#include "support/test_support.h"

using pdf::FontEmbedder;
using pdf::FontEngine;

namespace {

// One line of text for build_pdf. x and y give the start of the baseline in points from the lower
// left corner of the page, and size is in points too.
struct Line {
    int64_t face;
    QString text;
    double size, x, y;
};

// Writes every glyph at its shaped position (a Tm of its own), as the
// engine's text writer does at the shaped advances, with the spans that
// carry the text of the clusters ToUnicode cannot give.
QString build_pdf(const QString& path, FontEngine& fonts, const std::vector<Line>& lines, double w = 400, double h = 200) {
    QPDF pdf;
    pdf.emptyPDF();
    FontEmbedder emb(fonts);
    QPDFObjectHandle font_dict = QPDFObjectHandle::newDictionary();
    std::string content;
    std::map<int64_t, std::string> names;
    char buf[128];
    for (const Line& l : lines) {
        // A face used by several lines keeps one resource name and one font object. The right side
        // of the assignment is evaluated before the key is inserted (C++17), so the first face
        // becomes /F1 and the second /F2.
        if (!names.count(l.face)) {
            names[l.face] = "/F" + std::to_string(names.size() + 1);
            // The reference goes into the dictionary before the glyphs of the face are known. The
            // object behind it is filled by finish(), which therefore has to follow the last use()
            // and come before the file is written.
            font_dict.replaceKey(names[l.face], emb.font_ref(pdf, l.face));
        }
        const pdf::ShapedText run = (*fonts.shape(l.face, l.text));
        // The run registered here is the same one that is written below, so the subset, the widths
        // and ToUnicode cover what the page shows.
        emb.use(l.face, run);
        content += "BT " + names[l.face] + " " + std::to_string(l.size) + " Tf\n";
        std::vector<pdf::ActualTextSpan> spans;
        pdf::actual_text_spans(run, spans);
        // The pen moves in points, while glyph metrics are in thousandths of the font size: an
        // advance of 600 at size 20 moves it by 12.
        double pen = l.x;
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            const auto& g = run.glyphs[i];
            // A span covers the glyphs from first up to but not including end. With first 2 and
            // end 4 it opens before glyph 2 and its EMC follows glyph 3, so the marked content
            // stays balanced inside the text object.
            for (const auto& sp : spans)
                if (sp.first == i) pdf::append_span_begin(content, sp.text);
            // Tm sets an absolute position, so the rounding to four decimals does not add up along
            // the line. The code is the cid, not the glyph id, because the two can differ in
            // CID-keyed CFF fonts, and it takes four hex digits because Identity-H reads two bytes
            // per code.
            snprintf(buf, sizeof buf, "1 0 0 1 %.4f %.4f Tm <%04X> Tj\n", pen + g.x_offset * l.size / 1000,
                     l.y + g.y_offset * l.size / 1000, g.cid);
            content += buf;
            pen += g.advance * l.size / 1000;
            for (const auto& sp : spans)
                if (sp.end == i + 1) content += "EMC\n";
        }
        content += "ET\n";
    }
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(w) + " " +
                                                    std::to_string(h) + "] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", font_dict);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content)));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    if (!emb.finish(pdf)) return "finish failed";
    const QByteArray name = path.toLocal8Bit();  // the writer keeps the pointer
    QPDFWriter writer(pdf, name.constData());
    // Both settings must be made before write(). Object streams put the font dictionaries into
    // compressed objects, so the checks also cover reading them from there, and the deterministic
    // ID depends on the content instead of the time.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setDeterministicID(true);
    writer.write();
    return {};
}

// The parts of one composite font as read back from a file. The handles refer to objects of the
// QPDF they came from, so use them while that document is alive.
struct EmbeddedFont {
    QPDFObjectHandle type0, cid, descriptor, program;
};

// Collects the fonts from the resources of each page, in the sorted order of their names. A font
// named on two pages would be listed twice; the files built here have one page.
std::vector<EmbeddedFont> fonts_of(QPDF& pdf) {
    std::vector<EmbeddedFont> out;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle fonts = page.getObjectHandle().getKey("/Resources").getKey("/Font");
        for (const auto& key : fonts.getKeys()) {
            EmbeddedFont f;
            f.type0 = fonts.getKey(key);
            f.cid = f.type0.getKey("/DescendantFonts").getArrayItem(0);
            f.descriptor = f.cid.getKey("/FontDescriptor");
            // TrueType programs are stored under FontFile2 and CFF ones under FontFile3, so the
            // tests can read the program without knowing the kind of outlines.
            f.program = f.descriptor.hasKey("/FontFile2") ? f.descriptor.getKey("/FontFile2") : f.descriptor.getKey("/FontFile3");
            out.push_back(f);
        }
    }
    return out;
}

// Dark pixels inside [x0, x1) x [y0, y1) of a 72 dpi rendering (y down).
int dark_pixels(const QImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    // The box is cut to the image, so a range that reaches past the edge counts just the part on
    // the page and pixel() is not asked for a point outside.
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

// Text extraction may place spaces and line breaks differently from the source, so comparisons
// without whitespace test the characters and their order.
QString squeeze(QString s) { return s.remove(QRegularExpression("\\s")); }

}  // namespace

TEST(FontEmbedding, TrueTypeSubsetRendersAndExtracts) {
    QTemporaryDir dir;
    FontEngine fonts;
    const int64_t face = fonts.select("DejaVu Sans", 1280);
    const QString file = dir.filePath("unicode.pdf");
    const QString text = QString::fromUtf8("Ünïcødé");
    ASSERT_EQ(build_pdf(file, fonts, {{face, text, 36, 20, 100}}), "");

    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_EQ(squeeze(testsupport::page_text(file, 1)), text);

    const QImage img = testsupport::render_page(file, 1);
    ASSERT_FALSE(img.isNull());
    // Baseline at y = 100 pt (image row 100); the glyphs stand above it.
    EXPECT_GT(dark_pixels(img, 20, 60, 200, 101), 200);
    // The word has no descenders, so at size 36 its ink has to lie between rows 50 and 109. Ink in
    // either outer band means a wrong position or scale.
    EXPECT_EQ(dark_pixels(img, 0, 110, 400, 200), 0);
    EXPECT_EQ(dark_pixels(img, 0, 0, 400, 50), 0);

    QPDF pdf;
    pdf.processFile(file.toLocal8Bit().constData());
    auto embedded = fonts_of(pdf);
    ASSERT_EQ(embedded.size(), 1u);
    EmbeddedFont f = embedded[0];
    // These entries together make the two-byte code in the content, the CID and the glyph id in
    // the program the same number: code <0024> shows glyph 36. If one of them changed, the codes
    // build_pdf writes would pick other glyphs.
    EXPECT_EQ(f.type0.getKey("/Subtype").getName(), "/Type0");
    EXPECT_EQ(f.type0.getKey("/Encoding").getName(), "/Identity-H");
    EXPECT_EQ(f.cid.getKey("/Subtype").getName(), "/CIDFontType2");
    EXPECT_EQ(f.cid.getKey("/CIDToGIDMap").getName(), "/Identity");
    EXPECT_EQ(f.cid.getKey("/CIDSystemInfo").getKey("/Ordering").getStringValue(), "Identity");
    const std::string base = f.type0.getKey("/BaseFont").getName();
    EXPECT_TRUE(QRegularExpression("^/[A-Z]{6}\\+DejaVuSans$").match(QString::fromStdString(base)).hasMatch()) << base;
    EXPECT_EQ(f.cid.getKey("/BaseFont").getName(), base);
    EXPECT_EQ(f.descriptor.getKey("/FontName").getName(), base);
    EXPECT_LT(f.descriptor.getKey("/Descent").getNumericValue(), 0);
    EXPECT_GT(f.descriptor.getKey("/Ascent").getNumericValue(), 0);
    EXPECT_GT(f.descriptor.getKey("/CapHeight").getNumericValue(), 0);
    EXPECT_GT(f.descriptor.getKey("/StemV").getNumericValue(), 0);
    EXPECT_EQ(f.descriptor.getKey("/FontBBox").getArrayNItems(), 4);
    EXPECT_EQ(f.program.getDict().getKey("/Filter").getName(), "/FlateDecode");
    EXPECT_EQ(f.type0.getKey("/ToUnicode").getDict().getKey("/Filter").getName(), "/FlateDecode");

    // A real subset, with the glyph ids kept.
    const auto program = f.program.getStreamData(qpdf_dl_generalized);
    const qint64 original = QFileInfo(fonts.file_path(face)).size();
    EXPECT_LT(qint64(program->getSize()), original / 10);
    // The stream data is already decoded here, and Length1 gives the size before compression, so
    // the two must be equal. The compressed size is in Length.
    EXPECT_EQ(f.program.getDict().getKey("/Length1").getIntValue(), (long long)program->getSize());
    // HarfBuzz does not copy a read-only blob, so the buffer held by program has to outlive the
    // blob, the face and the font made from it.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(program->getBuffer()), unsigned(program->getSize()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* sub = hb_face_create(blob, 0);
    hb_font_t* subfont = hb_font_create(sub);
    const pdf::ShapedText shaped = (*fonts.shape(face, text));
    // The ids come from shaping with the full font, so finding outlines under them shows that the
    // subset did not renumber its glyphs. The width check needs a text without spaces, since a
    // space has no outline.
    for (const auto& g : shaped.glyphs) {
        hb_glyph_extents_t ext{};
        EXPECT_TRUE(hb_font_get_glyph_extents(subfont, g.gid, &ext)) << g.gid;
        EXPECT_GT(ext.width, 0) << "glyph " << g.gid << " kept its id";
    }
    hb_font_destroy(subfont);
    hb_face_destroy(sub);
    hb_blob_destroy(blob);

    // /W holds each used glyph's advance.
    QPDFObjectHandle w = f.cid.getKey("/W");
    std::map<long long, double> widths;
    // Reads W in its form of a first CID followed by an array of widths: [36 [684 686] 40 [500]]
    // gives 36 the width 684, 37 the width 686 and 40 the width 500. The other form, first CID,
    // last CID and one width, is not handled.
    for (int i = 0; i + 1 < w.getArrayNItems(); i += 2) {
        const long long first = w.getArrayItem(i).getIntValue();
        QPDFObjectHandle run = w.getArrayItem(i + 1);
        for (int k = 0; k < run.getArrayNItems(); ++k) widths[first + k] = run.getArrayItem(k).getNumericValue();
    }
    for (const auto& g : shaped.glyphs) {
        // The count has to be checked first, because widths[g.gid] would insert a zero for a
        // missing glyph and hide the real reason for the failure.
        ASSERT_TRUE(widths.count(g.gid)) << g.gid;
        EXPECT_NEAR(widths[g.gid], g.width, 1e-3);
    }
}

// Tamil tests the text of clusters: the vowel sign in கொ is drawn on both sides of its consonant,
// so the glyphs do not follow the characters one by one. The ActualText spans have to give back
// the typed order.
TEST(FontEmbedding, TamilTextExtractsBack) {
    QTemporaryDir dir;
    FontEngine fonts;
    const int64_t face = fonts.select("Lohit Tamil", 1280);
    ASSERT_GE(face, 0);
    const QString file = dir.filePath("tamil.pdf");
    const QString text = QString::fromUtf8("தமிழ்நாடு கொடி");
    ASSERT_EQ(build_pdf(file, fonts, {{face, text, 30, 20, 100}}), "");
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_EQ(squeeze(testsupport::page_text(file, 1)), squeeze(text));
    const QImage img = testsupport::render_page(file, 1);
    // The box reaches 15 rows below the baseline at row 100, as Tamil letters can extend below it.
    EXPECT_GT(dark_pixels(img, 20, 60, 400, 115), 200);
}

TEST(FontEmbedding, CffOutlinesGoIntoFontFile3) {
    FontEngine fonts;
    int64_t face = -1;
    // Takes the first installed .otf face that opens and for which test_glyphs gives -1 on the
    // sample text. Which font is tested thus depends on the machine, so the checks below avoid its
    // name and exact sizes.
    for (const auto& f : fonts.system_fonts()) {
        if (!f.FilePath.endsWith(".otf", Qt::CaseInsensitive)) continue;
        const int64_t id = fonts.open_face(f.FilePath, f.FaceIndex);
        if (id >= 0 && fonts.test_glyphs(id, "Hello Wörld") == -1) {
            face = id;
            break;
        }
    }
    if (face < 0) GTEST_SKIP() << "no CFF OpenType font installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("cff.pdf");
    ASSERT_EQ(build_pdf(file, fonts, {{face, QString::fromUtf8("Hello Wörld"), 30, 20, 100}}), "");
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_EQ(squeeze(testsupport::page_text(file, 1)), QString::fromUtf8("HelloWörld"));
    EXPECT_GT(dark_pixels(testsupport::render_page(file, 1), 20, 70, 300, 101), 150);

    QPDF pdf;
    pdf.processFile(file.toLocal8Bit().constData());
    auto embedded = fonts_of(pdf);
    ASSERT_EQ(embedded.size(), 1u);
    // CFF outlines need the other kind of CIDFont. CIDToGIDMap is defined just for CIDFontType2,
    // so it must be absent, and the OpenType subtype says that the stream holds a whole OpenType
    // font, not a bare CFF table.
    EXPECT_EQ(embedded[0].cid.getKey("/Subtype").getName(), "/CIDFontType0");
    EXPECT_FALSE(embedded[0].cid.hasKey("/CIDToGIDMap"));
    EXPECT_TRUE(embedded[0].descriptor.hasKey("/FontFile3"));
    EXPECT_EQ(embedded[0].program.getDict().getKey("/Subtype").getName(), "/OpenType");
    EXPECT_LT(qint64(embedded[0].program.getStreamData(qpdf_dl_generalized)->getSize()),
              QFileInfo(fonts.file_path(face)).size() / 3);
}

TEST(FontEmbedding, SeveralFacesOneSubsetEachAndCollectionFaces) {
    QTemporaryDir dir;
    const QString ttc = dir.filePath("pair.ttc");
    ASSERT_TRUE(testsupport::write_file(
        ttc, fixture::write_collection({testsupport::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                        testsupport::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf")})));
    FontEngine fonts;
    const int64_t sans = fonts.select("DejaVu Sans", 1280);
    const int64_t bold = fonts.select("DejaVu Sans", 734003200);
    const int64_t mono = fonts.open_face(ttc, 1);
    ASSERT_GE(mono, 0);
    const QString file = dir.filePath("faces.pdf");
    // Four lines use three faces. The third line finds the name /F1 of the first again, though
    // another face came between, so both share one subset and three fonts are expected in the
    // file.
    ASSERT_EQ(build_pdf(file, fonts,
                        {{sans, "Plain line", 20, 10, 170}, {bold, "Bold line", 20, 10, 120}, {sans, "Plain again", 20, 10, 70},
                         {mono, "Mono 123", 20, 10, 20}}),
              "");
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    const QString extracted = testsupport::page_text(file, 1);
    for (const char* s : {"Plain line", "Bold line", "Plain again", "Mono 123"})
        EXPECT_TRUE(extracted.contains(s)) << s << " in " << extracted.toStdString();

    QPDF pdf;
    pdf.processFile(file.toLocal8Bit().constData());
    auto embedded = fonts_of(pdf);
    ASSERT_EQ(embedded.size(), 3u);
    std::set<std::string> programs;
    // The set is keyed by BaseFont, so two fonts under the same name would bring its size below
    // three.
    for (auto& f : embedded) programs.insert(f.program.getStreamData(qpdf_dl_generalized)->getSize() ? f.type0.getKey("/BaseFont").getName() : "");
    EXPECT_EQ(programs.size(), 3u);
    // The collection's face embeds as a standalone program, not the whole collection.
    for (auto& f : embedded) {
        auto data = f.program.getStreamData(qpdf_dl_generalized);
        // A collection starts with the tag ttcf, while a standalone font starts with its own
        // version tag.
        EXPECT_NE(std::string(reinterpret_cast<const char*>(data->getBuffer()), 4), "ttcf");
    }
}

TEST(FontEmbedding, SubsetTagFollowsTheGlyphSet) {
    QTemporaryDir dir;
    FontEngine fonts;
    const int64_t face = fonts.select("DejaVu Sans", 1280);
    auto tag_of = [&](const QString& text, const QString& name) {
        const QString file = dir.filePath(name);
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a string
        // cannot do.
        EXPECT_EQ(build_pdf(file, fonts, {{face, text, 20, 10, 50}}), "");
        QPDF pdf;
        pdf.processFile(file.toLocal8Bit().constData());
        // Eight characters cover the slash, the six capitals and the plus sign, as in /ABCDEF+, so
        // the font's own name stays out of the comparison.
        return fonts_of(pdf).at(0).type0.getKey("/BaseFont").getName().substr(0, 8);
    };
    // Each call has an embedder of its own. The same letters in another order must give the same
    // tag, and one different letter another tag, so the tag cannot come from a counter or the
    // order of use.
    EXPECT_EQ(tag_of("abc", "1.pdf"), tag_of("cab", "2.pdf"));
    EXPECT_NE(tag_of("abc", "3.pdf"), tag_of("abd", "4.pdf"));
}

TEST(FontEmbedding, FontRequestedButNoGlyphUsedIsStillValid) {
    QTemporaryDir dir;
    FontEngine fonts;
    const int64_t face = fonts.select("DejaVu Sans", 1280);
    const QString file = dir.filePath("empty.pdf");
    // Only control characters: nothing is shaped, the font object still gets filled.
    ASSERT_EQ(build_pdf(file, fonts, {{face, "\r\n", 20, 10, 50}}), "");
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    QPDF pdf;
    pdf.processFile(file.toLocal8Bit().constData());
    auto embedded = fonts_of(pdf);
    ASSERT_EQ(embedded.size(), 1u);
    // The page's resources still name the font although the text object shows no glyph, so its
    // program must exist as a stream.
    EXPECT_TRUE(embedded[0].program.isStream());
    EXPECT_EQ(testsupport::page_count(file), 1);
}

TEST(FontEmbedding, ToUnicodeKeepsTheFirstClusterText) {
    // The same glyph met again in another text keeps its first mapping, and
    // glyphs first met as a cluster head map to that cluster.
    QTemporaryDir dir;
    FontEngine fonts;
    const int64_t face = fonts.select("DejaVu Sans", 1280);
    const QString file = dir.filePath("repeat.pdf");
    ASSERT_EQ(build_pdf(file, fonts, {{face, "Card 17", 20, 10, 150}, {face, "Card 18", 20, 10, 100}, {face, "Card 17", 20, 10, 50}}), "");
    const QString extracted = testsupport::page_text(file, 1);
    // All three lines share one font and one ToUnicode map. If the second line changed the mapping
    // of a shared glyph, or 7 and 8 were confused, these counts would no longer be two and one.
    EXPECT_EQ(extracted.count("Card 17"), 2) << extracted.toStdString();
    EXPECT_EQ(extracted.count("Card 18"), 1) << extracted.toStdString();
}
