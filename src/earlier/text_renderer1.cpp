/*
 * Fills a text row, splits it into lines and writes them down from the row's anchor. draw()
 * settles what holds for the whole block, then draw_line() measures a line and sends it down one
 * of three branches: gradient, segments with inline codes, or character by character. The branches
 * share the font, size step, leading and anchor kept in the object, so a size changed in one line
 * can carry over to the next. A change to that font reaches the PDF's selected font through
 * set_font().
 */
#include "earlier/text_renderer1.h"

#include <cmath>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "shared/helpers.h"
#include "shared/units.h"
#include "variable_data/render/gradient.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"
#include "variable_data/render/text_renderer.h"

namespace earlier {

namespace {

using vd::editor::ColourKind;
using vd::editor::ColourPart;
using vd::render::field;
using vd::render::num;
using vd::render::same;
using vd::render::marks_detail::FromFar;
using vd::render::marks_detail::position;

// The kind decides what cell 5 means: the widest a line may be for Text and InWords, the distance
// from one character to the next for Kern, the whole width of the line for Fit.
enum class Kind { Text, Kern, Fit, InWords, Other };

struct Font {
    QString name;
    std::int64_t style = 0;
    double size = 0;
};

QChar first_letter(const QString& s) { return s.isEmpty() ? QChar() : s.front().toUpper(); }
QChar last_letter(const QString& s) { return s.isEmpty() ? QChar() : s.back().toUpper(); }

// Saves the graphics state of a line and restores it however the line ends.
class LineState {
public:
    explicit LineState(pdf::PdfEngine& pdf) : pdf_(pdf) { pdf_.SaveGraphicState(); }
    ~LineState() { pdf_.RestoreGraphicState(); }
    LineState(const LineState&) = delete;
    LineState& operator=(const LineState&) = delete;

private:
    pdf::PdfEngine& pdf_;
};

class Text1 {
public:
    explicit Text1(vd::render::RenderContext& ctx) : ctx_(ctx), pdf_(*ctx.pdf), measure_(ctx) {}
    void draw();

private:
    struct Line {
        QString text;
        double width = 0;
    };

    double spts(QStringView cell) const
    {
        return Module1::read_number(Module1::spoints(num(cell), ctx_.pref_unit));
    }
    double pts(QStringView cell) const { return Module1::read_number(Module1::points(num(cell), ctx_.pref_unit)); }
    void set_font(const Font& f) { pdf_.SetFont(f.name, f.style, f.size, true, 39); }
    double width_of(const QString& text) { return measure_.get_string_width(font_.name, font_.style, font_.size, text); }
    // Cell 8 holds name and style parted by "*". The size is left alone, so a size reduced to fit
    // the width survives this call at the next line.
    void read_font()
    {
        const QString cell = ctx_.cell(8);
        font_.name = field(cell, u'*', 1);
        font_.style = vd::render::font_style(field(cell, u'*', 2));
    }
    double cell_size() const { return num(field(ctx_.cell(9), u'+', 1)); }
    bool is_text() const { return kind_ == Kind::Text || kind_ == Kind::InWords; }

    void prepare_lines();
    void fit_block();
    void draw_line(const QString& text);
    void measure_line(Line& line);

    void place(const Line& line, bool decimal, bool vertical);
    void set_colour(ColourPart part, bool stroke, bool keep_random);
    void set_draw_mode(const vd::editor::ColourSpec& spec);
    void set_state(const vd::editor::ColourSpec& spec);

    void gradient_line(const Line& line, const QString& fill);
    void coded_line(const Line& line, const vd::editor::ColourSpec& spec);
    void character_line(const Line& line, const vd::editor::ColourSpec& spec);
    void write_characters(const Line& line, bool random_fill, bool random_stroke, bool growing);

    vd::render::RenderContext& ctx_;
    pdf::PdfEngine& pdf_;
    vd::render::TextRenderer measure_;  // the text measure with inline codes

    Kind kind_ = Kind::Other;
    Font font_;
    Font saved_;             // the line's font, for "$df"
    double step_ = 0;        // size step of the growing size
    double leading_ = 0;
    bool has_gap_ = false;   // the Leading cell names a blank-line gap
    double gap_ = 0;
    int blank_count_ = 0;
    QStringList lines_;
    double x_ = 0, y_ = 0;   // anchor point of the line
    double decimal_width_ = 0;
    QString default_colour_;  // the process fill, for "$dc"
};

void Text1::draw()
{
    // Field type.
    QString type = ctx_.cell(0);
    if (type.startsWith(QLatin1String("H_"), Qt::CaseInsensitive)) type = type.mid(2);
    kind_ = same(type, u"Text")        ? Kind::Text
            : same(type, u"Text Kern") ? Kind::Kern
            : same(type, u"Text Fit")  ? Kind::Fit
            : same(type, u"In Words")  ? Kind::InWords
                                       : Kind::Other;
    // The measure works at the sizes it is given.
    ctx_.fscale = 1;
    font_.size = cell_size();
    read_font();
    set_font(font_);

    // Up to three parts split by commas: leading, blank-line gap and line marker. "14,6,#" gives
    // 14, 6 and "#"; without a third part "|" splits the lines.
    const QString leading_cell = ctx_.cell(6);
    const QString marker = field(leading_cell, u',', 3);
    ctx_.new_line = marker.isEmpty() ? QStringLiteral("|") : marker;
    leading_ = kind_ == Kind::Text || kind_ == Kind::Kern || kind_ == Kind::Fit ? spts(field(leading_cell, u',', 1)) : 0;
    has_gap_ = !field(leading_cell, u',', 2).isEmpty();
    gap_ = spts(field(leading_cell, u',', 2));
    prepare_lines();

    y_ = position(ctx_, ctx_.cell(2), ctx_.ph, FromFar::DashOrNegative);

    blank_count_ = 0;
    if (has_gap_) {
        for (const QString& l : std::as_const(lines_)) {
            if (l.trimmed().isEmpty()) ++blank_count_;
            ctx_.yield();
        }
    }
    // A negative leading raises the first baseline so that, without blank-line gaps, the last line
    // lands on the anchor: three lines at -12 start 24 higher and then step down by 12.
    if (leading_ < 0) {
        leading_ = -leading_;
        y_ += double(lines_.size() - 1 - blank_count_) * leading_;
    }
    if (is_text()) fit_block();

    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString text = lines_[i];
        // With a gap set, an empty line moves down by the gap instead of the leading. For lines A,
        // empty, B from 100 with leading 12 and gap 5, B stands at 83; without a gap it stands at
        // 76.
        if (has_gap_ && text.isEmpty()) {
            y_ -= gap_;
            continue;
        }
        draw_line(text);
        y_ -= leading_;
        ctx_.yield();
    }
}

void Text1::prepare_lines()
{
    lines_.clear();
    const QString cell = ctx_.cell(7);
    if (cell.isEmpty()) {
        lines_.append(ctx_.language.get_text(QStringLiteral("[$number]"), QString(), QString()));
        return;
    }
    const QString record = ctx_.run.filedata.isEmpty() ? QString() : ctx_.run.var_data;
    QString text = ctx_.language.fill(cell, record);
    // Double parentheses become square brackets after fill() has run, so the brackets made here
    // are printed and not read as field markers. Splitting comes last, so a line marker inside
    // filled data breaks the line as well.
    text.replace(QLatin1String("(("), QLatin1String("["));
    text.replace(QLatin1String("))"), QLatin1String("]"));
    lines_ = text.split(ctx_.new_line);
}

// Wraps a single line at its blanks, or shrinks the size until every line
// fits the maximum width; gives a leading of 0 its default.
void Text1::fit_block()
{
    const double max_width = pts(ctx_.cell(5));
    if (max_width > 0) {
        font_.size = cell_size();
        read_font();
        set_font(font_);
        // A single line wraps when a leading is given; several lines, or a leading of 0, get one
        // common size for the block. In Words ignores the cell's leading and arrives here with 0,
        // so it shrinks and does not wrap.
        if (lines_.size() == 1 && leading_ > 0) {
            lines_ = measure_.wrap_words(font_.name, font_.style, font_.size, lines_[0], max_width);
        } else {
            font_.size = measure_.common_fit_size(font_.name, font_.style, font_.size, lines_, max_width);
        }
    }
    // Computed after the fit, so it follows the reduced size: 10 shrunk to 8 gives a leading of
    // 9.6, not 12.
    if (leading_ == 0 && !lines_.isEmpty()) leading_ = 1.2 * font_.size;
}

void Text1::measure_line(Line& line)
{
    const double pitch = pts(ctx_.cell(5));
    // The line's clusters, where they count.
    const bool clusters = kind_ == Kind::Kern || (is_text() && step_ != 0);
    const pdf::TextLine laid = clusters ? pdf_.LayOutText(line.text) : pdf::TextLine();
    const qsizetype count = qsizetype(laid.clusters());
    switch (kind_) {
    case Kind::Text:
    case Kind::InWords:
        if (step_ == 0) {
            line.width = width_of(line.text);
            // Align "D" puts the decimal point on the anchor, so the part before the first "." is
            // measured on its own: "12" for "12.50".
            decimal_width_ = width_of(field(line.text, u'.', 1));
            const double max_width = pts(ctx_.cell(5));
            // A line still too wide is scaled in proportion: 100 wide at size 10 with a limit of
            // 80 gives size 8. The reduced size stays in font_ for the lines after it.
            if (max_width > 0 && line.width > max_width) {
                font_.size = max_width / line.width * font_.size;
                set_font(font_);
                line.width = pdf_.GetTextWidth(line.text);
            }
        } else {
            line.width = 0;
            // The size steps here as it does in write_characters(), and the two loops must stay
            // alike or the alignment uses a wrong width. Size 10 with step 2 measures three
            // characters at 10, 12 and 14.
            for (size_t i = 0; i < laid.clusters(); ++i) {
                line.width += pdf_.GetClusterWidth(laid, i);
                // A negative step stops before the size reaches 0: from 10 with step -3 it goes
                // 10, 7, 4, 1 and stays at 1.
                if (font_.size + step_ > 0) font_.size += step_;
                set_font(font_);
                ctx_.yield();
            }
            font_.size = cell_size();
            set_font(font_);
        }
        break;
    // The width runs from the first character's position to the last one's: five characters at
    // pitch 10 span 40.
    case Kind::Kern: line.width = pitch * double(count - 1); break;
    case Kind::Fit: line.width = pitch; break;
    case Kind::Other: break;
    }
}

void Text1::draw_line(const QString& text)
{
    x_ = position(ctx_, ctx_.cell(1), ctx_.pw, FromFar::DashOrNegative);
    // A width cell beginning with "-" starts each line at the cell's size; otherwise a size
    // changed in an earlier line, for example by an inline code, carries on.
    if (ctx_.cell(5).startsWith(QLatin1Char('-'))) font_.size = cell_size();
    step_ = num(field(ctx_.cell(9), u'+', 2));
    read_font();
    set_font(font_);
    Line line{text};
    measure_line(line);
    // Taken after measuring, so "$df" goes back to the size that fits the width and not to the
    // cell's.
    saved_ = font_;

    // Placement, colours and the gradient's text clip are undone at every way out, the early
    // return included, so the next line starts from the coordinates the row began with.
    LineState state(pdf_);
    const QString colour_cell = ctx_.cell(10);
    const QString fill = field(colour_cell, u',', 1);
    if (vd::editor::is_gradient_text(fill)) {
        gradient_line(line, fill);
        return;
    }
    const auto spec = ctx_.colour_spec(colour_cell, false);
    // The coded branch reads the inline codes and writes whole runs. A random colour or a size
    // step changes at each character, so Text leaves this branch for them; In Words stays in it
    // regardless.
    const bool coded = (spec->fill.kind != ColourKind::Random && spec->stroke.kind != ColourKind::Random &&
                        kind_ == Kind::Text && step_ == 0) ||
                       kind_ == Kind::InWords;
    if (coded)
        coded_line(line, *spec);
    else
        character_line(line, *spec);
}

// ---- Plain path ------------------------------------------------------------

void Text1::place(const Line& line, bool decimal, bool vertical)
{
    // The origin moves to the anchor first and is turned there; the shifts after it run along the
    // turned axes, so the alignment follows the rotation.
    pdf_.TranslateCoords(x_, y_);
    pdf_.RotateCoords(num(ctx_.cell(4)), 0, 0);
    const QString align = ctx_.cell(3);
    const QChar h = first_letter(align);
    if (h == u'C')
        pdf_.TranslateCoords(-(line.width / 2), 0);
    else if (h == u'R')
        pdf_.TranslateCoords(-line.width, 0);
    else if (h == u'D' && decimal)
        pdf_.TranslateCoords(-decimal_width_, 0);
    // The gradient branch skips the vertical shift, as its shading points are worked out from x_
    // and y_ without one.
    if (!vertical) return;
    // Every line gets the same shift, since y_ already steps down: three lines with leading 12
    // rise by 12 for "C" and 24 for "B". An Align of just "C" is first and last letter at once and
    // centres both ways.
    const double n = double(lines_.size() - 1 - blank_count_);
    const QChar v = last_letter(align);
    if (v == u'C')
        pdf_.TranslateCoords(0, n * leading_ / 2);
    else if (v == u'B')
        pdf_.TranslateCoords(0, n * leading_);
}

// A fill or stroke of the Color cell: "None" sets nothing, "S-" a spot colour
// of the colour list (a name not in it is reported), a colour value text its
// four fractions. "Random" is drawn per character (keep_random) or, on the
// coded branch, read as a colour value text.
void Text1::set_colour(ColourPart part, bool stroke, bool keep_random)
{
    if (part.kind == ColourKind::Random) {
        if (keep_random) return;
        part.kind = ColourKind::Process;
    }
    vd::render::set_colour(ctx_, part, stroke);
}

void Text1::set_draw_mode(const vd::editor::ColourSpec& spec)
{
    const bool fill = spec.fill.kind != ColourKind::None;
    const bool stroke = spec.stroke.kind != ColourKind::None;
    // 2 fills and strokes, 0 fills, 1 strokes; with both colours "None" the mode in force stays.
    if (fill || stroke) pdf_.SetTextDrawMode(fill && stroke ? 2 : fill ? 0 : 1);
}

void Text1::set_state(const vd::editor::ColourSpec& spec)
{
    set_draw_mode(spec);
    vd::render::set_opacity(ctx_, num(spec.item(4)) / 100, num(spec.item(5)) / 100, spec.item(6) == QLatin1String("1"));
    pdf_.SetLineWidth(num(spec.item(3)));
}

void Text1::coded_line(const Line& line, const vd::editor::ColourSpec& spec)
{
    set_colour(spec.fill, false, false);
    const bool process_fill = spec.fill.kind == ColourKind::Process || spec.fill.kind == ColourKind::Random;
    if (process_fill) default_colour_ = spec.fill.text;
    set_colour(spec.stroke, true, false);
    place(line, true, true);
    set_state(spec);

    using vd::render::InlineCode;
    // A colour code takes effect at the next text segment, so of several in a row the last one
    // counts.
    bool colour_pending = false;
    QString colour = spec.fill.text;
    // The text segments, each with the font and the colour the codes
    // before it leave (the colour a code sets, or none: the line's own).
    struct Segment {
        Font font;
        int colour = -1;
    };
    // pieces and segments must grow together: the callbacks below use one index for both.
    std::vector<pdf::PdfTextPiece> pieces;
    std::vector<Segment> segments;
    QStringList colours;
    // -1 stands for the line's own fill, in force until the first colour code; other values index
    // colours.
    int colour_in_force = -1;
    for (QStringView seg : QStringView(line.text).split(u'~')) {
        const QStringView arg = seg.mid(3);
        switch (vd::render::inline_code(seg)) {
        case InlineCode::Fn: font_.name = arg.toString(); break;
        case InlineCode::Fs: font_.size = num(arg); break;
        case InlineCode::Ft:
            if (auto s = vd::render::basic_style(arg)) font_.style = *s;
            break;
        case InlineCode::Df: font_ = saved_; break;
        case InlineCode::Cc: colour = arg.toString(); colour_pending = true; break;
        case InlineCode::Dc: colour = default_colour_; colour_pending = true; break;
        case InlineCode::None: {
            if (colour_pending) {
                colours << colour;
                colour_in_force = int(colours.size()) - 1;
                colour_pending = false;
            }
            pieces.push_back({seg.toString(), font_.name, font_.style, font_.size});
            segments.push_back({font_, colour_in_force});
            break;
        }
        }
        ctx_.yield();
    }
    // One line: its runs from left to right, each in its segment's font and
    // colour.
    const pdf::TextLine laid = pdf_.LayOutPieces(pieces);
    std::vector<int> colour_of;
    for (const Segment& seg : segments) colour_of.push_back(seg.colour);
    vd::render::write_segment_runs(
        laid, colour_of,
        [&](size_t a, size_t b) {
            const Font &x = segments[a].font, &y = segments[b].font;
            return x.name == y.name && x.style == y.style && x.size == y.size;
        },
        [&](int c) {
            // Runs go from left to right, which can differ from the order of the segments. A run
            // with no code colour may therefore follow a coloured one and needs the line's own
            // fill set again.
            if (c >= 0) pdf_.SetFillColor(vd::editor::parse_colour_value(colours[c]));
            else set_colour(spec.fill, false, false);
        },
        [&](size_t k) { set_font(segments[k].font); },
        [&](size_t r) {
            pdf_.WriteTextRun(0, 0, laid, r);
            ctx_.yield();
        });
    // The font of the last segment stays selected, as it was written last.
    if (!segments.empty()) set_font(segments.back().font);
}

void Text1::character_line(const Line& line, const vd::editor::ColourSpec& spec)
{
    // The measure may have left a font of an inline code selected.
    set_font(font_);
    place(line, false, true);
    set_colour(spec.fill, false, true);
    set_colour(spec.stroke, true, true);
    set_state(spec);
    // Kern and Fit keep one size even when the size cell holds a step, as the pitch or the width
    // sets their spacing.
    write_characters(line, spec.fill.kind == ColourKind::Random, spec.stroke.kind == ColourKind::Random,
                     kind_ != Kind::Kern && kind_ != Kind::Fit && step_ != 0);
}

// One character at a time: on the pitch ("Text Kern"), spread over the
// width ("Text Fit"), each a size step larger (growing), or side by side.
void Text1::write_characters(const Line& line, bool random_fill, bool random_stroke, bool growing)
{
    const double pitch = pts(ctx_.cell(5));
    // The line laid out as one: its clusters from left to right.
    const pdf::TextLine laid = pdf_.LayOutText(line.text);
    const QChar anchor = vd::render::kern_anchor(ctx_.cell(3));
    const double spread =
        kind_ == Kind::Fit ? vd::render::fit_spacing(pdf_, pitch, line.text, qsizetype(laid.clusters())) : 0;
    ColourPart random;
    random.kind = ColourKind::Random;
    double pen = 0;
    for (size_t i = 0; i < laid.clusters(); ++i) {
        if (random_fill) vd::render::set_colour(ctx_, random, false);
        if (random_stroke) vd::render::set_colour(ctx_, random, true);
        if (growing) set_font(font_);
        const double w = pdf_.GetClusterWidth(laid, i);
        if (kind_ == Kind::Kern) {
            // The pen marks the character's anchor, not its left edge: at pitch 10 with "C",
            // characters 6 wide start at -3, 7 and 17.
            pdf_.WriteTextCluster(anchor == u'C' ? pen - w / 2 : anchor == u'R' ? pen - w : pen, 0, laid, i);
            pen += pitch;
        } else {
            pdf_.WriteTextCluster(pen, 0, laid, i);
            pen += w + spread;
        }
        if (growing && font_.size + step_ > 0) font_.size += step_;
        ctx_.yield();
    }
}

// ---- Gradient path ---------------------------------------------------------

void Text1::gradient_line(const Line& line, const QString& fill)
{
    // GetDescent() and the writing below work with the selected font, and measuring may have left
    // another one selected.
    set_font(font_);
    const vd::editor::GradientSpec g = vd::editor::parse_gradient_spec(fill);
    const double a = num(ctx_.cell(4));
    const double s = Module1::sin_deg(a), c = Module1::cos_deg(a);
    const double W = line.width;
    const QChar h = first_letter(ctx_.cell(3));
    const QString choice = g.direction();
    const bool along = choice == QLatin1String("0") || choice == QLatin1String("180");
    const auto yield = [this] { ctx_.yield(); };

    // The start of the axis: along the baseline from the line's start (an
    // Align other than "C" or "R" starts at the anchor), or across it from
    // the descent.
    vd::render::Point start{x_, y_};
    if (along) {
        // With the anchor at x 200, width 100 and angle 0, the axis starts at 150 for "C", 100 for
        // "R" and 200 otherwise.
        if (h == u'C')
            start = {x_ - c * W / 2, y_ - s * W / 2};
        else if (h == u'R')
            start = {x_ - c * W, y_ - s * W};
    } else {
        // At angle 0 the axis starts at x_, y_ - d and runs straight up over one font size.
        const double d = pdf_.GetDescent();
        start = {x_ + d * s, y_ - d * c};
    }
    std::vector<std::int64_t> shadings;
    const std::vector<vd::editor::GradientStop> stops = g.stops();
    if (g.linear()) {
        // Opposite directions share one axis: "180" is "0" and "270" is "90" with the colour stops
        // reversed.
        const bool reversed = choice == QLatin1String("180") || choice == QLatin1String("270");
        if (along)
            vd::render::make_axial(pdf_, vd::render::ordered_stops(stops, reversed), start, {c, s}, W,
                       choice == QLatin1String("0") ? vd::render::Extend::FirstSegment : vd::render::Extend::None,
                       shadings, yield);
        else if (choice == QLatin1String("90") || choice == QLatin1String("270"))
            vd::render::make_axial(pdf_, vd::render::ordered_stops(stops, reversed), start, {-s, c}, font_.size,
                       vd::render::Extend::None, shadings, yield);
    } else {
        // The rings centre on the middle of the line, half a width along the baseline from a left
        // anchor.
        vd::render::Point centre{x_ + c * W / 2, y_ + s * W / 2};
        if (h == u'C')
            centre = {x_, y_};
        else if (h == u'R')
            centre = {x_ - c * W / 2, y_ - s * W / 2};
        vd::render::make_rings(pdf_, stops, centre, W / 2, W / 2, vd::render::Extend::None, shadings, yield);
    }

    // The shading points already hold anchor, angle and alignment, worked out in the coordinates
    // from before this move.
    place(line, false, false);
    const QString stroke = g.stroke();
    // Mode 7 adds the glyphs to the clip without painting them; mode 5 strokes them as well.
    if (same(stroke, u"None")) {
        pdf_.SetTextDrawMode(7);
    } else {
        pdf_.SetStrokeColor(vd::editor::parse_colour_value(stroke));
        pdf_.SetTextDrawMode(5);
    }
    vd::render::set_opacity(ctx_, num(g.fill_opacity()) / 100, num(g.stroke_opacity()) / 100, false);
    write_characters(line, false, false, false);
    // The shadings show through the clip the glyphs made, so the text must be written first. The
    // clip ends when draw_line() restores the line's state.
    vd::render::apply_shadings(pdf_, shadings, yield);
}

}  // namespace

void write_var_text1(vd::render::RenderContext& ctx)
{
    // Text1 binds a reference to *ctx.pdf, so a context without a PDF has to end here.
    if (!ctx.pdf) return;
    ctx.forget_missing_glyphs();
    Text1(ctx).draw();
    ctx.report_missing_glyphs();
}

}  // namespace earlier
