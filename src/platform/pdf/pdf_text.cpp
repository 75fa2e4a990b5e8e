// Text on the font contract, formatted text, and pictures.

#include <algorithm>

#include "platform/files/resolved_file.h"
#include "platform/pdf/ftext_layout.h"
#include "platform/pdf/image_loader.h"
#include "platform/pdf/pdf_engine_impl.h"

namespace pdf {

// Turns text and picture requests into PDF content operators on the current page, and answers
// measuring questions from the font engine. SetFont stores the selection in d, and most measuring,
// layout and writing calls read it after font_used(). Text is shaped or laid out first; write_run
// then emits the glyphs, note_missing is told of the run, and decoration draws the lines under or
// through it. Pictures become image objects kept per document, so a repeated insertion reuses the
// first one. Where a method catches an exception it logs it and returns false, -1 or an empty
// value.
QList<PdfSysFont> PdfEngine::GetSysFontInfos() {
    try {
        return d->fonts().system_fonts();
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "GetSysFontInfos:" << e.what();
        return {};
    }
}

// False means either that the family is not listed or that the lookup threw; only the log tells
// the two apart.
bool PdfEngine::HasSysFontFamily(const QString& family) {
    try {
        return d->fonts().family_listed(family);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "HasSysFontFamily:" << e.what();
        return false;
    }
}

// Selects the font for the calls that follow. The fields are written only after the size and the
// face have both been accepted, so a refused call returns -1 and leaves the former selection
// whole.
int64_t PdfEngine::SetFont(const QString& name, int64_t style, double size, bool embed,
                           int64_t codePage) {
    if (!std::isfinite(size)) {
        qCWarning(lcPdf) << "SetFont: refused size";
        return -1;
    }
    const int64_t face = d->fonts().select(name, style);
    if (face < 0) {
        qCWarning(lcPdf) << "SetFont: no font for" << name;
        return -1;
    }
    d->face = face;
    d->start_font_live = false;
    d->font_family = name;
    d->font_style = style;
    d->font_size = size;
    d->font_embed = embed;
    d->font_code_page = codePage;
    return face;
}

// Advances are in 1/1000 em, hence the division: an advance of 2500 at size 12 gives 2500 * 12 /
// 1000 = 30. With no face selected the width is 0.
double PdfEngine::GetTextWidth(const QString& t) {
    d->font_used();
    if (d->face < 0) return 0;
    return d->fonts().shape(d->face, t)->advance * d->font_size / 1000.0;
}

// Scaled like a text width: an ascent of 750 at size 10 gives 7.5.
double PdfEngine::GetAscent() {
    d->font_used();
    if (d->face < 0) return 0;
    return d->fonts().metrics(d->face).ascent * d->font_size / 1000.0;
}

double PdfEngine::GetDescent() {
    d->font_used();
    if (d->face < 0) return 0;
    return d->fonts().metrics(d->face).descent * d->font_size / 1000.0;
}

// Only stores the mode in the page's graphics state; write_run brings it into the content with the
// next text. Modes 0 to 2 fill, stroke or do both, 3 paints nothing, and 4 to 7 repeat these while
// adding the glyphs to the clip.
bool PdfEngine::SetTextDrawMode(int m) {
    if (!d->need_page("SetTextDrawMode")) return false;
    if (m < 0 || m > 7) {
        qCWarning(lcPdf) << "SetTextDrawMode: unknown mode" << m;
        return false;
    }
    d->page->gs.text_mode = m;
    return true;
}

int64_t PdfEngine::TestGlyphs(int64_t font, const QString& t) {
    return d->fonts().test_glyphs(font, t);
}

// Use the returned reference before calling again. On a tagged page it refers to one string per
// thread that the next such call overwrites; otherwise it points into font_names, which a call for
// a higher face may resize. Face 3 gives "/KF3", followed by the tag if there is one.
const std::string& PdfEngine::Impl::font_name(int64_t face) {
    // Remembered per face; an edited page's names carry its tag.
    if (!page->tag.empty()) {
        static thread_local std::string tagged;
        tagged = "/KF" + std::to_string(face) + page->tag;
        return tagged;
    }
    if (face >= static_cast<int64_t>(font_names.size())) font_names.resize(static_cast<size_t>(face) + 1);
    std::string& name = font_names[static_cast<size_t>(face)];
    if (name.empty()) name = "/KF" + std::to_string(face);
    return name;
}

// Writes one shaped run as TJ arrays of hex glyph codes starting at x, y. The text object stays
// open afterwards so that a following run can share it; code that writes anything but text must
// call close_text() first. Both spacings are in the same unit as size. is_space is indexed by
// glyph and may be null or shorter than the run.
bool PdfEngine::Impl::write_run(double x, double y, int64_t f, double size, const ShapedText& run,
                                double char_spacing, double word_spacing,
                                const std::vector<bool>* is_space) {
    if (run.glyphs.empty()) return true;
    use_glyphs(f, run);
    const int mode = page->gs.text_mode;
    // A translation still to be written moves the text instead; any other
    // transform is written.
    double ox = 0, oy = 0;
    // Translations simply add up, so pending moves of (10, 0) and (5, 20) become an offset of (15,
    // 20). They stay pending here, which is why decoration, with its unshifted x and y, has to
    // write them itself. An empty list also takes this branch, with offset 0.
    if (std::all_of(page->gs.pending.begin(), page->gs.pending.end(), is_translation)) {
        for (auto m = page->gs.pending.rbegin(); m != page->gs.pending.rend(); ++m) {
            ox += m->x;
            oy += m->y;
        }
    } else {
        write_pending_cm();
    }
    // A clipping mode adds to the clip, which only the save's Q undoes.
    if (mode >= 4) write_pending_save();
    // Modes 3 and 7 neither fill nor stroke, so no colour is requested for them. Line settings
    // matter only when outlines are stroked.
    const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
    const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    unsigned needs = kExt | kTextMode;
    if (fills) needs |= kFill;
    if (strokes) needs |= kStroke | kLine;
    sync_state(needs);
    std::string& out = page->content;
    page->drawn = true;
    // BT resets the text line matrix, so the remembered line origin has to go back to 0 with it,
    // or later relative moves would start from a stale place.
    if (!page->in_text) {
        out += "BT\n";
        page->in_text = true;
        page->line_x = page->line_y = 0;
    }
    // page->wr holds what the content already has in force, so runs in the same face and size need
    // no second Tf.
    if (page->wr.face != f || page->wr.size != size) {
        put_font_name(f);
        out += ' ';
        append_num(out, size);
        out += " Tf\n";
        page->wr.face = f;
        page->wr.size = size;
    }
    x += ox;
    y += oy;
    // Distances in text space units (1/1000 em). Glyphs that follow one
    // another at their /W widths share one hex string.
    static const char* const hex = "0123456789ABCDEF";
    // Converts spacing to 1/1000 em: at size 10 a char_spacing of 0.5 becomes 0.5 * 100 = 50
    // units. Size 0 would divide by zero, so spacing then counts as 0.
    const double to_units = size != 0 ? 1000.0 / size : 0.0;
    const double cs_units = char_spacing * to_units, ws_units = word_spacing * to_units;
    // pen is where the shaping puts the next glyph before its own offset; pos is where a viewer
    // stands after advancing by the widths in the font. Their difference is what the TJ array has
    // to correct.
    double pen = 0, pos = 0;
    bool tj_open = false, hex_open = false, need_move = true;
    // Closes the hex string before the array that holds it. With nothing open it writes nothing,
    // so it may be called before any operator.
    auto flush = [&] {
        if (hex_open) out += '>';
        if (tj_open) out += "] TJ\n";
        tj_open = hex_open = false;
    };
    // Clusters whose text ToUnicode cannot give carry it in a span around
    // their glyphs; splitting the TJ there moves no glyph.
    std::vector<ActualTextSpan>& spans = span_scratch;
    spans.clear();
    actual_text_spans(run, spans);
    // One index walks the spans alongside the glyphs, which relies on the spans coming in glyph
    // order without overlapping.
    size_t next_span = 0;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const ShapedGlyph& g = run.glyphs[i];
        // Marked content operators cannot stand inside a TJ array, so the open array is closed
        // before the span begins.
        if (next_span < spans.size() && spans[next_span].first == i) {
            flush();
            append_span_begin(out, spans[next_span].text);
        }
        const double target = pen + g.x_offset;
        const bool offset_y = g.y_offset != 0;
        // TJ numbers shift only along the line, so a glyph with a vertical offset needs a move of
        // its own. need_move then stays true, which makes the next glyph move too and return to
        // the baseline. At size 10 a y_offset of 200 raises the glyph by 2.
        if (need_move || offset_y) {
            flush();
            move_text(x + target * size / 1000.0, y + g.y_offset * size / 1000.0);
            pos = target;
            need_move = offset_y;
        }
        if (!tj_open) {
            out += '[';
            tj_open = true;
        }
        // A TJ number is subtracted from the position, hence the minus sign. After a glyph 600
        // wide with an advance of 550, the next target lies 50 behind pos: shift is -50 and 50 is
        // written, pulling the glyph back. Differences up to 5e-5 are taken as rounding noise.
        const double shift = target - pos;
        if (std::fabs(shift) > 5e-5) {
            if (hex_open) out += '>';
            hex_open = false;
            append_num(out, -shift);
        }
        if (!hex_open) {
            out += '<';
            hex_open = true;
        }
        // Each code is two bytes, high digit first: cid 300 is 0x012C and is written as 012C. Bits
        // above the low 16 are not written.
        const uint32_t c = g.cid;
        const char code[4] = {hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
        out.append(code, 4);
        // pos moves by the font's width while pen moves by the shaped advance plus spacing.
        // Kerning and spacing therefore show up as a shift before the next glyph, and spacing
        // after the last glyph writes nothing.
        pos = target + g.width;
        pen += g.advance + cs_units;
        if (is_space && i < is_space->size() && (*is_space)[i]) pen += ws_units;
        // end is one past the span's last glyph. The array must be closed before EMC for the same
        // reason as at the start of the span.
        if (next_span < spans.size() && spans[next_span].end == i + 1) {
            flush();
            out += "EMC\n";
            ++next_span;
        }
    }
    flush();
    return true;
}

// Draws underline, double underline and strikeout as filled rectangles on a run's baseline. Text
// modes above 2, which are invisible or clip, get no lines, nor does a run of width 0.
void PdfEngine::Impl::decoration(double x, double y, double width, int64_t f, double size,
                                 int64_t style) {
    const bool under = FontEngine::is_underline(style), dbl = FontEngine::is_double_underline(style);
    const bool strike = FontEngine::is_strikeout(style);
    const int mode = page->gs.text_mode;
    if ((!under && !dbl && !strike) || mode > 2 || width == 0) return;
    const FaceMetrics m = fonts().metrics(f);
    const double s = size / 1000.0;
    std::string rects;
    // pos and thick are in 1/1000 em, and the rectangle is centred on pos. With pos -100, thick 50
    // and size 12, the bar is 0.6 high, its middle lies 1.2 below y and its lower edge 1.5 below.
    // A thickness under one unit is raised to one.
    auto rect = [&](double pos, double thick) {
        thick = std::max(thick, 1.0) * s;
        rects += fmt_num(x) + " " + fmt_num(y + pos * s - thick / 2) + " " + fmt_num(width) +
                 " " + fmt_num(thick) + " re\n";
    };
    // A face without usable values gets a thickness of 50 and a position of -100; a position of
    // exactly 0 counts as not given.
    const double ut = m.underline_thickness > 0 ? m.underline_thickness : 50;
    const double up = m.underline_position != 0 ? m.underline_position : -100;
    if (under || dbl) rect(up, ut);
    // Two thicknesses between the centres leave a gap of one: with up -100 and ut 50 the bars
    // cover -125 to -75 and -225 to -175.
    if (dbl) rect(up - 2 * ut, ut);
    if (strike) {
        const double st = m.strikeout_thickness > 0 ? m.strikeout_thickness : ut;
        const double sp = m.strikeout_position != 0 ? m.strikeout_position : 250;
        rect(sp, st);
    }
    // Paths may not be built inside a text object, so it is closed first. The pending transform
    // must then be written, because the rectangles do not carry the offset that write_run may have
    // added to its own coordinates.
    close_text();
    write_pending_cm();
    if (mode == 1) {
        // In the stroke colour: that colour as a fill, inside its own q..Q.
        sync_state(kExt);
        // Rectangles are filled even for outlined text, so the stroke colour is copied and emitted
        // as a fill. The surrounding q and Q undo it, which keeps the page's tracked fill colour
        // true.
        ColorSide as_fill = page->gs.stroke;
        put("q\n" + color_ops(as_fill, false) + rects + "f\nQ\n");
    } else {
        sync_state(kFill | kExt);
        put(rects + "f\n");
    }
}

// Writes t in the selected font with its baseline starting at x, y. Text that shapes to no glyphs
// counts as success and leaves the page untouched; a missing page, a non-finite coordinate or no
// selected face gives false.
bool PdfEngine::WriteText(double x, double y, const QString& t) {
    if (!d->need_page("WriteText") || !finite_all({x, y})) return false;
    d->font_used();
    if (d->face < 0) {
        qCWarning(lcPdf) << "WriteText: no font selected";
        return false;
    }
    try {
        const std::shared_ptr<const ShapedText> run = d->fonts().shape(d->face, t);
        if (run->glyphs.empty()) return true;
        d->write_run(x, y, d->face, d->font_size, *run, 0, 0, nullptr);
        d->note_missing(d->face, d->font_family, *run);
        d->decoration(x, y, run->advance * d->font_size / 1000.0, d->face, d->font_size,
                      d->font_style);
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "WriteText:" << e.what();
        return false;
    }
}

// What a TextLine refers to. The families and styles are kept with the layout so that a run can be
// written after the selection has changed. A run's piece number indexes both lists, so they need
// one entry per piece, in piece order.
struct TextLineData {
    LaidLine line;
    std::vector<LaidCluster> clusters;
    std::vector<QString> families;  // by piece: the name its missing characters are reported in
    std::vector<int64_t> styles;    // by piece: its decorations
};

// A failed layout leaves d null. The accessors then report an empty line, and 0 for an index out
// of range, instead of dereferencing it.
bool TextLine::empty() const { return !d || d->line.runs.empty(); }
bool TextLine::right_to_left() const { return d && d->line.rtl; }
double TextLine::width() const { return d ? d->line.width : 0; }
size_t TextLine::runs() const { return d ? d->line.runs.size() : 0; }
// Piece 0 is also a real piece, so check the index against runs() before relying on the answer.
size_t TextLine::piece(size_t run) const { return run < runs() ? d->line.runs[run].piece : 0; }
double TextLine::run_x(size_t run) const { return run < runs() ? d->line.runs[run].x : 0; }
size_t TextLine::clusters() const { return d ? d->clusters.size() : 0; }
// In 1/1000 em, not yet scaled by a size; GetClusterWidth does the scaling.
double TextLine::cluster_advance(size_t cluster) const {
    return cluster < clusters() ? d->clusters[cluster].advance : 0;
}

// Lists cluster indices in the order of their text, while the clusters themselves stay in laid
// order. Clusters whose text starts at 4, 2 and 0 give 2, 1, 0. The stable sort keeps clusters
// with equal starts in laid order.
std::vector<size_t> TextLine::reading_order() const {
    std::vector<size_t> order(clusters());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The first glyph of a cluster carries the place of its text.
    auto start = [this](size_t i) {
        const LaidCluster& c = d->clusters[i];
        return d->line.runs[c.run].glyphs.glyphs[c.first].cluster;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start(a) < start(b); });
    return order;
}

Direction PdfEngine::ParagraphDirection(const QString& text) {
    return right_to_left(text) ? Direction::RightToLeft : Direction::LeftToRight;
}

// Lays out the whole text as a single piece in the selected font. out.d is set only once
// everything has succeeded, so an exception yields an empty line, never a half-filled one.
TextLine PdfEngine::LayOutText(const QString& t, Direction direction) {
    d->font_used();
    TextLine out;
    if (d->face < 0) return out;
    try {
        auto data = std::make_shared<TextLineData>();
        data->line = d->fonts().lay_out(t, {LinePiece{d->face, d->font_size, t.size()}}, direction);
        data->clusters = data->line.clusters();
        data->families = {d->font_family};
        data->styles = {d->font_style};
        out.d = std::move(data);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "LayOutText:" << e.what();
    }
    return out;
}

// Lays out pieces in their own fonts as one line, without touching the font chosen by SetFont.
TextLine PdfEngine::LayOutPieces(const std::vector<PdfTextPiece>& pieces, Direction direction) {
    TextLine out;
    try {
        auto data = std::make_shared<TextLineData>();
        QString text;
        std::vector<LinePiece> laid;
        laid.reserve(pieces.size());
        for (const PdfTextPiece& p : pieces) {
            text += p.text;
            // Each piece is marked by where it ends in the joined text: "ab" and "cde" end at 2
            // and 5. A non-finite size gets face -1 but keeps its place in the list, so that piece
            // numbers still match families and styles.
            laid.push_back({std::isfinite(p.size) ? d->fonts().select(p.font, p.style) : -1, p.size, text.size()});
            data->families.push_back(p.font);
            data->styles.push_back(p.style);
        }
        data->line = d->fonts().lay_out(text, laid, direction);
        data->clusters = data->line.clusters();
        out.d = std::move(data);
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "LayOutPieces:" << e.what();
    }
    return out;
}

// x is the start of the whole line, and the run's own offset is added to it. Face, size and style
// come from the layout rather than the current selection. A run without a face or glyphs is a
// success that draws nothing; an index out of range gives false.
bool PdfEngine::WriteTextRun(double x, double y, const TextLine& line, size_t r) {
    if (!d->need_page("WriteTextRun") || !finite_all({x, y})) return false;
    if (r >= line.runs()) return false;
    try {
        const LaidRun& run = line.d->line.runs[r];
        if (run.face < 0 || run.glyphs.glyphs.empty()) return true;
        const QString& family = line.d->families[run.piece];
        d->write_run(x + run.x, y, run.face, run.size, run.glyphs, 0, 0, nullptr);
        d->note_missing(run.face, family, run.glyphs);
        d->decoration(x + run.x, y, run.width, run.face, run.size, line.d->styles[run.piece]);
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "WriteTextRun:" << e.what();
        return false;
    }
}

// x is the place of the cluster itself, so the run's offset is not added. Face and glyphs come
// from the layout, but size and decorations come from the current selection, so a caller can place
// clusters at a size other than the one they were laid out with.
bool PdfEngine::WriteTextCluster(double x, double y, const TextLine& line, size_t cluster) {
    if (!d->need_page("WriteTextCluster") || !finite_all({x, y})) return false;
    d->font_used();
    if (cluster >= line.clusters()) return false;
    try {
        const LaidCluster& c = line.d->clusters[cluster];
        const LaidRun& run = line.d->line.runs[c.run];
        if (run.face < 0) return true;
        const ShapedText glyphs = line.d->line.cluster_glyphs(c);
        d->write_run(x, y, run.face, d->font_size, glyphs, 0, 0, nullptr);
        d->note_missing(run.face, line.d->families[run.piece], glyphs);
        d->decoration(x, y, c.advance * d->font_size / 1000.0, run.face, d->font_size, d->font_style);
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "WriteTextCluster:" << e.what();
        return false;
    }
}

// Uses the current size, as WriteTextCluster does, so the two agree as long as the selection is
// unchanged between them. An advance of 500 at size 14 gives 7.
double PdfEngine::GetClusterWidth(const TextLine& line, size_t cluster) {
    d->font_used();
    return line.cluster_advance(cluster) * d->font_size / 1000.0;
}

bool PdfEngine::WriteFTextEx(double x, double y, double width, double height, int align,
                             const QString& text) {
    if (!d->need_page("WriteFTextEx") || !finite_all({x, y, width, height})) return false;
    d->font_used();
    if (d->face < 0) {
        qCWarning(lcPdf) << "WriteFTextEx: no font selected";
        return false;
    }
    try {
        // The selected font and the page's fill colour are the state the formatted text starts
        // from.
        FTextStart start;
        start.family = d->font_family;
        start.style = d->font_style;
        start.size = d->font_size;
        start.fill = d->page->gs.fill.cmyk;
        FTextLayout lay = layout_ftext(d->fonts(), x, y, width, height, align, text, start);
        // The paragraph's colours are its own: the state after it is that of before.
        d->save();
        for (const FTextRun& r : lay.runs) {
            // Applied before runs without glyphs are skipped, so a colour carried by such a run
            // still holds for the runs after it. A run without a fill keeps the colour already in
            // force.
            if (r.fill) {
                d->page->gs.fill.space = -1;
                d->page->gs.fill.cmyk = *r.fill;
                d->page->gs.fill.comps.clear();
                d->page->gs.fill.set = true;
            }
            if (r.face < 0 || r.glyphs.glyphs.empty()) continue;
            d->write_run(r.x, r.y, r.face, r.size, r.glyphs, r.char_spacing, r.word_spacing,
                         &r.is_space);
            d->note_missing(r.face, r.family, r.glyphs);
            // Rebuilds the style bits that decoration tests: underline and strikeout together give
            // 4 | 8 = 12.
            int64_t deco = (r.underline ? 4 : 0) | (r.strikeout ? 8 : 0) |
                           (r.double_underline ? 32 : 0);
            if (deco) d->decoration(r.x, r.y, r.width, r.face, r.size, deco);
        }
        d->restore();
        return true;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "WriteFTextEx:" << e.what();
        return false;
    }
}

// Collects each missing character once per font name until TakeMissingGlyphs empties the list. The
// key joins code point and name, so U+0416 in a font called Serif is "1046 Serif", and the same
// character under another name is reported separately.
void PdfEngine::Impl::note_missing_glyphs(int64_t f, const QString& family, const ShapedText& run) {
    missing_scratch.clear();
    fonts().missing_characters(f, run, missing_scratch);
    if (missing_scratch.empty()) return;
    // A font asked for by no name is named by its face.
    const QString name = family.trimmed().isEmpty() ? fonts().postscript_name(f) : family;
    for (const char32_t c : missing_scratch) {
        // Once the list is full, further characters are dropped until it is taken.
        if (missing_glyphs.size() >= kMaxMissingGlyphs) return;
        const QString key = QString::number(uint32_t(c)) + u' ' + name;
        if (missing_seen.contains(key)) continue;
        missing_seen.insert(key);
        missing_glyphs.push_back(PdfMissingGlyph{c, name});
    }
}

// Hands the list over and forgets what was seen, so a character still missing later is reported
// again.
std::vector<PdfMissingGlyph> PdfEngine::TakeMissingGlyphs() {
    if (d->missing_glyphs.empty()) return {};
    d->missing_seen.clear();
    return std::exchange(d->missing_glyphs, {});
}

// ---- pictures ------------------------------------------------------------

int64_t PdfEngine::InsertImageEx(double x, double y, double w, double h, const QString& file,
                                 int64_t index) {
    // Returns the picture's handle, or -1 on failure. A zero width or height still loads the
    // picture into the document and returns its handle.
    if (!d->need_page("InsertImageEx") || !finite_all({x, y, w, h})) return -1;
    const files::ResolvedFile fi = files::resolve(file);
    if (!fi.regular) {
        qCWarning(lcPdf) << "InsertImageEx: no such file" << file;
        return -1;
    }
    // Pictures in a file count from 1. The upper bound also keeps the later narrowing of index to
    // int lossless.
    if (index < 1 || index > 1'000'000) {
        qCWarning(lcPdf) << "InsertImageEx: no picture" << index << "in" << file;
        return -1;
    }
    // Size and modification time are part of the key, so a file changed under the same path is
    // loaded anew instead of being taken from the document's earlier pictures.
    const std::string key = fi.path.toStdString() + "|" + std::to_string(fi.size) + "|" +
                            std::to_string(fi.mtime_ms) + "|" + std::to_string(index);
    try {
        QString err;
        const std::optional<std::pair<int64_t, QPDFObjectHandle>> image = d->image_object(file, index, key, &err);
        if (!image) {
            qCWarning(lcPdf) << "InsertImageEx:" << file << err;
            return -1;
        }
        const int64_t handle = image->first;
        if (w == 0 || h == 0) return handle;  // inserted with size 0: nothing drawn
        const std::string name = "/KI" + std::to_string(handle) + d->page->tag;
        d->page->xobjects[name] = image->second;
        // An image cannot be painted inside a text object, and the pending transform has to come
        // before the picture's own matrix.
        d->close_text();
        d->write_pending_cm();
        d->sync_state(Impl::kExt);
        // An image fills the unit square, so this matrix stretches it to w by h and moves its
        // corner to x, y. With w 200, h 100 at (50, 700), the opposite corner lands on (250, 800).
        // The q and Q keep the matrix from affecting what follows.
        d->put("q " + fmt_matrix(PdfMatrix(w, 0, 0, h, x, y)) + " cm ");
        CardResource picture;  // what a card's document needs to insert the picture itself
        if (d->canvas) {
            picture.file = file;
            picture.number = index;
            picture.text = key;
        }
        d->put_name(name, CardResource::Kind::Image, handle, &picture);
        d->put(" Do Q\n");
        return handle;
    } catch (std::exception& e) {
        qCWarning(lcPdf) << "InsertImageEx:" << e.what();
        return -1;
    }
}

std::optional<std::pair<int64_t, QPDFObjectHandle>> PdfEngine::Impl::image_object(const QString& file, int64_t index,
                                                                                 const std::string& key, QString* err) {
    // A known key returns the stored object without reading the file, so the key alone must
    // identify both file and index.
    auto it = doc->images.find(key);
    if (it == doc->images.end()) {
        std::optional<LoadedImage> img = load_image(file, static_cast<int>(index), err);
        if (!img) return std::nullopt;
        QPDF& q = *doc->qpdf;
        QPDFObjectHandle xo = QPDFObjectHandle::newStream(&q);
        const QPDFObjectHandle filter =
            img->filter.isEmpty() ? QPDFObjectHandle::newNull()
                                  : QPDFObjectHandle::newName("/" + img->filter.toStdString());
        // The data goes in as loaded, with the filter naming its encoding; an empty filter name
        // becomes null, meaning plain data.
        doc->spool->attach(xo, img->data, filter, QPDFObjectHandle::newNull());
        QPDFObjectHandle dict = xo.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(img->width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(img->height));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(img->bits));
        // An indexed colour space is an array of base, highest index and palette. The highest
        // index is one less than the number of entries, so 16 colours give 15.
        if (img->color_space == "Indexed") {
            auto cs = QPDFObjectHandle::newArray();
            cs.appendItem(QPDFObjectHandle::newName("/Indexed"));
            cs.appendItem(QPDFObjectHandle::newName(
                "/" + (img->indexed_base.isEmpty() ? QByteArray("DeviceRGB") : img->indexed_base)
                          .toStdString()));
            cs.appendItem(QPDFObjectHandle::newInteger(img->indexed_hival));
            cs.appendItem(QPDFObjectHandle::newString(img->palette.toStdString()));
            dict.replaceKey("/ColorSpace", cs);
        } else {
            dict.replaceKey("/ColorSpace",
                            QPDFObjectHandle::newName("/" + img->color_space.toStdString()));
        }
        // Each pair 1 0 reverses one of the four components, so a sample of 0 reads as full ink.
        if (img->invert_cmyk) dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
        // Transparency is a separate grey image of the same width and height. It is labelled
        // FlateDecode unconditionally, so smask_data must already be compressed that way.
        if (img->has_smask) {
            QPDFObjectHandle sm = QPDFObjectHandle::newStream(&q);
            doc->spool->attach(sm, img->smask_data, QPDFObjectHandle::newName("/FlateDecode"),
                                  QPDFObjectHandle::newNull());
            QPDFObjectHandle sd = sm.getDict();
            sd.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            sd.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
            sd.replaceKey("/Width", QPDFObjectHandle::newInteger(img->width));
            sd.replaceKey("/Height", QPDFObjectHandle::newInteger(img->height));
            sd.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(img->smask_bits));
            sd.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
            dict.replaceKey("/SMask", sm);
        }
        // The handle is the number of pictures stored before this one: the first gets 0, the next
        // 1. Handles stay unique only while no entry is removed from the map.
        const int64_t n = static_cast<int64_t>(doc->images.size());
        it = doc->images.emplace(key, std::make_pair(n, xo)).first;
    }
    return it->second;
}

}  // namespace pdf
