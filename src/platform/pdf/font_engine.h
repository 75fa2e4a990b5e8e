#pragma once

// Fonts for the PDF layer: the system font list, matching a family and style
// flags to a face, metrics, shaping, and embedding the used glyphs of each
// face once per document as a subset (Type0 / Identity-H, CID = glyph id).
//
// One FontEngine per PdfEngine (engines share nothing mutable: each has its
// own FreeType library, HarfBuzz faces and caches). A face id is stable for
// the life of the FontEngine, across documents. Shaping results of short
// texts and glyph widths are cached per face, and the last selection is
// remembered, so repeated short texts cost little.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/pdf_records.h"

namespace pdf {

class WorkPool;

// One shaped glyph. Distances are in text space units of 1/1000 em, so at
// size s points a value v is v * s / 1000 points. The writer places each
// glyph at exactly its shaped advance: where `advance` differs from `width`
// (the /W entry) it adds a TJ adjustment of (width - advance), and a glyph
// with a y offset gets a text move of its own. Equal unit values give bit-equal
// numbers (both are rounded to 1/1000 of a unit), so unkerned glyphs need
// no adjustment.
struct ShapedGlyph {
    uint32_t gid = 0;
    // The two-byte code the content shows for the glyph (Identity-H): the
    // glyph id, except in CID-keyed CFF fonts, whose glyphs keep their CIDs.
    uint32_t cid = 0;
    double advance = 0;    // shaped x advance
    double width = 0;      // the glyph's /W width (hmtx advance)
    double x_offset = 0;   // shaped offsets
    double y_offset = 0;
    // The text of the cluster the glyph came from, in ShapedText::source
    // (size 0 for the later glyphs of one cluster). The glyphs of one
    // cluster follow one another; the first of them carries its text.
    uint32_t cluster = 0;
    uint32_t cluster_size = 0;
    // The glyph alone makes its cluster, and the cluster's text is the one
    // character the face maps to the glyph (its own): the font's ToUnicode
    // map gives it back. The text of any other cluster is written beside its
    // glyphs (an /ActualText span), as is a glyph used with different texts,
    // except that of a cluster drawn with .notdef, which shows none of it
    // and gets no text. Shaping decides it from the face and the text alone,
    // so a use never depends on the uses before it.
    bool own_text = false;
};

// A shaped line: its glyphs in drawing order (left to right), each
// glyph's cluster pointing into the text as written.
struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    double advance = 0;    // sum of the advances, 1/1000 em
    QString source;        // the text shaped (control characters dropped)
    bool all_own = true;   // every glyph has own_text: the run needs no span

    QStringView text_of(const ShapedGlyph& g) const {
        return QStringView(source).mid(qsizetype(g.cluster), qsizetype(g.cluster_size));
    }
    // Appends another run's glyphs (their clusters moved along).
    void append(const ShapedText& other) {
        const uint32_t shift = uint32_t(source.size());
        source += other.source;
        for (ShapedGlyph g : other.glyphs) {
            g.cluster += shift;
            glyphs.push_back(g);
        }
        advance += other.advance;
        all_own = all_own && other.all_own;
    }
};

// Glyphs [first, end) of a run whose text its font's ToUnicode map cannot
// give: they are written inside a marked-content span whose /ActualText is
// `text` (a part of the run's source). Clusters that follow one another in
// the text share one span. A span whose last glyph ends away from the pen (a
// mark placed back by its offset, or one whose /W width is not its advance)
// takes in the clusters after it until it ends at the pen, so that readers
// see no break in the word; a space, or a cluster drawn with .notdef, ends it
// where it is. A cluster drawn with .notdef is in no span.
struct ActualTextSpan {
    size_t first = 0, end = 0;
    QStringView text;
};
// The spans a run needs, in glyph order (none when run.all_own).
void actual_text_spans(const ShapedText& run, std::vector<ActualTextSpan>& out);
// Appends the operator that opens a span, "/Span<</ActualText<FEFF...>>>BDC"
// and a line end (the text as UTF-16BE with its byte order mark); "EMC"
// closes it.
void append_span_begin(std::string& out, QStringView text);

// Whether a paragraph runs right to left: its first strong character (by
// the bidirectional algorithm) is a right-to-left one.
bool right_to_left(QStringView paragraph);

// ---- Lines laid out as readers read them --------------------------------
//
// Every line of text is laid out one way (FontEngine::lay_out, and shape()
// for a line of one face): the Unicode bidirectional algorithm over its
// paragraph, the line then cut into runs of one level, one script and one
// piece (a part set in a face and size of its own: the segments of inline
// codes, the characters of one face of a form field, the style runs of a
// formatted paragraph), each run shaped with the line around it as its
// context, the runs from left to right. A paragraph broken into lines
// (Paragraph) keeps the levels of the whole paragraph on every line.

// A part of a line set in a face and size of its own: the characters from
// the end of the piece before it up to `end` (in the text given).
struct LinePiece {
    int64_t face = -1;
    double size = 0;   // points
    qsizetype end = 0;
};

// A run of a laid line: glyphs of one piece, one direction and one script,
// in drawing order; the clusters point into the line's text (the glyphs'
// source is the whole line).
struct LaidRun {
    size_t piece = 0;
    int64_t face = -1;
    double size = 0;     // the piece's, points
    bool rtl = false;
    ShapedText glyphs;
    double x = 0;        // points from the line's left end, at the pieces' sizes
    double width = 0;    // points
};

// The glyphs of a laid line that draw characters together (a letter and
// its marks, a syllable, a ligature), as readers see them: glyphs [first,
// end) of a run, advance the sum of their advances (1/1000 em).
struct LaidCluster {
    size_t run = 0;
    size_t first = 0, end = 0;
    double advance = 0;
};

struct LaidLine {
    QString text;          // the line as laid out (control characters dropped)
    bool rtl = false;      // the direction of its paragraph
    std::vector<LaidRun> runs;  // from left to right
    double width = 0;      // points, at the pieces' sizes
    // The clusters from left to right.
    std::vector<LaidCluster> clusters() const;
    // The glyphs of a cluster as a run of their own (its text the
    // cluster's).
    ShapedText cluster_glyphs(const LaidCluster& c) const;
};

// A line drawn in a font of one glyph a character (a form's own font) is
// ordered as the line laid out above: its clusters of characters (a letter
// with its marks) from left to right as the bidirectional algorithm puts
// them in the direction given, each cluster's characters as written. A
// cluster of a right-to-left run is drawn with the mirrored forms of its
// characters that have one (brackets).
struct VisualCluster {
    qsizetype start = 0, size = 0;  // its characters in the line
    bool rtl = false;
};
std::vector<VisualCluster> visual_clusters(const QString& line, Direction direction);

// Whether a character stands alone in its cluster of characters wherever it
// stands: one before 0x300 (a line's text is cut at its line breaks
// first), or one that neither joins the next nor is joined by the one
// before (no mark, joiner, Hangul jamo, regional indicator, prepended sign
// or control). Text of such characters is a cluster a character.
bool alone_in_cluster(char32_t c);

// Whether a character is of a script written without spaces between its
// words (its lines break where the line breaking rules allow).
bool unspaced_character(char32_t c);

// A paragraph whose lines are laid out one by one: the levels of the whole
// paragraph hold on each line (and its trailing spaces take the
// paragraph's), and its lines break where it allows.
class Paragraph {
public:
    // The text's control characters (line breaks among them) stand as they
    // are: the caller cuts the paragraph at its breaks first.
    Paragraph(QString text, Direction direction);
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    const QString& text() const { return text_; }
    bool rtl() const { return rtl_; }
    // Whether a line may begin at i (0 < i < size): after a space, or,
    // inside text of a script written without spaces between its words
    // (Chinese, Japanese, Thai, Lao, Khmer, Myanmar), where the Unicode
    // line breaking rules allow. Never inside a cluster of characters.
    bool may_break(qsizetype i) const;
    // Whether i begins a cluster of characters (a grapheme): a line cut
    // that must fall inside a word falls there.
    bool cluster_start(qsizetype i) const;

private:
    friend class FontEngine;
    QString text_;
    bool rtl_ = false;
    void* bidi_ = nullptr;             // the paragraph's UBiDi
    std::vector<unsigned char> breaks_;  // bit 0 may_break, bit 1 cluster_start
};

// What Paragraph finds at each place of a text (size() + 1 of them), without
// its bidirectional layout: bit 0 may_break, bit 1 cluster_start.
std::vector<unsigned char> break_flags(const QString& text);

// Per-face metrics in 1/1000 em (positive distances above/below baseline).
struct FaceMetrics {
    double ascent = 0;               // FreeType ascender
    double descent = 0;              // -FreeType descender (positive)
    double underline_position = 0;   // post table, negative below the baseline
    double underline_thickness = 0;
    double strikeout_position = 0;   // OS/2, above the baseline
    double strikeout_thickness = 0;
};

class FontEngine {
public:
    FontEngine();
    // Also finds the faces in these folders (private fonts of a job, tests).
    explicit FontEngine(const QStringList& extra_font_dirs);
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // Embeddable faces, sorted by family (case-insensitive), weight, width,
    // slant. Cached after the first call.
    QList<PdfSysFont> system_fonts();
    // True when system_fonts() lists a face of this family (letter case
    // ignored); reads only that family's faces.
    bool family_listed(const QString& family);

    // The face for a family and style flags (weight, width, italic bits),
    // matched through fontconfig; a family not installed gets fontconfig's
    // substitute (logged). -1 only when no font at all can be had.
    int64_t select(const QString& family, int64_t style);

    // A face that holds the character, for text of a family and style: the
    // face select() gives when it holds it, else the first of fontconfig's
    // faces for the family (best match first) whose character set has it
    // and that can be embedded and opened. -1 when no face holds it. With
    // `own_lacks` the caller has found that select()'s face lacks it.
    int64_t face_for_character(const QString& family, int64_t style, char32_t c, bool own_lacks = false);
    // Whether any of fontconfig's faces for the family and style lists the
    // character: where none does, face_for_character() gives -1 at once.
    bool any_face_holds(const QString& family, int64_t style, char32_t c);
    // The characters below U+10000 any of them lists, a bit a character
    // (bit c % 32 of word c / 32); null where fontconfig has no faces.
    std::shared_ptr<const std::vector<uint32_t>> listed_below_10000(const QString& family, int64_t style);
    // Whether the face has a glyph of its own for the character.
    bool has_character(int64_t face, char32_t c);

    // The face of one font file (a listed record's FilePath and FaceIndex);
    // -1 when it cannot be opened or is not embeddable.
    int64_t open_face(const QString& file, int face_index);

    FaceMetrics metrics(int64_t face) const;
    // The face's PostScript name and font file ("" for an unknown face).
    QString postscript_name(int64_t face) const;
    QString file_path(int64_t face) const;
    // The face's index in its file (-1 for an unknown face).
    int face_index(int64_t face) const;

    // Shapes t as WriteText draws it: control characters dropped, kern, liga,
    // clig and calt off, required script features on, no dotted circles. A
    // line of one script with no right-to-left character, Arabic number or
    // directional control is shaped whole, left to right, in the script of
    // its first letters; any other is the line lay_out() lays out in one
    // piece (the direction of its first strong character its own), its runs
    // one after another in visual order.
    // Never null. The result is shared: a text measured and then drawn (or
    // repeated on every card) is shaped once; the cache of each face holds
    // two generations of a bounded size, the older dropped when the newer
    // fills, so the texts in use stay while a long run's passing ones go.
    std::shared_ptr<const ShapedText> shape(int64_t face, const QString& t);

    // Lays out a line of text set in pieces (see above; every character
    // in one piece, the pieces in order, the last ending at the text's
    // end), with the given direction. Never fails: a face that cannot be
    // had draws nothing.
    LaidLine lay_out(const QString& text, const std::vector<LinePiece>& pieces, Direction direction);
    // Characters [from, to) of a paragraph as one of its lines, the pieces'
    // ends counted in the paragraph's text.
    LaidLine lay_out(const Paragraph& paragraph, qsizetype from, qsizetype to, const std::vector<LinePiece>& pieces);
    // How many characters every engine of the process has laid out as
    // lines (the text each lay_out is given).
    static int64_t laid_out_characters();

    // The characters of a shaped run that it draws with .notdef (glyph 0),
    // appended in text order: of every cluster holding such a glyph, each
    // character the face has no glyph for that draws something of its own
    // (not a control or a joiner; the cluster's first such character when
    // the face has them all). Nothing for a run whose glyphs all have their
    // own text, as a run of plain characters has.
    void missing_characters(int64_t face, const ShapedText& run, std::vector<char32_t>& out);

    // TestGlyphs: 0-based code point index of the first character the text,
    // shaped line by line as it is drawn, draws with .notdef (of a cluster
    // drawn with .notdef, its first character the face lacks, else its
    // first): a letter and its marks the face composes, conjoining jamo it
    // composes, and characters that draw nothing (controls, joiners) are not
    // missing. -1 when nothing is; -2 for an unknown face.
    int64_t test_glyphs(int64_t face, const QString& t);

    // The style flag bits a select() call decoded (for tests and decorations).
    static bool is_underline(int64_t style) { return style & 4; }
    static bool is_strikeout(int64_t style) { return style & 8; }
    static bool is_double_underline(int64_t style) { return style & 32; }

private:
    int64_t select_uncached(const QString& family, int64_t style);
    // Lays out the line s, whose bidirectional layout is `bidi` (a UBiDi).
    void lay_out_pieces(void* bidi, const QString& s, const std::vector<LinePiece>& pieces, LaidLine& out);
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class FontEmbedder;
};

// The fonts used by one output document. The engine calls use() for every
// glyph run it writes, takes font_ref() for the page's /Font resource, and
// calls finish() once before the document is written.
class FontEmbedder {
public:
    explicit FontEmbedder(FontEngine& engine);
    ~FontEmbedder();

    // Records the glyphs for the subset, and for ToUnicode those used with
    // their own text (ShapedGlyph::own_text): only they are mapped, each to
    // that text. What it records does not depend on the order of the uses.
    void use(int64_t face, const ShapedText& run);
    // The same for glyph uses as glyph_use() codes them.
    void use(int64_t face, const std::vector<uint32_t>& uses);
    // A glyph's use in one code: its id and whether it was used with its
    // own text.
    static uint32_t glyph_use(const ShapedGlyph& g) { return g.gid << 1 | (g.own_text ? 1u : 0u); }
    // True when a glyph of the face was used.
    bool uses(int64_t face) const;
    // Records in `other` every glyph of the face used here, as used here.
    void copy_face(FontEmbedder& other, int64_t face) const;
    // The indirect Type0 font object of the face in this document, made on
    // first request (empty until finish() fills it).
    QPDFObjectHandle font_ref(QPDF& pdf, int64_t face);
    // Subsets every used face (keeping glyph ids) and fills the font objects:
    // descendant CIDFont, descriptor, FontFile2/FontFile3, /W, ToUnicode.
    // The faces' subsets are made side by side on the pool when one is
    // given. Returns false (and logs) if a face could not be embedded.
    bool finish(QPDF& pdf, WorkPool* pool = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace pdf
