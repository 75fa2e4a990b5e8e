/*
 * Draws rows of text as PDF content, straight, kerned, fitted to a width or set around a circle,
 * and also stores variable values and makes the spot colour spaces. write_var_text reads the row's
 * cells into a Field, breaks the text into lines, measures each one and hands it to one of three
 * paths: gradient, inline-code segments, or cluster by cluster. Each path calls place, which moves
 * the axes to the start of the line, so the glyphs are written in local coordinates, and the
 * caller restores the graphics state afterwards. The default font and the shrink factor fscale
 * live in the shared context, so they have to be set before anything is measured. A spot colour is
 * found only in the list that create_spot has filled.
 */
#include "variable_data/render/text_renderer.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/pdf_records.h"
#include "settings/colour_list.h"
#include "shared/helpers.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/render/gradient.h"

namespace vd::render {

using vd::editor::ColourKind;
using vd::editor::ColourPart;
using vd::editor::ColourSpec;

namespace {

// Letter case is ignored, so "$FN" is the same code as "$fn" and "bold" finds the style "Bold".
bool eq(QStringView a, QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool starts(QStringView a, QLatin1String b) { return a.startsWith(b, Qt::CaseInsensitive); }

// An empty alignment gives the null character, which equals none of the letters tested later, so
// such a line gets no shift.
QChar first_letter(const QString& s) { return s.isEmpty() ? QChar() : s.front().toUpper(); }
QChar last_letter(const QString& s) { return s.isEmpty() ? QChar() : s.back().toUpper(); }

// The piece n (from 0) of a text split at a separator; empty when missing.
QString piece(const QString& text, QChar sep, int n)
{
    // Each pass moves start just past one more separator. For "14,6,#" and n = 1 it stops at index
    // 3 and the result is "6"; for n = 2 it stops at 5 and the rest, "#", is returned.
    qsizetype start = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype p = text.indexOf(sep, start);
        if (p < 0) return {};
        start = p + 1;
    }
    const qsizetype end = text.indexOf(sep, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// One style word as typed after the "*" of a font cell, with the flags value handed to SetFont for
// it.
struct StyleName {
    const char* name;
    std::int64_t flags;
};

// Searched from the top by font_style, so the first match wins. The four basic styles appear again
// with the same values in basic_style, and the two places have to stay in agreement. "Normal" is
// 1280, not 0, so it differs from a name that is not found.
constexpr std::array<StyleName, 27> kStyles{{
    {"Black", 943718400},        {"Bold", 734003200},          {"BoldItalic", 734003201},
    {"Condensed", 768},          {"DbUnderline", 32},          {"DemiBold", 629145600},
    {"Expanded", 1792},          {"ExtraBold", 838860800},     {"ExtraCondensed", 512},
    {"ExtraExpanded", 2048},     {"ExtraLight", 209715200},    {"Italic", 1},
    {"Light", 314572800},        {"Medium", 524288000},        {"None", 0},
    {"", 0},                     {"Normal", 1280},             {"Regular", 419430400},
    {"SemiCondensed", 1024},     {"SemiExpanded", 1536},       {"Striked", 8},
    {"Thin", 104857600},         {"UltraBlack", 1048576000},   {"UltraCondensed", 256},
    {"UltraExpanded", 2304},     {"Underlined", 4},            {"VerticalMode", 16},
}};

// The font a line's inline codes select as it is read: "$fn" a name, "$fs" a
// size, "$ft" one of the four basic styles, "$df" the field's default font
// again. pending: the font has changed since it was last selected.
struct CodeFont {
    QString name;
    std::int64_t flags = 0;
    // The nominal size; the factor fscale is multiplied in only where the font is selected, so a
    // "$fs" size shrinks along with the rest of the line.
    double size = 0;
    // True from the start, so the first text segment selects its font even when no code comes
    // before it.
    bool pending = true;

    // Applies a font code; false (and no change) for any other segment.
    bool apply(InlineCode code, QStringView segment, const RenderContext& ctx)
    {
        switch (code) {
        // A code is three characters long and its value follows at once: "$fnArial" gives "Arial".
        case InlineCode::Fn: name = segment.mid(3).toString(); break;
        case InlineCode::Fs: size = Module1::read_number(segment.mid(3)); break;
        case InlineCode::Ft:
            // An unknown style name leaves the flags of the font in force.
            if (auto s = basic_style(segment.mid(3))) flags = *s;
            break;
        case InlineCode::Df:
            // The defaults are those write_var_text put in the context from the row's font and
            // size cells, so they must be in place before a line with codes is read.
            name = ctx.default_font;
            flags = ctx.default_type;
            size = ctx.default_size;
            break;
        default: return false;
        }
        // Set for each font code, even one that repeats the current value; the cost is one more
        // font selection at the next text segment.
        pending = true;
        return true;
    }
};

// How the pen advances: Text by each cluster's own width, Kern by a fixed pitch whatever the
// width, Fit by the width plus an equal share of the space left over.
enum class FieldType { Text, Kern, Fit };

// The text of a line that is printed: its text segments, without the
// inline codes.
QString visible_text(const QString& line)
{
    // Without a "~" the whole line is one segment, so a line that is only a code prints nothing.
    // "$fs12~Total" gives "Total".
    if (!line.contains(QLatin1Char('~'))) return inline_code(line) == InlineCode::None ? line : QString();
    QString out;
    for (QStringView seg : QStringView(line).tokenize(QLatin1Char('~')))
        if (inline_code(seg) == InlineCode::None) out += seg;
    return out;
}

// Positions further out than this lie on no page and cannot be written as
// PDF numbers safely.
constexpr double kMaxPosition = 1e7;

// NaN and the infinities fail here as well, so one test covers cells that yield no usable number.
bool reasonable(double v) { return std::isfinite(v) && std::abs(v) <= kMaxPosition; }

}  // namespace

// Decides for measuring and drawing alike whether a segment is a code or printed text, so the two
// cannot disagree about what takes up width.
InlineCode inline_code(QStringView segment)
{
    // The length test also guards the access to the first character. Shorter segments such as "$f"
    // count as text and are printed.
    if (segment.size() < 3 || segment[0] != QLatin1Char('$')) return InlineCode::None;
    const QStringView c = segment.left(3);
    if (eq(c, QLatin1String("$fn"))) return InlineCode::Fn;
    if (eq(c, QLatin1String("$fs"))) return InlineCode::Fs;
    if (eq(c, QLatin1String("$ft"))) return InlineCode::Ft;
    if (eq(c, QLatin1String("$df"))) return InlineCode::Df;
    if (eq(c, QLatin1String("$cc"))) return InlineCode::Cc;
    if (eq(c, QLatin1String("$dc"))) return InlineCode::Dc;
    return InlineCode::None;
}

// n clusters have n - 1 gaps between them. With a pitch of 100, a text 82 wide and 10 clusters,
// each gap gets 18 / 9 = 2; a text wider than the pitch gives a negative value and the clusters
// close up. The width is measured in the font selected at that moment, so the line's font has to
// be set first. One cluster or none has no gap to divide by.
double fit_spacing(pdf::PdfEngine& pdf, double pitch, const QString& text, qsizetype n)
{
    return n > 1 ? (pitch - pdf.GetTextWidth(text)) / (n - 1) : 0;
}

// The last letter of the alignment says which part of a kerned cluster sits on its pitch position:
// its centre, its right edge or, for any other letter and for an empty cell, its left edge.
QChar kern_anchor(const QString& align)
{
    const QChar anchor = last_letter(align);
    return anchor == QLatin1Char('C') || anchor == QLatin1Char('R') ? anchor : QLatin1Char('L');
}

std::int64_t font_style(QStringView name)
{
    for (const StyleName& s : kStyles)
        if (eq(name, QLatin1String(s.name))) return s.flags;
    // An unknown name falls back to 0, so the caller cannot tell it from "None"; basic_style is
    // the one that can.
    return 0;
}

// Knows four styles only and reports an unknown name as no value, so that each caller picks its
// own fallback: CodeFont keeps the flags it has, write_var_ctext takes 0.
std::optional<std::int64_t> basic_style(QStringView name)
{
    if (eq(name, QLatin1String("Normal"))) return 1280;
    if (eq(name, QLatin1String("Bold"))) return 734003200;
    if (eq(name, QLatin1String("Italic"))) return 1;
    if (eq(name, QLatin1String("BoldItalic"))) return 734003201;
    return std::nullopt;
}

// Runs come in the order they stand on the page, while colours and fonts belong to pieces in
// reading order, so both are looked up through the run's piece. The callbacks for colour and font
// are called only on a change. With piece colours {-1, 0} and runs from pieces 0, 1, 0, the colour
// callback gets 0 and then -1.
void write_segment_runs(const pdf::TextLine& laid, const std::vector<int>& colours,
                        const std::function<bool(size_t, size_t)>& same_font, const std::function<void(int)>& colour,
                        const std::function<void(size_t)>& font, const std::function<void(size_t)>& write)
{
    // -1 stands for the line's own colour and is taken to be in force already, so the caller must
    // have set it before the first run.
    int colour_set = -1;
    // Empty until a font has been selected, which makes the first run select one in every case.
    std::optional<size_t> font_of;
    for (size_t r = 0; r < laid.runs(); ++r) {
        const size_t piece = laid.piece(r);
        const int c = piece < colours.size() ? colours[piece] : -1;
        if (c != colour_set) {
            colour(c);
            colour_set = c;
        }
        if (!font_of || !same_font(*font_of, piece)) {
            font(piece);
            font_of = piece;
        }
        // Comes last because the run is written with the colour and font in force at that moment.
        write(r);
    }
}

// Splits by what a reader takes for one character: a letter followed by a combining accent stays a
// single entry.
QStringList text_characters(const QString& text)
{
    QStringList out;
    if (text.isEmpty()) return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder returns -1 when no boundary is left, which ends the loop.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        out.append(text.mid(start, next - start));
        start = next;
    }
    // Text after the last boundary is kept, so the entries joined together give the input back.
    if (start < text.size()) out.append(text.mid(start));
    return out;
}

// ---- Per-call state --------------------------------------------------------

struct TextRenderer::Field {
    // What the cells of one row amount to, built anew on each call. Some of it changes from line
    // to line: y moves down, and size may shrink when a line is fitted.
    FieldType type = FieldType::Text;
    QString align;
    double angle = 0;
    double size = 0;       // current size
    // Kept beside size so that a line can start again from the size asked for.
    double cell_size = 0;  // the Size cell's value
    // Added to the size after each cluster, as in "12+0.5"; 0 means all clusters have one size.
    double step = 0;
    // The drop from one baseline to the next. A negative cell value is turned positive in
    // write_var_text after the starting y has been raised for it.
    double leading = 0;
    double max_width = 0;  // "Text": Max.Wd in points, sign dropped
    double pitch = 0;      // "Text Kern" / "Text Fit": the fifth cell in points, sign dropped
    qsizetype line_count = 0;
    // Lines of nothing but white space, counted only when the row gives a paragraph spacing; place
    // leaves them out of the block's height.
    int blank_count = 0;
    // x is worked out again for each line, while y carries on from the line before.
    double x = 0, y = 0;
    // Held for the whole field, because the drawing methods keep plain references into it.
    std::shared_ptr<const ColourSpec> colours;
    // Set in draw_segment_line, and only when the field's fill is a process colour.
    QString remembered_fill;            // the field's process fill, for "$dc"
    std::vector<std::int64_t> shadings;  // the shading list of a gradient line
};

struct TextRenderer::Line {
    QString text;
    // The line laid out in the field's font, for the paths that write it
    // cluster by cluster (in the order a reader sees them).
    pdf::TextLine laid;
    // The length along the baseline by which place shifts centred and right-aligned lines.
    double width = 0;
    // The width up to and including the first ".", or of the whole text plus a "." when it has
    // none.
    double decimal_width = 0;
    // The paragraph's direction: a line the wrap made takes it.
    pdf::Direction direction = pdf::Direction::FirstStrong;
};

// ---- Helpers ---------------------------------------------------------------

bool TextRenderer::set_font(const QString& name, std::int64_t style, double size)
{
    // The selected font is engine state that the later measuring and writing calls use. Code that
    // measures in another font therefore has to select the line's font again before it writes.
    return ctx_.pdf->SetFont(name, style, size, true, 39) >= 0;
}

double TextRenderer::to_points(QStringView cell, bool keep_sign) const
{
    const double v = Module1::read_number(cell);
    return keep_sign ? ctx_.signed_points(v) : ctx_.unsigned_points(v);
}

double TextRenderer::origin(const QString& cell, double page_size) const
{
    // An empty cell means the middle of the page. A negative one counts from the far edge: -20
    // points on a page of 600 gives 580.
    if (cell.isEmpty()) return page_size / 2;
    double v = to_points(cell, true);
    // The test on the sign character is for "-0", whose value is not below 0 but which still means
    // the far edge.
    if (v < 0 || cell.startsWith(QLatin1Char('-'))) v += page_size;
    return v;
}

QString TextRenderer::fill_text(const QString& cell)
{
    const QString record = ctx_.record();
    QString t = ctx_.language.fill(cell, record);
    // Doubled parentheses become square brackets only after the fill, so the language does not see
    // brackets made this way. Those that arrive with filled-in data are changed too.
    t.replace(QLatin1String("(("), QLatin1String("["));
    t.replace(QLatin1String("))"), QLatin1String("]"));
    return t;
}

double TextRenderer::get_string_width(const QString& font, std::int64_t style, double size,
                                      const QString& text)
{
    // The width as the line will be drawn, with font codes applied as they occur and every size
    // multiplied by fscale. It leaves selected whatever font it used last, which may be one from a
    // code, so callers that go on to write set theirs again.
    if (!text.contains(QLatin1Char('~')) && (text.isEmpty() || inline_code(text) == InlineCode::None)) {
        // One segment of text and no code: as the loop below measures it.
        double w = 0;
        if (!text.isEmpty()) {
            set_font(font, style, size * ctx_.fscale);
            w = ctx_.pdf->GetTextWidth(text);
        }
        ctx_.yield();
        return w;
    }
    CodeFont at{font, style, size};
    double sum = 0;
    for (QStringView seg : QStringView(text).tokenize(QLatin1Char('~'))) {
        if (!seg.isEmpty()) {
            // Colour codes take no width.
            const InlineCode code = inline_code(seg);
            if (code == InlineCode::None) {
                // The font is selected only when text follows, so several codes in a row cost one
                // selection.
                if (at.pending) {
                    set_font(at.name, at.flags, at.size * ctx_.fscale);
                    at.pending = false;
                }
                // Each segment is measured in the font then in force, and the codes themselves add
                // nothing.
                sum += ctx_.pdf->GetTextWidth(seg.toString());
            } else {
                at.apply(code, seg, ctx_);
            }
        }
        ctx_.yield();
    }
    return sum;
}

QStringList TextRenderer::wrap_words(const QString& font, std::int64_t style, double size, const QString& line,
                                     double max_width)
{
    // Fills lines word by word. With a limit of 100, a blank of 3 and words 40, 50 and 30 wide,
    // the first two make 93 and stay together; the third would make 126 and starts a new line. The
    // joining blank is dropped where a line is broken.
    if (get_string_width(font, style, size, line) <= max_width) return {line};
    // Two blanks in a row give an empty word, which is added with its blank, so wider spacing
    // inside a line survives.
    const QStringList words = line.split(QLatin1Char(' '));
    const double blank = get_string_width(font, style, size, QStringLiteral(" "));
    QString current = words[0];
    double current_width = get_string_width(font, style, size, words[0]);
    QStringList lines;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const double ww = get_string_width(font, style, size, words[i]);
        // A single word wider than the limit is not split. It stands on a line of its own, and
        // write_var_text then shrinks that line.
        if (current_width + blank + ww < max_width) {
            current += QLatin1Char(' ') + words[i];
            current_width += blank + ww;
        } else {
            lines.append(current);
            current = words[i];
            current_width = ww;
        }
        ctx_.yield();
    }
    // A blank at the very end of the text can leave an empty last word; it does not become a line.
    if (!current.isEmpty()) lines.append(current);
    return lines;
}

double TextRenderer::common_fit_size(const QString& font, std::int64_t style, double size, const QStringList& lines,
                                     double max_width)
{
    for (const QString& l : lines) {
        const double w = get_string_width(font, style, size, l);
        if (w > max_width) {
            size *= max_width / w;
            set_font(font, style, size);
        }
        ctx_.yield();
    }
    return size;
}

// ---- Colour step -----------------------------------------------------------

void TextRenderer::set_colour(const ColourPart& part, bool stroke, Field& f)
{
    // None and Random set nothing here: None is dealt with by the draw mode, and Random gets a new
    // colour for each cluster from random_colour.
    switch (part.kind) {
    case ColourKind::None:
    case ColourKind::Random:
        return;
    case ColourKind::Spot: {
        const std::int64_t h = ctx_.spots.find(part.spot_name);
        if (h < 0) {
            // The key is folded to one letter case, so a missing colour is reported once however
            // its name is written and however many lines use it.
            ctx_.report_once(QStringLiteral("spot\n") + part.spot_name.toCaseFolded(),
                             QStringLiteral("Spot colour ") + part.spot_name +
                                 QStringLiteral(" is not in the colour list; the text keeps the colour in force."));
            return;
        }
        // The space has a single component, so only the first byte is passed on, at its full
        // value.
        const std::uint8_t full[4] = {255, 0, 0, 0};
        // The space has to be in force before the component is set, because the value is read in
        // that space.
        ctx_.pdf->SetExtColorSpace(h);
        if (stroke)
            ctx_.pdf->SetStrokeColorEx(full, 1);
        else
            ctx_.pdf->SetFillColorEx(full, 1);
        return;
    }
    // A gradient that comes through here is read from its text as one flat colour. The lines of a
    // gradient field do not pass this way, since draw_gradient_line does its own colouring.
    case ColourKind::Gradient:
    case ColourKind::Process: {
        const vd::editor::Cmyk c = part.kind == ColourKind::Process
                                       ? part.cmyk
                                       : vd::editor::parse_colour_value(part.text);
        if (stroke)
            ctx_.pdf->SetStrokeColor(c);
        else
            ctx_.pdf->SetFillColor(c);
        return;
    }
    }
}

// PDF's text modes are 0 for fill, 1 for outline and 2 for both. A random colour counts as a
// colour here, as only None switches a part off.
void TextRenderer::set_draw_mode(const ColourSpec& spec)
{
    const bool fill = spec.fill.kind != ColourKind::None;
    const bool stroke = spec.stroke.kind != ColourKind::None;
    if (fill && !stroke)
        ctx_.pdf->SetTextDrawMode(0);
    else if (!fill && stroke)
        ctx_.pdf->SetTextDrawMode(1);
    else if (fill && stroke)
        ctx_.pdf->SetTextDrawMode(2);
}

void TextRenderer::set_state(const ColourSpec& spec, Field& f)
{
    set_draw_mode(spec);
    // Opacity and overprint are written out for each line even at their plain values, so a setting
    // left by an earlier drawing does not carry over.
    pdf::PdfExtGState gs;
    gs.FillAlpha = spec.fill_alpha;
    gs.StrokeAlpha = spec.stroke_alpha;
    gs.OverPrintFill = spec.overprint;
    gs.OverPrintStroke = spec.overprint;
    // Under PDF's overprint mode 1 a process component of 0 leaves the ink below it standing
    // instead of knocking it out.
    gs.OverPrintMode = spec.overprint ? 1 : 0;
    const std::int64_t h = ctx_.pdf->CreateExtGState(gs);
    // When the state cannot be made the text is still drawn, with the opacity and overprint in
    // force.
    if (h >= 0) ctx_.pdf->SetExtGState(h);
    ctx_.pdf->SetLineWidth(spec.stroke_width);
}

void TextRenderer::random_colour(bool stroke)
{
    // Taken by reference, so the run's generator moves on; a copy would give the same colour again
    // on each call.
    auto& rng = ctx_.run.rng();
    std::uniform_int_distribution<int> cmy(0, 10);
    std::uniform_int_distribution<int> black(0, 3);
    // One statement per draw fixes the order of the four numbers, which C++ leaves open between
    // the arguments of one call. Draws of 7, 0, 10 and 2 give 0.7, 0, 1 and 0.2; black goes no
    // higher than 0.3.
    const double c = cmy(rng) / 10.0;
    const double m = cmy(rng) / 10.0;
    const double y = cmy(rng) / 10.0;
    const double k = black(rng) / 10.0;
    if (stroke)
        ctx_.pdf->SetStrokeColor(c, m, y, k);
    else
        ctx_.pdf->SetFillColor(c, m, y, k);
}

// ---- Placement -------------------------------------------------------------

void TextRenderer::place(const Field& f, const Line& line, bool decimal_shift, bool vertical_shift)
{
    // The axes move to the origin first and turn second, so the shifts that follow run along and
    // across the turned baseline. Nothing here undoes them: the caller must have saved the
    // graphics state.
    ctx_.pdf->TranslateCoords(f.x, f.y);
    ctx_.pdf->RotateCoords(f.angle, 0, 0);
    const QChar h = first_letter(f.align);
    if (h == QLatin1Char('C'))
        ctx_.pdf->TranslateCoords(-line.width / 2, 0);
    else if (h == QLatin1Char('R'))
        ctx_.pdf->TranslateCoords(-line.width, 0);
    else if (h == QLatin1Char('D') && decimal_shift)
        ctx_.pdf->TranslateCoords(-line.decimal_width, 0);
    if (!vertical_shift) return;
    // The height from the first baseline to the last. Four lines, one of them blank, at a leading
    // of 12 give (4 - 1 - 1) * 12 = 24, so the block rises by 12 for "C" and by 24 for "B"; other
    // letters leave the first baseline at y. Each line gets the same shift, which keeps their
    // distances.
    const double k = static_cast<double>(f.line_count - 1 - f.blank_count) * f.leading;
    const QChar v = last_letter(f.align);
    if (v == QLatin1Char('C'))
        ctx_.pdf->TranslateCoords(0, k / 2);
    else if (v == QLatin1Char('B'))
        ctx_.pdf->TranslateCoords(0, k);
}

// ---- Drawing paths ---------------------------------------------------------

void TextRenderer::draw_gradient_line(Field& f, const Line& line)
{
    // Builds the shadings, adds the letters to the clipping path and then paints the shadings
    // through them. It is called only for a gradient fill, which is the ground for using the
    // gradient pointer directly.
    const vd::editor::GradientSpec& g = *f.colours->gradient;
    const double c = Module1::cos_deg(f.angle);
    const double s = Module1::sin_deg(f.angle);
    const double w = line.width;
    const QChar h = first_letter(f.align);
    const auto yield = [this] { ctx_.yield(); };

    // The line's origin moved back to the start of the line along its
    // baseline; a decimal-aligned line starts at its origin.
    Point along{f.x, f.y};
    if (h == QLatin1Char('C'))
        along = {f.x - c * w / 2, f.y - s * w / 2};
    else if (h == QLatin1Char('R'))
        along = {f.x - c * w, f.y - s * w};

    if (g.linear()) {
        const QString dir = g.direction();
        const bool is0 = dir == QLatin1String("0"), is90 = dir == QLatin1String("90");
        const bool is180 = dir == QLatin1String("180"), is270 = dir == QLatin1String("270");
        f.shadings.clear();
        // 0 and 180 share one axis along the baseline and its full width; the order of the stops
        // is what turns the direction round.
        if (is0 || is180) {
            make_axial(*ctx_.pdf, ordered_stops(g.stops(), is180), along, {c, s}, w,
                       is0 ? Extend::FirstSegment : Extend::None, f.shadings, yield);
        } else if (is90 || is270) {
            // The ramp runs across the line: {-s, c} is the baseline's direction turned by 90
            // degrees, the start is offset from the baseline by the descent, and the length is the
            // font size. Where it starts along the baseline makes no difference to such a ramp, so
            // f.x serves. The descent is that of the selected font, which write_var_text has set
            // to this line's size.
            const double d = ctx_.pdf->GetDescent();
            make_axial(*ctx_.pdf, ordered_stops(g.stops(), is270), {f.x + d * s, f.y - d * c}, {-s, c},
                       f.size, Extend::None, f.shadings, yield);
        }
    } else {
        // Half a width along the baseline from the line's start, so the rings reach both ends of
        // the line.
        const Point centre{along.x + c * w / 2, along.y + s * w / 2};
        make_rings(*ctx_.pdf, g.stops(), centre, w / 2, w / 2, Extend::None, f.shadings, yield);
    }

    // Neither optional shift is asked for, because the gradient's axis above was worked out
    // without them; adding one only here would move the letters off their colours.
    place(f, line, false, false);
    const QString stroke = g.stroke();
    if (eq(stroke, QLatin1String("None"))) {
        // Mode 7 paints nothing and only adds the letters to the clipping path; mode 5 below draws
        // the outline as well.
        ctx_.pdf->SetTextDrawMode(7);
    } else {
        ctx_.pdf->SetStrokeColor(vd::editor::parse_colour_value(stroke));
        ctx_.pdf->SetTextDrawMode(5);
        // The outline takes the gradient's own stroke width, not whatever
        // width an earlier drawing left in force.
        if (g.has(8)) ctx_.pdf->SetLineWidth(Module1::read_number(g.stroke_width()));
    }
    pdf::PdfExtGState gs;
    gs.FillAlpha = vd::editor::opacity_alpha(g.values[8]);
    gs.StrokeAlpha = vd::editor::opacity_alpha(g.values[9]);
    gs.OverPrintFill = g.overprint();
    gs.OverPrintStroke = g.overprint();
    gs.OverPrintMode = g.overprint() ? 1 : 0;
    const std::int64_t hs = ctx_.pdf->CreateExtGState(gs);
    if (hs >= 0) ctx_.pdf->SetExtGState(hs);

    const qsizetype n = qsizetype(line.laid.clusters());
    // Measured in the font in force, which is still the line's own, as nothing above selects
    // another.
    const double spacing = f.type == FieldType::Fit ? fit_spacing(*ctx_.pdf, f.pitch, line.text, n) : 0;
    const QChar anchor = kern_anchor(f.align);
    double x = 0;
    for (size_t i = 0; i < line.laid.clusters(); ++i) {
        const double cw = ctx_.pdf->GetClusterWidth(line.laid, i);
        switch (f.type) {
        case FieldType::Kern:
            // x is the position of the cluster's anchor. With a pitch of 20 and a cluster 8 wide,
            // "C" puts the first one from -4 to 4 and the second around 20.
            ctx_.pdf->WriteTextCluster(
                anchor == QLatin1Char('C') ? x - cw / 2 : anchor == QLatin1Char('R') ? x - cw : x, 0, line.laid, i);
            x += f.pitch;
            break;
        case FieldType::Fit:
            ctx_.pdf->WriteTextCluster(x, 0, line.laid, i);
            x += cw + spacing;
            break;
        case FieldType::Text:
            ctx_.pdf->WriteTextCluster(x, 0, line.laid, i);
            x += cw;
            break;
        }
        ctx_.yield();
    }
    // Has to come after the last cluster, when the clip holds the whole line, and before the
    // caller restores the graphics state, which ends the clip.
    apply_shadings(*ctx_.pdf, f.shadings, yield);
}

void TextRenderer::draw_segment_line(Field& f, const Line& line_in)
{
    // Draws a line whose codes may change font and colour. The colours are set before anything
    // else because write_segment_runs counts on the line's own fill being in force.
    const ColourSpec& spec = *f.colours;
    set_colour(spec.fill, false, f);
    if (spec.fill.kind == ColourKind::Process) f.remembered_fill = spec.fill.text;
    set_colour(spec.stroke, true, f);

    Line line = line_in;
    // get_string_width multiplies by this factor, so it must be 1 for the natural width.
    ctx_.fscale = 1;
    // Measured from the size in the cell, not from f.size: the fit is made with a factor, so sizes
    // set by "$fs" shrink in proportion. With a limit of 150 and a width of 200 the factor is
    // 0.75, and sizes 12 and 20 become 9 and 15.
    line.width = get_string_width(ctx_.default_font, ctx_.default_type, ctx_.default_size, line.text);
    if (f.max_width > 0 && line.width > f.max_width) {
        ctx_.fscale = f.max_width / line.width;
        line.width = get_string_width(ctx_.default_font, ctx_.default_type, ctx_.default_size, line.text);
    }
    // Waits for the final width, by which centred and right-aligned lines are shifted.
    place(f, line, true, true);
    set_state(spec, f);

    // A line with a direction of its own goes this way even without codes, because the plain
    // WriteText below is given no direction.
    if (line.direction != pdf::Direction::FirstStrong || line.text.contains(QLatin1Char('~'))) {
        draw_pieces_line(f, line);
        return;
    }
    // One segment, the whole line (unless it is a code, which writes
    // nothing).
    if (!line.text.isEmpty() && inline_code(line.text) == InlineCode::None) {
        set_font(ctx_.default_font, ctx_.default_type, ctx_.default_size * ctx_.fscale);
        ctx_.pdf->WriteText(0, 0, line.text);
    }
    ctx_.yield();
}

void TextRenderer::draw_pieces_line(Field& f, const Line& line)
{
    // The text segments, each with the font and the colour the codes
    // before it leave (the colour a code sets, or none: the line's own).
    struct Segment {
        QString name;
        std::int64_t flags = 0;
        // Already multiplied by fscale, unlike the size in CodeFont.
        double size = 0;
        // An index into the colours list below, or -1 for the line's own colour.
        int colour = -1;  // the segment whose colour code is in force
    };
    // pieces and segments grow together and share their indexes, so the piece number of a laid-out
    // run finds its segment.
    std::vector<pdf::PdfTextPiece> pieces;
    std::vector<Segment> segments;
    std::vector<QString> colours;
    CodeFont at{ctx_.default_font, ctx_.default_type, ctx_.default_size};
    QString colour;
    bool colour_pending = false;
    int colour_in_force = -1;
    for (QStringView seg : QStringView(line.text).tokenize(QLatin1Char('~'))) {
        if (!seg.isEmpty()) {
            const InlineCode code = inline_code(seg);
            switch (code) {
            case InlineCode::Fn:
            case InlineCode::Fs:
            case InlineCode::Ft:
            case InlineCode::Df: at.apply(code, seg, ctx_); break;
            // The colour is only noted here and enters the list when text follows, so of two
            // colour codes in a row the last one counts.
            case InlineCode::Cc: colour = seg.mid(3).toString(); colour_pending = true; break;
            case InlineCode::Dc: colour = f.remembered_fill; colour_pending = true; break;
            case InlineCode::None:
                // In "$cc" with a value, then "A", "$dc" and "B", the list gets two entries: A
                // refers to 0 and B to 1. Later segments keep the index until another colour code
                // comes.
                if (colour_pending) {
                    colours.push_back(colour);
                    colour_in_force = int(colours.size()) - 1;
                    colour_pending = false;
                }
                pieces.push_back({seg.toString(), at.name, at.flags, at.size * ctx_.fscale});
                segments.push_back({at.name, at.flags, at.size * ctx_.fscale, colour_in_force});
                break;
            }
        }
        ctx_.yield();
    }
    // One line: its runs from left to right, each in its segment's font and
    // colour.
    const pdf::TextLine laid = ctx_.pdf->LayOutPieces(pieces, line.direction);
    std::vector<int> colour_of;
    for (const Segment& seg : segments) colour_of.push_back(seg.colour);
    write_segment_runs(
        laid, colour_of,
        [&](size_t a, size_t b) {
            // Segments parted only by a colour code have equal fonts, so the font is not selected
            // again between them.
            return segments[a].name == segments[b].name && segments[a].flags == segments[b].flags &&
                   segments[a].size == segments[b].size;
        },
        [&](int c) {
            // Going back to the field's fill is needed when an uncoloured run stands to the right
            // of a coloured one, as can happen once the runs are in page order. The codes change
            // the fill only; the outline colour stays.
            if (c >= 0) ctx_.pdf->SetFillColor(vd::editor::parse_colour_value(colours[size_t(c)]));
            else set_colour(f.colours->fill, false, f);
        },
        [&](size_t k) { set_font(segments[k].name, segments[k].flags, segments[k].size); },
        [&](size_t r) {
            // Each run is written from the line's origin; its place within the line comes from the
            // layout.
            ctx_.pdf->WriteTextRun(0, 0, laid, r);
            ctx_.yield();
        });
}

void TextRenderer::draw_character_line(Field& f, const Line& line)
{
    const ColourSpec& spec = *f.colours;
    // The measure may have left another font selected; the line is written
    // in the field's font at the line's size.
    set_font(ctx_.default_font, ctx_.default_type, f.size);
    // Without the decimal shift, a line aligned with "D" starts at its origin on this path.
    place(f, line, false, true);
    set_colour(spec.fill, false, f);
    set_colour(spec.stroke, true, f);
    set_state(spec, f);

    const bool random_fill = spec.fill.kind == ColourKind::Random;
    const bool random_stroke = spec.stroke.kind == ColourKind::Random;
    const pdf::TextLine& laid = line.laid;
    // Needs the font selected above, since the text is measured in it.
    const double spacing =
        f.type == FieldType::Fit ? fit_spacing(*ctx_.pdf, f.pitch, line.text, qsizetype(laid.clusters())) : 0;
    const QChar anchor = kern_anchor(f.align);
    double pen = 0;
    double size = f.size;
    // Each cluster of the laid line, from left to right, with the glyphs
    // the line gives it.
    for (size_t i = 0; i < laid.clusters(); ++i) {
        // A fresh colour for each cluster, with fill and outline drawn independently of each
        // other.
        if (random_fill) random_colour(false);
        if (random_stroke) random_colour(true);
        if (f.type == FieldType::Fit) {
            ctx_.pdf->WriteTextCluster(pen, 0, laid, i);
            pen += ctx_.pdf->GetClusterWidth(laid, i) + spacing;
        } else if (f.type == FieldType::Kern) {
            const double cw = ctx_.pdf->GetClusterWidth(laid, i);
            ctx_.pdf->WriteTextCluster(
                anchor == QLatin1Char('C') ? pen - cw / 2 : anchor == QLatin1Char('R') ? pen - cw : pen, 0, laid, i);
            pen += f.pitch;
        } else if (f.step != 0) {
            // The font is selected again for each cluster as the size moves. The width was summed
            // in write_var_text over the same sequence of sizes; a change to one loop has to be
            // made in the other, or centred and right-aligned lines shift by the wrong amount.
            set_font(ctx_.default_font, ctx_.default_type, size);
            ctx_.pdf->WriteTextCluster(pen, 0, laid, i);
            pen += ctx_.pdf->GetClusterWidth(laid, i);
            // A step that would take the size to 0 or below is not applied. Size 10 with a step of
            // -4 gives 10, 6, 2, 2 and so on.
            if (size + f.step > 0) size += f.step;
        } else {
            ctx_.pdf->WriteTextCluster(pen, 0, laid, i);
            pen += ctx_.pdf->GetClusterWidth(laid, i);
        }
        ctx_.yield();
    }
}

// ---- "Text", "Text Kern", "Text Fit" ---------------------------------------

void TextRenderer::write_var_text()
{
    if (!ctx_.pdf) return;
    Field f;
    QString type = ctx_.cell(0);
    // The prefix is dropped, so a type with it is drawn just like the same type without it.
    if (starts(type, QLatin1String("H_"))) type = type.mid(2);
    f.type = eq(type, QLatin1String("Text Kern")) ? FieldType::Kern
             : eq(type, QLatin1String("Text Fit")) ? FieldType::Fit
                                                    : FieldType::Text;

    const QString size_cell = ctx_.cell(9);
    const qsizetype plus = size_cell.indexOf(QLatin1Char('+'));
    // "12+0.5" gives a size of 12 and a step of 0.5; without a "+" the step is 0.
    f.cell_size = Module1::read_number(plus < 0 ? QStringView(size_cell) : QStringView(size_cell).left(plus));
    f.step = plus < 0 ? 0.0 : Module1::read_number(QStringView(size_cell).mid(plus + 1));
    f.size = f.cell_size;
    // Written as a negation so that NaN is refused too. The step is tested a thousandfold, which
    // limits it to 10000 either way.
    if (!(f.cell_size > 0) || !reasonable(f.cell_size) || !reasonable(f.step * 1000)) {
        ctx_.report(QStringLiteral("The font size \"") + size_cell +
                    QStringLiteral("\" is not a usable font size; the field is not drawn."));
        return;
    }

    const QString font_cell = ctx_.cell(8);
    // The cell holds a family and, after a "*", a style name; without the star the style is 0.
    const qsizetype star = font_cell.indexOf(QLatin1Char('*'));
    const QString family = star < 0 ? font_cell : font_cell.left(star);
    if (font_cell != style_cell_) {  // the same cell on every card: its style read once
        style_cell_ = font_cell;
        style_of_cell_ = star < 0 ? 0 : font_style(QStringView(font_cell).mid(star + 1));
    }
    const std::int64_t style = style_of_cell_;
    ctx_.check_font(family);
    // These defaults are what "$df" returns to and what the drawing paths select, so they are set
    // before the first measurement.
    ctx_.default_font = family;
    ctx_.default_type = style;
    ctx_.default_size = f.cell_size;
    ctx_.fscale = 1;
    set_font(family, style, f.cell_size);

    const QString leading_cell = ctx_.cell(6);
    // The cell holds leading, paragraph spacing and line break, parted by commas: "14,6,#" means
    // 14, 6 and "#". An empty third part means "|".
    const QString break_part = piece(leading_cell, QLatin1Char(','), 2);
    ctx_.new_line = break_part.isEmpty() ? QStringLiteral("|") : break_part;
    f.leading = to_points(piece(leading_cell, QLatin1Char(','), 0), true);
    const QString para_part = piece(leading_cell, QLatin1Char(','), 1);
    // The mere presence of the second part switches paragraph handling on, even with a value of 0.
    const bool paragraphs = !para_part.isEmpty();
    const double para_spacing = to_points(para_part, true);

    // The lines list.
    QStringList lines;
    const QString text_cell = ctx_.cell(7);
    // A row without text prints the run's number variable instead, as a single line.
    if (text_cell.isEmpty()) {
        lines.append(ctx_.language.get_text(ctx_.run.v_start + QStringLiteral("$number") + ctx_.run.v_end,
                                            QString(), QString()));
    } else {
        lines = fill_text(text_cell).split(ctx_.new_line);
    }

    f.y = origin(ctx_.cell(2), ctx_.ph);
    const double first_x = origin(ctx_.cell(1), ctx_.pw);
    // Tested before any drawing starts, so a refused field leaves nothing half done on the page.
    if (!reasonable(f.y) || !reasonable(first_x)) {
        ctx_.report(QStringLiteral("The position ") + ctx_.cell(1) + QStringLiteral(", ") + ctx_.cell(2) +
                    QStringLiteral(" lies outside any page; the field is not drawn."));
        return;
    }
    if (paragraphs) {
        for (const QString& l : lines) {
            if (l.trimmed().isEmpty()) ++f.blank_count;
            ctx_.yield();
        }
    }
    // A negative leading puts the last line, not the first, at the position given. Three lines at
    // -14 start 28 higher and then stand at +28, +14 and 0.
    if (f.leading < 0) {
        f.leading = -f.leading;
        f.y += static_cast<double>(lines.size() - 1 - f.blank_count) * f.leading;
    }

    const QString width_cell = ctx_.cell(5);
    bool wrapped_paragraph = false;
    pdf::Direction paragraph_direction = pdf::Direction::FirstStrong;
    // The sign is dropped from the measure because a "-" in this cell is a switch, read from the
    // cell's text in the loop below.
    f.max_width = to_points(width_cell, false);
    f.pitch = f.max_width;
    if (f.type == FieldType::Text) {
        if (f.max_width > 0) {
            set_font(ctx_.default_font, ctx_.default_type, ctx_.default_size);
            // A single line with a leading of its own is a paragraph and is wrapped at the full
            // size. Several lines, or a line without leading, are shrunk to a common size instead.
            if (lines.size() == 1 && f.leading > 0) {
                const QString paragraph = lines[0];
                lines = wrap_words(ctx_.default_font, ctx_.default_type, f.size, paragraph, f.max_width);
                // The lines of a paragraph take its direction.
                if (lines.size() > 1) {
                    wrapped_paragraph = true;
                    paragraph_direction = pdf::PdfEngine::ParagraphDirection(visible_text(paragraph));
                }
            }
            else
                f.size = common_fit_size(ctx_.default_font, ctx_.default_type, f.size, lines, f.max_width);
        }
        // Comes after the test above, for which a leading of 0 means no wrapping, and after the
        // fit, so it follows the reduced size: 10 gives 12.
        if (f.leading == 0 && !lines.isEmpty()) f.leading = 1.2 * f.size;
    }
    // Counted after wrapping, because place needs the number of lines really drawn.
    f.line_count = lines.size();
    f.align = ctx_.cell(3);
    f.angle = Module1::read_number(ctx_.cell(4));
    f.colours = ctx_.colour_spec(ctx_.cell(10), true);
    const ColourSpec& spec = *f.colours;
    const bool gradient = spec.fill.kind == ColourKind::Gradient;
    // Only this path obeys inline codes when drawing. A gradient, random colours, a size step,
    // kerning and fitting all need the line cluster by cluster.
    const bool segment_path = !gradient && f.type == FieldType::Text &&
                              spec.fill.kind != ColourKind::Random &&
                              spec.stroke.kind != ColourKind::Random && f.step == 0;

    for (const QString& text : lines) {
        // With paragraph handling on, an empty line moves down by the paragraph spacing in place
        // of the leading and draws nothing.
        if (paragraphs && text.isEmpty()) {
            f.y -= para_spacing;
            continue;
        }
        f.x = origin(ctx_.cell(1), ctx_.pw);
        // With a "-" before the width, each line starts again from the size in the cell and is
        // fitted by itself. Without it, a reduction made for one line stays for those after it.
        if (width_cell.startsWith(QLatin1Char('-'))) f.size = f.cell_size;
        set_font(ctx_.default_font, ctx_.default_type, f.size);

        Line line;
        line.text = text;
        // A wrapped line whose own first strong character would give it
        // another direction takes its paragraph's.
        if (wrapped_paragraph && pdf::PdfEngine::ParagraphDirection(visible_text(text)) != paragraph_direction)
            line.direction = paragraph_direction;
        // The segment path is left out because it lays out its own pieces, codes removed.
        if (!segment_path) line.laid = ctx_.pdf->LayOutText(text, line.direction);
        switch (f.type) {
        case FieldType::Text:
            if (f.step == 0) {
                line.width = get_string_width(ctx_.default_font, ctx_.default_type, f.size, text);
                // A text without a "." is measured as if one followed it, so "12" and "12.50" both
                // shift by the width of "12." and their whole numbers line up.
                if (first_letter(f.align) == QLatin1Char('D')) {
                    const qsizetype dot = text.indexOf(QLatin1Char('.'));
                    line.decimal_width = get_string_width(ctx_.default_font, ctx_.default_type, f.size,
                                                          (dot < 0 ? text : text.left(dot)) + QLatin1Char('.'));
                }
                // Catches lines that are still too wide, such as a long word left alone by the
                // wrap. draw_segment_line does not read this size and works out its own factor.
                if (f.max_width > 0 && line.width > f.max_width) {
                    f.size *= f.max_width / line.width;
                    set_font(ctx_.default_font, ctx_.default_type, f.size);
                    line.width = ctx_.pdf->GetTextWidth(text);
                }
            } else {
                // The first cluster is measured at the size set above, and each later one after
                // its step. Size and font are put back afterwards because the drawing loop starts
                // from them.
                double size = f.size;
                for (size_t i = 0; i < line.laid.clusters(); ++i) {
                    line.width += ctx_.pdf->GetClusterWidth(line.laid, i);
                    if (size + f.step > 0) size += f.step;
                    set_font(ctx_.default_font, ctx_.default_type, size);
                    ctx_.yield();
                }
                f.size = f.cell_size;
                set_font(ctx_.default_font, ctx_.default_type, f.size);
            }
            break;
        case FieldType::Kern:
            // The distance from the first anchor to the last: 5 clusters at a pitch of 20 span 80.
            // The lower bound keeps a line without clusters from getting a negative width.
            line.width = f.pitch * static_cast<double>(std::max<qsizetype>(qsizetype(line.laid.clusters()) - 1, 0));
            break;
        case FieldType::Fit:
            line.width = f.pitch;
            break;
        }
        ctx_.fscale = 1;
        // Paired with the restore below, so the moved axes, colours and clip of one line do not
        // reach the next, which is placed from the page's own axes again.
        ctx_.pdf->SaveGraphicState();
        if (gradient)
            draw_gradient_line(f, line);
        else if (segment_path)
            draw_segment_line(f, line);
        else
            draw_character_line(f, line);
        ctx_.pdf->RestoreGraphicState();
        f.y -= f.leading;
        ctx_.yield();
    }
    // The factor of a line fitted to its width ends with the line: what
    // comes after the field never reads it.
    ctx_.fscale = 1;
}

// ---- "Text Circle" ---------------------------------------------------------

void TextRenderer::write_var_ctext()
{
    if (!ctx_.pdf) return;
    Field f;
    const QString font_cell = ctx_.cell(8);
    const qsizetype star = font_cell.indexOf(QLatin1Char('*'));
    const QString family = star < 0 ? font_cell : font_cell.left(star);
    // Only the four basic styles are known to this field type; other names give 0.
    const std::int64_t style = star < 0 ? 0 : basic_style(QStringView(font_cell).mid(star + 1)).value_or(0);
    ctx_.check_font(family);
    const double size = Module1::read_number(ctx_.cell(9));
    if (!(size > 0) || !reasonable(size)) {
        ctx_.report(QStringLiteral("The font size \"") + ctx_.cell(9) +
                    QStringLiteral("\" is not a usable font size; the field is not drawn."));
        return;
    }
    set_font(family, style, size);

    const QString text_cell = ctx_.cell(7);
    // Lines are always split at "|" here, as the row's sixth cell holds the direction and the
    // spread instead of a line break.
    const QStringList lines = text_cell.isEmpty() ? QStringList{QString()}
                                                  : fill_text(text_cell).split(QLatin1Char('|'));
    const double y = origin(ctx_.cell(2), ctx_.ph);
    double radius = to_points(ctx_.cell(5), true);
    if (!reasonable(y) || !reasonable(origin(ctx_.cell(1), ctx_.pw)) || !reasonable(radius)) {
        ctx_.report(QStringLiteral("The position ") + ctx_.cell(1) + QStringLiteral(", ") + ctx_.cell(2) +
                    QStringLiteral(" or the radius ") + ctx_.cell(5) +
                    QStringLiteral(" lies outside any page; the field is not drawn."));
        return;
    }
    const QString dir_cell = ctx_.cell(6);
    // "C" sets the letters upright at the radius and steps one way round; anything else turns them
    // by 180 degrees and steps the other way.
    const double sign = eq(piece(dir_cell, QLatin1Char(','), 0), QLatin1String("C")) ? 1.0 : -1.0;
    const double spread = Module1::read_number(piece(dir_cell, QLatin1Char(','), 1));
    const QString align = ctx_.cell(3);
    const double angle = Module1::read_number(ctx_.cell(4));
    f.colours = ctx_.colour_spec(ctx_.cell(10), false);
    const ColourSpec& spec = *f.colours;
    const bool random_fill = spec.fill.kind == ColourKind::Random;
    const bool random_stroke = spec.stroke.kind == ColourKind::Random;
    bool radius_reported = false;

    for (const QString& line : lines) {
        const double x = origin(ctx_.cell(1), ctx_.pw);
        set_font(family, style, size);
        ctx_.fscale = 1;
        const double w = get_string_width(family, style, size, line);
        // Selected again because measuring a line with font codes may leave another font in force,
        // and the layout must be made in the field's font.
        set_font(family, style, size);
        const pdf::TextLine laid = ctx_.pdf->LayOutText(line);
        const qsizetype count = qsizetype(laid.clusters());
        ctx_.pdf->SaveGraphicState();
        // A circle of no size has no angles: the characters are then set
        // side by side at the centre rather than turned by a division by 0.
        const bool round = radius != 0 && std::isfinite(radius);
        if (!round && !radius_reported && !line.isEmpty()) {
            ctx_.report(QStringLiteral("The circle text radius is 0; the text is not turned."));
            radius_reported = true;
        }
        // The angle the text covers at its natural width, with 6.28 for two pi: 157 wide on a
        // radius of 100 is 157 / 628 * 360 = 90 degrees.
        const double natural = round ? w / (6.28 * radius) * 360.0 : 0.0;
        double total = natural;
        double gap = 0;
        // A spread above 0 fixes the whole angle, and the gaps share the difference. A spread of
        // 180 against a natural 90 with 10 clusters adds 90 / 9 = 10 degrees to each gap.
        if (spread > 0) {
            total = spread;
            gap = count > 1 ? (spread - natural) / static_cast<double>(count - 1) : 0.0;
        }
        set_colour(spec.fill, false, f);
        set_colour(spec.stroke, true, f);
        ctx_.pdf->TranslateCoords(x, y);
        ctx_.pdf->RotateCoords(angle, 0, 0);
        // The starting angle is turned back by half the covered angle for "C" and by all of it for
        // "R"; other letters start at the angle in the cell.
        const QChar a = first_letter(align);
        if (a == QLatin1Char('C'))
            ctx_.pdf->RotateCoords(total / 2 * sign, 0, 0);
        else if (a == QLatin1Char('R'))
            ctx_.pdf->RotateCoords(total * sign, 0, 0);
        set_state(spec, f);
        for (size_t i = 0; i < laid.clusters(); ++i) {
            if (random_fill) random_colour(false);
            if (random_stroke) random_colour(true);
            if (sign > 0) {
                ctx_.pdf->WriteTextCluster(0, radius, laid, i);
            } else {
                // The half turn has its own saved state, so that it does not mix with the rotation
                // that carries the loop from cluster to cluster.
                ctx_.pdf->SaveGraphicState();
                ctx_.pdf->TranslateCoords(0, radius);
                ctx_.pdf->RotateCoords(180, 0, 0);
                ctx_.pdf->WriteTextCluster(0, 0, laid, i);
                ctx_.pdf->RestoreGraphicState();
            }
            const double cw = ctx_.pdf->GetClusterWidth(laid, i);
            // Each cluster turns the axes by its share of the width: 15.7 out of 157 with a
            // natural angle of 90 gives 9 degrees, plus the gap. Without a radius or a width to
            // divide by, the pen moves sideways instead.
            if (round && w > 0)
                ctx_.pdf->RotateCoords(-(cw / w * natural + gap) * sign, 0, 0);
            else
                ctx_.pdf->TranslateCoords(cw, 0);
            ctx_.yield();
        }
        ctx_.pdf->RestoreGraphicState();
        // Each further line runs 1.2 sizes nearer the centre: radius 100 at size 10 is followed by
        // 88. The test for a radius of 0 is therefore made anew for each line.
        radius -= 1.2 * size;
        ctx_.yield();
    }
}

// ---- "Variable" ------------------------------------------------------------

void TextRenderer::write_var_variable()
{
    // Draws nothing and needs no PDF engine. The value is filled directly, not through fill_text,
    // so doubled parentheses stay as they are; an empty cell stores an empty value.
    QString value = ctx_.cell(7);
    if (!value.isEmpty()) {
        const QString record = ctx_.record();
        value = ctx_.language.fill(value, record);
    }
    ctx_.run.vars.set(ctx_.cell(1), value);
}

// ---- Spot colour spaces ----------------------------------------------------

void TextRenderer::create_spot()
{
    if (!ctx_.pdf) return;
    // The colour spaces belong to one document: made once for it, and made
    // afresh when a new document has begun (its page count starts again).
    const std::int64_t pages = ctx_.pdf->GetPageCount();
    const QString output = ctx_.pdf->GetOutputFile();
    // The spaces are kept only while the output file is the same and the page count has grown past
    // the one they were made at; in any other case they are built again.
    if (ctx_.spots.made && pages > ctx_.spots.made_at_pages && output == ctx_.spots.made_for) return;
    ctx_.spots.reset();
    // Marked before anything can fail, so a missing or unreadable list is not read and reported
    // again on each later page of the document.
    ctx_.spots.made = true;
    ctx_.spots.made_at_pages = pages;
    ctx_.spots.made_for = output;
    if (ctx_.spot_file.isEmpty()) return;

    QStringList lines;
    QString error;
    if (!settings::read_spot_lines(ctx_.spot_file, &lines, &error)) {
        ctx_.report(QStringLiteral("The colour list could not be read: ") + error);
        return;
    }
    QString func;
    for (const QString& raw : lines) {
        const settings::SpotLine line = settings::split_spot_line(raw);
        // Entries of type "0" get no colour space and no place in the list.
        if (line.type == QLatin1String("0")) continue;
        QString values = line.value;
        // Components may be parted by blanks or commas: "0 0.6 1 0" and "0,0.6,1,0" read alike.
        // Missing ones stay 0, and those after the fourth are ignored.
        values.replace(QLatin1Char(' '), QLatin1Char(','));
        const QStringList parts = values.split(QLatin1Char(','));
        std::array<double, 4> v{0, 0, 0, 0};
        for (int i = 0; i < 4 && i < parts.size(); ++i) v[static_cast<size_t>(i)] = Module1::read_number(parts[i]);
        ctx_.spots.names.append(line.name);
        // Added together with the name, so the two lists keep the same length and order even when
        // making the space fails; -1 marks a colour without a space.
        ctx_.spots.handles.push_back(-1);
        func.clear();
        Module1::CreateBlendFunction(func, {v[0], v[1], v[2], v[3]});
        const std::int64_t devn = ctx_.pdf->CreateDeviceNColorSpace({line.name}, func, 1, -1);
        ctx_.spots.handles.back() = devn;
        // The first failure ends the whole list, so the colours after it get no entry.
        if (devn < 0) {
            ctx_.report(QStringLiteral("The colour space of the spot colour ") + line.name +
                        QStringLiteral(" could not be made."));
            return;
        }
        // Fractions are cut, not rounded; a component beyond 0 to 1 is held
        // there before it becomes an integer.
        const auto cut = [](double f) { return static_cast<int>(std::trunc(std::clamp(f * 255.0, 0.0, 255.0))); };
        // The process colour that stands in for the spot ink, in bytes: 0.5 becomes 127.5 and is
        // cut to 127.
        const std::uint32_t alt = pdf::PdfEngine::CMYK(cut(v[0]), cut(v[1]), cut(v[2]), cut(v[3]));
        const std::int64_t sep = ctx_.pdf->CreateSeparationCS(line.name, 1, -1, alt);
        ctx_.pdf->AddDeviceNSeparations(devn, {line.name}, {sep});
    }
}

}  // namespace vd::render
