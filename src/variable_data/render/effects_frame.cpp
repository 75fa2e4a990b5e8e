/*
 * Gives the text effect renderers one view of the current field row and sets its font, colours and
 * graphics state on the PDF engine. The colour cell is parsed once on construction, while other
 * cells are read from the context on demand, so a frame must not outlive its row. Text is filled
 * from the record first and has its calls evaluated afterwards. A renderer sets colours before
 * drawing; a "Random" side is left alone by that step and needs random_colours for each drawn
 * unit.
 */
#include "variable_data/render/effects_frame.h"

#include <cmath>

#include "shared/units.h"
#include "variable_data/render/text_renderer.h"

namespace vd::render {

bool four_style(QStringView word, std::int64_t& flags)
{
    const std::optional<std::int64_t> v = basic_style(word);
    if (v) flags = *v;
    return v.has_value();
}

// The swap matters because the distribution requires lo <= hi. In write_var_rtext an angle limit
// of -30 asks for 30 to -30, and a negative last column gives a reversed range too.
std::int64_t draw(std::mt19937_64& source, std::int64_t lo, std::int64_t hi)
{
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<std::int64_t> d(lo, hi);
    return d(source);
}

// Takes one number from the run's source per call, so an added or dropped call changes the seeds
// of all later sources in a seeded run.
std::mt19937_64 new_source(vd::RunContext& run)
{
    return std::mt19937_64(run.rng()());
}

EffectsFrame::EffectsFrame(RenderContext& context)
    : ctx_(context), colours_(context.colour_spec(context.cell(10), false))
{
}

QString EffectsFrame::cell(int k) const
{
    return ctx_.cell(k);
}

double EffectsFrame::number(int k) const
{
    return Module1::read_number(cell(k));
}

// Empty parts keep their place: in "30,,R" field 1 is empty and field 2 is "R".
QString EffectsFrame::field(int k, QChar sep, int i) const
{
    const QString c = cell(k);
    const QStringList parts = c.split(sep);
    return i < parts.size() ? parts.at(i) : QString();
}

double EffectsFrame::signed_length(double value) const { return ctx_.signed_points(value); }

double EffectsFrame::absolute_length(double value) const { return ctx_.unsigned_points(value); }

// An empty cell means the middle of the page. On a page 600 points wide, "-20" in points gives 580
// under each rule. The rules differ when the value comes out as zero: "-0" stays at 0 under Sign
// but goes to 600 under Minus and SignOrMinus.
double EffectsFrame::origin(int k, double page, FarEdge rule) const
{
    const QString c = cell(k);
    if (c.isEmpty()) return page / 2;
    const double v = signed_length(Module1::read_number(c));
    const bool below = v < 0;
    const bool minus = c.startsWith(u'-');
    bool far = false;
    switch (rule) {
    case FarEdge::Sign: far = below; break;
    case FarEdge::Minus: far = minus; break;
    case FarEdge::SignOrMinus: far = below || minus; break;
    }
    return far ? v + page : v;
}

// The cell reads as name, "*", style word; a second "*" ends the word, so "Name*Bold*x" gives
// "Bold". With FourStyle a missing or unknown word leaves style 0.
EffectsFrame::Font EffectsFrame::font(Styles styles, double size) const
{
    Font f;
    const QString c = cell(8);
    const qsizetype star = c.indexOf(u'*');
    f.name = star < 0 ? c : c.left(star);
    const QString word = star < 0 ? QString() : c.mid(star + 1).section(u'*', 0, 0);
    if (styles == Styles::StyleName) {
        f.style = font_style(word);
    } else if (!four_style(word, f.style)) {
        f.style = 0;
    }
    f.size = size;
    return f;
}

// The returned handle is what write_var_ptext hands to TestGlyphs to look for characters the font
// lacks.
std::int64_t EffectsFrame::set_font(const Font& f) const
{
    ctx_.check_font(f.name);
    return ctx_.pdf->SetFont(f.name, f.style, f.size, true, 39);
}

QString EffectsFrame::get_text(const QString& text, const QString& record) const
{
    return ctx_.language.get_text(text, record, QString());
}

QString EffectsFrame::call_function(const QString& text) const
{
    return ctx_.language.call_function(text);
}

QString EffectsFrame::call_function_marked(const QString& text) const
{
    return text.contains(u"@@") ? call_function(text) : text;
}

// Lets a text carry literal square brackets. The renderers call it after filling, because "[" also
// opens the text language's own codes, such as "[$number]". Pairs are taken from the left, so
// "(((" becomes "[(".
QString EffectsFrame::brackets(QString text)
{
    text.replace(QStringLiteral("(("), QStringLiteral("["));
    text.replace(QStringLiteral("))"), QStringLiteral("]"));
    return text;
}

QString EffectsFrame::number_text() const
{
    return get_text(QStringLiteral("[$number]"), QString());
}

QStringList EffectsFrame::text_lines() const
{
    const QString text = cell(7);
    if (text.isEmpty())
        return {number_text()};
    // Filling comes before the cut, so a "|" inside a record value also starts a new line, while
    // one returned by a call below stays within its line. Empty lines are kept: "a||b" gives
    // three.
    const QString source = has_records() ? get_text(text, ctx_.run.var_data) : text;
    QStringList lines = source.split(u'|');
    for (QString& line : lines) {
        line = call_function_marked(line);
        yield();
    }
    return lines;
}

void EffectsFrame::side_colour(const vd::editor::ColourPart& side, bool fill) const
{
    using vd::editor::ColourKind;
    pdf::PdfEngine& p = *ctx_.pdf;
    switch (side.kind) {
    case ColourKind::None:
    // Neither kind sets anything, so the colour in force stays; random_colours supplies the random
    // ones later.
    case ColourKind::Random:
        return;
    case ColourKind::Spot: {
        const std::int64_t handle = ctx_.spots.find(side.spot_name);
        if (handle < 0) {
            // No colour space was made for this name: the colour in force
            // stays, and the card says so once.
            if (!spot_reported_) {
                // Fill and stroke share this flag, so if both name missing spots only the first is
                // reported for this frame.
                spot_reported_ = true;
                error(QStringLiteral("Spot colour ") + side.spot_name + QStringLiteral(" not found"));
            }
            return;
        }
        const std::uint8_t tint[4] = {255, 0, 0, 0};
        // The colour space is selected before the tint, since the tint's single component is a
        // value in that space.
        p.SetExtColorSpace(handle);
        if (fill) p.SetFillColorEx(tint, 1);
        else p.SetStrokeColorEx(tint, 1);
        return;
    }
    case ColourKind::Process:
    case ColourKind::Gradient:
        if (fill) p.SetFillColor(side.cmyk);
        else p.SetStrokeColor(side.cmyk);
        return;
    }
}

void EffectsFrame::fill_colour() const
{
    side_colour(colours_->fill, true);
}

void EffectsFrame::stroke_colour() const
{
    side_colour(colours_->stroke, false);
}

// The modes are the PDF text rendering modes: 0 fills, 1 strokes, 2 does both. "Random" counts as
// a colour here. With neither side set, the mode in force stays.
void EffectsFrame::draw_mode() const
{
    const bool fill = colours_->fill.kind != vd::editor::ColourKind::None;
    const bool stroke = colours_->stroke.kind != vd::editor::ColourKind::None;
    if (fill && !stroke) ctx_.pdf->SetTextDrawMode(0);
    else if (!fill && stroke) ctx_.pdf->SetTextDrawMode(1);
    else if (fill && stroke) ctx_.pdf->SetTextDrawMode(2);
}

// Overwrites just these five members, so anything else a renderer set through gstate() goes into
// the new state too.
void EffectsFrame::ext_gstate() const
{
    gstate_.FillAlpha = colours_->fill_alpha;
    gstate_.StrokeAlpha = colours_->stroke_alpha;
    gstate_.OverPrintFill = colours_->overprint;
    gstate_.OverPrintStroke = colours_->overprint;
    // Under PDF overprint mode 1 a zero CMYK component leaves the ink beneath it untouched.
    gstate_.OverPrintMode = colours_->overprint ? 1 : 0;
    ctx_.pdf->SetExtGState(ctx_.pdf->CreateExtGState(gstate_));
}

void EffectsFrame::line_width() const
{
    ctx_.pdf->SetLineWidth(colours_->stroke_width);
}

void EffectsFrame::apply_colours(Order order) const
{
    fill_colour();
    stroke_colour();
    if (order == Order::ModeFirst) {
        draw_mode();
        ext_gstate();
    } else {
        ext_gstate();
        draw_mode();
    }
    line_width();
}

// Components are tenths, so a draw of 7 gives 0.7. The fourth, black, stops at 0.3, which keeps
// the colours from going dark.
std::array<double, 4> EffectsFrame::random_colour(std::mt19937_64& source)
{
    std::array<double, 4> c;
    c[0] = draw(source, 0, 10) / 10.0;
    c[1] = draw(source, 0, 10) / 10.0;
    c[2] = draw(source, 0, 10) / 10.0;
    c[3] = draw(source, 0, 3) / 10.0;
    return c;
}

// Fill is drawn before stroke, and a side that is not "Random" takes no numbers. In
// write_var_rtext the same source also picks places and angles, so changing the draws here moves
// the characters of a seeded run.
void EffectsFrame::random_colours(std::mt19937_64& source) const
{
    if (colours_->fill.kind == vd::editor::ColourKind::Random)
        ctx_.pdf->SetFillColor(random_colour(source));
    if (colours_->stroke.kind == vd::editor::ColourKind::Random)
        ctx_.pdf->SetStrokeColor(random_colour(source));
}

// The first letter places horizontally and the last vertically, so a single "C" centres both ways.
// The null character of an empty cell matches no letter.
QChar EffectsFrame::align_first() const
{
    const QString a = cell(3);
    return a.isEmpty() ? QChar() : a.at(0).toUpper();
}

QChar EffectsFrame::align_last() const
{
    const QString a = cell(3);
    return a.isEmpty() ? QChar() : a.at(a.size() - 1).toUpper();
}

void EffectsFrame::error(const QString& message) const
{
    ctx_.report(message);
}

void EffectsFrame::yield() const
{
    ctx_.yield();
}

// The context is shared with the rest of the run, so its default font and scale are borrowed and
// put back. An early return added in between would leave this font as the "$df" default for later
// text.
double EffectsFrame::measure(const Font& start, const QString& line) const
{
    // The text renderer's measure, at scale 1 and with "$df" going back to
    // the font the measure starts with.
    const QString font = ctx_.default_font;
    const std::int64_t type = ctx_.default_type;
    const double size = ctx_.default_size;
    const double scale = ctx_.fscale;
    ctx_.default_font = start.name;
    ctx_.default_type = start.style;
    ctx_.default_size = start.size;
    ctx_.fscale = 1;
    const double width = TextRenderer(ctx_).get_string_width(start.name, start.style, start.size, line);
    ctx_.default_font = font;
    ctx_.default_type = type;
    ctx_.default_size = size;
    ctx_.fscale = scale;
    return width;
}

}  // namespace vd::render
