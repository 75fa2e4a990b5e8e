// Formatted text laid out, written glyph by glyph at the layout's positions,
// and read back through Poppler's text boxes.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdf/font_engine.h"
#include "platform/pdf/ftext_layout.h"
#include "support/test_support.h"

namespace {

// Carries a layout through a real PDF and checks that a reader finds the words where the alignment
// promises them. write_runs turns the runs into a one-page file with embedded fonts, and words_of
// loads it and returns Poppler's word boxes. The test does this for the four alignments, regroups
// the words into lines and compares their outer edges with the box given to the layout. Since each
// glyph is placed explicitly, the result depends on the layout's positions and not on how a viewer
// advances text.
constexpr double kPageW = 400, kPageH = 300;

// Writes the runs as the engine does: every glyph at its advance plus the
// character spacing, and the word spacing after each space.
bool write_runs(const QString& path, pdf::FontEngine& fonts, const pdf::FTextLayout& layout) {
    QPDF pdf;
    pdf.emptyPDF();
    pdf::FontEmbedder emb(fonts);
    QPDFObjectHandle font_dict = QPDFObjectHandle::newDictionary();
    // Maps each face to its resource name, so runs that share a face share one font entry.
    std::map<int64_t, std::string> names;
    std::string content;
    char buf[128];
    for (const auto& r : layout.runs) {
        if (!names.count(r.face)) {
            // The right side is evaluated before names[r.face] inserts its entry, so the first
            // face becomes /F1, the second /F2.
            names[r.face] = "/F" + std::to_string(names.size() + 1);
            font_dict.replaceKey(names[r.face], emb.font_ref(pdf, r.face));
        }
        // The embedder is told of the glyphs of every run before finish() is called below.
        emb.use(r.face, r.glyphs);
        snprintf(buf, sizeof buf, "BT %s %.4f Tf\n", names[r.face].c_str(), r.size);
        content += buf;
        std::vector<pdf::ActualTextSpan> spans;
        pdf::actual_text_spans(r.glyphs, spans);
        double pen = r.x;
        for (size_t i = 0; i < r.glyphs.glyphs.size(); ++i) {
            const auto& g = r.glyphs.glyphs[i];
            // A span covers the glyphs from first up to but not including end. With first 2 and
            // end 4 it opens before glyph 2 and closes after glyph 3, so the marked content stays
            // balanced.
            for (const auto& sp : spans)
                if (sp.first == i) pdf::append_span_begin(content, sp.text);
            // Tm sets an absolute position for each glyph, so errors do not add up. The offsets,
            // in thousandths of the size, move the drawn glyph but not the pen. The glyph is
            // written as a two-byte code in four hex digits.
            snprintf(buf, sizeof buf, "1 0 0 1 %.4f %.4f Tm <%04X> Tj\n", pen + g.x_offset * r.size / 1000,
                     r.y + g.y_offset * r.size / 1000, g.cid);
            content += buf;
            // At 12 pt an advance of 600 moves the pen by 7.2, plus the character spacing and,
            // after a space, the word spacing. Leaving one out would break the width check after
            // the loop.
            pen += g.advance * r.size / 1000 + r.char_spacing + (r.is_space[i] ? r.word_spacing : 0);
            for (const auto& sp : spans)
                if (sp.end == i + 1) content += "EMC\n";
        }
        EXPECT_NEAR(pen, r.x + r.width, 1e-6) << "a run's width is what its glyphs take";
        content += "ET\n";
    }
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 400 300] >>");
    QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
    res.replaceKey("/Font", font_dict);
    page.replaceKey("/Resources", res);
    page.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content)));
    // The false argument appends the page at the end instead of putting it first.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    // Has to follow the last use() and precede the writing, as the page already refers to the
    // fonts through font_ref.
    if (!emb.finish(pdf)) return false;
    const QByteArray name = path.toLocal8Bit();  // the writer keeps the pointer
    QPDFWriter w(pdf, name.constData());
    w.write();
    return true;
}

// Positions are in points from the top left of the page, unlike the layout's upward y. The last
// field holds the bottom edge of the word's box, which serves to tell lines apart while the text
// has one font and size.
struct Word {
    QString text;
    double left, right, baseline_from_top;
};

std::vector<Word> words_of(const QString& path) {
    std::vector<Word> out;
    auto doc = Poppler::Document::load(path);
    // A file that cannot be loaded gives an empty list, which the word count in the test then
    // reports as a failure.
    if (!doc) return out;
    auto page = doc->page(0);
    for (const auto& box : page->textList()) {
        const QRectF r = box->boundingBox();
        out.push_back({box->text(), r.left(), r.right(), r.bottom()});
    }
    return out;
}

}  // namespace

TEST(FTextRendering, AlignedLinesLandWherePopplerSeesThem) {
    QTemporaryDir dir;
    pdf::FontEngine fonts;
    pdf::FTextStart start;
    start.family = "DejaVu Sans";
    start.style = 1280;
    start.size = 12;
    const QString text = "Print shops run variable data jobs over templates every day of the week";
    // The box runs from 50 to 350, so centred lines must balance about 200.
    const double x = 50, width = 300;
    for (int align : {0, 1, 2, 3}) {
        const pdf::FTextLayout layout = pdf::layout_ftext(fonts, x, 280, width, -1, align, text, start);
        const QString file = dir.filePath(QString("align%1.pdf").arg(align));
        ASSERT_TRUE(write_runs(file, fonts, layout));
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
        const auto words = words_of(file);
        // One word more than there are spaces: this shows that Poppler neither joined words nor
        // split them, even where justification widens the gaps.
        ASSERT_EQ(words.size(), size_t(text.count(' ') + 1)) << align;

        // Group the words into lines by baseline.
        std::map<int, std::vector<Word>> lines;
        // Rounding to whole points absorbs small differences within a line. The map is ordered, so
        // iteration runs from the top line down and the last key is the last line of the
        // paragraph.
        for (const Word& w : words) lines[int(std::lround(w.baseline_from_top))].push_back(w);
        ASSERT_GE(lines.size(), 2u) << "the text wraps";
        size_t n = 0;
        for (auto& [y, ws] : lines) {
            ++n;
            // The outer words define the edges of the line, so the test sorts by left edge and
            // does not depend on the order in which Poppler lists them.
            std::sort(ws.begin(), ws.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
            const double left = ws.front().left, right = ws.back().right;
            // Holds for every alignment. The tolerance of 0.05 pt leaves room for the coordinates
            // being written with four decimals and read back.
            EXPECT_LE(right, x + width + 0.05) << align;
            EXPECT_GE(left, x - 0.05) << align;
            const bool last = n == lines.size();
            switch (align) {
            case 0: EXPECT_NEAR(left, x, 0.05); break;
            case 1: EXPECT_NEAR((left + right) / 2, x + width / 2, 0.05); break;
            case 2: EXPECT_NEAR(right, x + width, 0.05); break;
            case 3:
                EXPECT_NEAR(left, x, 0.05);
                // The last line of the paragraph is not stretched, so only its left edge is
                // checked.
                if (!last) EXPECT_NEAR(right, x + width, 0.05) << "justified";
                break;
            }
        }
    }
}
