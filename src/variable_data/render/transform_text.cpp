// "Text Transform": the field text written line by line under a tilt, slant
// and height matrix, on top of the placement, rotation and alignment of the
// line; in a plain, spot or random colour written run by run with inline
// font and colour codes or character by character, or in a gradient painted
// inside the glyph outlines.

#include <cmath>
#include <vector>

#include "shared/helpers.h"
#include "shared/units.h"
#include "variable_data/render/gradient.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/render/transform_renderers.h"

namespace vd::render {

namespace {

using vd::editor::ColourKind;
using Font = EffectsFrame::Font;

bool code_is(QStringView run, QStringView code)
{
    return run.size() >= 3 && run.left(3).compare(code, Qt::CaseInsensitive) == 0;
}

class TransformWriter {
public:
    explicit TransformWriter(RenderContext& context)
        : ctx_(context), f_(context), pdf_(*context.pdf), spec_(context.colour_spec(context.cell(10), true))
    {
        yield_fn_ = [this] { f_.yield(); };
    }

    void run();

private:
    struct Line {
        QString text;
        double x = 0, y = 0, w = 0;
        Font font;   // the font the line starts with
        Font saved;  // "$df" returns to it
        double size_step = 0;
    };

    QString line_text(const QString& line) const
    {
        return EffectsFrame::brackets(f_.get_text(line, f_.record()));
    }
    Font cell_font(double size) const { return f_.font(EffectsFrame::Styles::StyleName, size); }
    double width_limit() const { return std::fabs(f_.signed_length_cell(5)); }

    void open_bracket()
    {
        pdf_.SaveGraphicState();
        pdf_.SetMatrix(pdf::PdfMatrix(1, t_, sk_, ht_, 0, 0));
    }
    void close_bracket() { pdf_.RestoreGraphicState(); }
    void place(const Line& line)
    {
        pdf_.TranslateCoords(line.x, line.y);
        pdf_.RotateCoords(f_.number(4), 0, 0);
        const QChar align = f_.align_first();
        if (align == u'C') pdf_.TranslateCoords(-line.w / 2, 0);
        else if (align == u'R') pdf_.TranslateCoords(-line.w, 0);
    }

    void gradient_line(const Line& line);
    void run_line(Line& line);
    void character_line(const Line& line);

    RenderContext& ctx_;
    EffectsFrame f_;
    pdf::PdfEngine& pdf_;
    std::shared_ptr<const vd::editor::ColourSpec> spec_;
    double t_ = 0, sk_ = 0, ht_ = 0;
    double size_ = 0;
    QString remembered_fill_;
    std::vector<std::int64_t> shadings_;
    std::function<void()> yield_fn_;
};

void TransformWriter::run()
{
    const double base = Module1::read_number(f_.field(9, u'+', 0));
    size_ = base;
    f_.set_font(cell_font(size_));
    t_ = Module1::read_number(f_.field(6, u',', 0));
    sk_ = Module1::read_number(f_.field(6, u',', 1));
    ht_ = Module1::read_number(f_.field(6, u',', 2));
    double line_step = 0;

    const QString text = f_.cell(7);
    const bool skip_empty = text.startsWith(QStringLiteral("-|"));
    QStringList lines;
    if (text.isEmpty()) {
        lines.append(f_.number_text());
    } else {
        if (f_.has_records()) {
            QString t = f_.get_text(text, ctx_.run.var_data);
            qsizetype lead = 0;
            while (lead < t.size() && t.at(lead) == u'|') {
                ++lead;
                f_.yield();
            }
            t.remove(0, lead);
            // Every run of "|" becomes one.
            QString collapsed;
            collapsed.reserve(t.size());
            for (qsizetype i = 0; i < t.size(); ++i) {
                if (t.at(i) == u'|' && !collapsed.isEmpty() && collapsed.back() == u'|') continue;
                collapsed.append(t.at(i));
            }
            f_.yield();
            lines = collapsed.split(u'|');
        } else {
            lines = f_.get_text(text, QString()).split(u'|');
        }
        for (QString& line : lines) {
            line = f_.call_function_marked(line);
            f_.yield();
        }
    }
    double y = f_.origin_y(EffectsFrame::FarEdge::SignOrMinus);
    if (skip_empty && !lines.isEmpty()) lines.removeFirst();

    // The common fit: no line wider than the limit at the size reached.
    const double limit = width_limit();
    if (limit > 0) {
        for (const QString& line : lines) {
            const double w = f_.measure(cell_font(size_), line_text(line));
            if (w > limit) {
                size_ = size_ * limit / w;
                f_.set_font(cell_font(size_));
            }
            f_.yield();
        }
    }
    if (line_step == 0 && !lines.isEmpty()) line_step = 1.2 * size_;

    const bool fit_each = f_.cell(5).startsWith(u'-');
    for (const QString& raw : lines) {
        Line line;
        line.text = line_text(raw);
        if (skip_empty && line.text.isEmpty()) {
            f_.yield();
            continue;
        }
        line.x = f_.origin_x(EffectsFrame::FarEdge::SignOrMinus);
        line.y = y;
        if (fit_each) size_ = base;
        line.size_step = Module1::read_number(f_.field(9, u'+', 1));
        Font font = cell_font(size_);
        f_.set_font(font);
        if (line.size_step == 0) {
            line.w = f_.measure(font, line.text);
            const double lim = width_limit();
            if (lim > 0 && line.w > lim) {
                size_ = size_ * lim / line.w;
                font.size = size_;
                f_.set_font(font);
                line.w = pdf_.GetTextWidth(line.text);
            }
        } else {
            size_ = base;
            font.size = size_;
            f_.set_font(font);
            line.w = 0;
            const pdf::TextLine laid = pdf_.LayOutText(line.text);
            for (size_t i = 0; i < laid.clusters(); ++i) {
                line.w += pdf_.GetClusterWidth(laid, i);
                if (size_ + line.size_step > 0) {
                    size_ += line.size_step;
                    font.size = size_;
                    f_.set_font(font);
                }
                f_.yield();
            }
            size_ = base;
            font.size = size_;
            f_.set_font(font);
        }
        line.font = font;
        line.saved = font;

        pdf_.SaveGraphicState();
        if (spec_->fill.kind == ColourKind::Gradient && spec_->gradient) {
            gradient_line(line);
        } else if (spec_->fill.kind != ColourKind::Random && spec_->stroke.kind != ColourKind::Random &&
                   line.size_step == 0) {
            run_line(line);
        } else {
            character_line(line);
        }
        pdf_.RestoreGraphicState();
        y -= line_step;
        f_.yield();
    }
}

void TransformWriter::gradient_line(const Line& line)
{
    const vd::editor::GradientSpec& g = *spec_->gradient;
    const double a = f_.number(4);
    const double ca = Module1::cos_deg(a), sa = Module1::sin_deg(a);
    const double w = line.w, s = line.font.size;
    const QChar align = f_.align_first();
    const QString dir = g.direction();
    const auto stops = g.stops();
    if (g.linear()) {
        const bool along = dir == u"0" || dir == u"180";
        Point start{line.x, line.y};
        Point unit{ca, sa};
        double length = w;
        if (along) {
            // A letter other than "L", "C" or "R" is drawn from the start, as "L".
            if (align == u'C') start = {line.x - (w / 2) * ca, line.y - (w / 2) * sa};
            else if (align == u'R') start = {line.x - w * ca, line.y - w * sa};
        } else {
            const double d = pdf_.GetDescent();
            start = {line.x + d * sa, line.y - d * ca};
            unit = {-sa, ca};
            length = s;
        }
        shadings_.clear();
        if (dir == u"0")
            make_axial(pdf_, stops, start, unit, length, Extend::FirstSegment, shadings_, yield_fn_);
        else if (dir == u"90")
            make_axial(pdf_, stops, start, unit, length, Extend::None, shadings_, yield_fn_);
        else if (dir == u"180" || dir == u"270")
            make_axial(pdf_, ordered_stops(stops, true), start, unit, length, Extend::None, shadings_, yield_fn_);
    } else {
        Point centre{line.x + (w / 2) * ca, line.y + (w / 2) * sa};
        if (align == u'C') centre = {line.x, line.y};
        else if (align == u'R') centre = {line.x - (w / 2) * ca, line.y - (w / 2) * sa};
        make_rings(pdf_, stops, centre, w / 2, w / 2, Extend::None, shadings_, yield_fn_);
    }

    place(line);
    const QString stroke = g.stroke();
    if (stroke.compare(u"None", Qt::CaseInsensitive) == 0) {
        pdf_.SetTextDrawMode(7);
    } else {
        pdf_.SetStrokeColor(vd::editor::parse_colour_value(stroke));
        pdf_.SetTextDrawMode(5);
    }
    pdf::PdfExtGState& gs = f_.gstate();
    gs.FillAlpha = vd::editor::opacity_alpha(g.values[8]);
    gs.StrokeAlpha = vd::editor::opacity_alpha(g.values[9]);
    pdf_.SetExtGState(pdf_.CreateExtGState(gs));

    open_bracket();
    double pen = 0;
    const pdf::TextLine laid = pdf_.LayOutText(line.text);
    for (size_t i = 0; i < laid.clusters(); ++i) {
        pdf_.WriteTextCluster(pen, 0, laid, i);
        pen += pdf_.GetClusterWidth(laid, i);
        f_.yield();
    }
    apply_shadings(pdf_, shadings_, yield_fn_);
    close_bracket();
}

void TransformWriter::run_line(Line& line)
{
    f_.fill_colour();
    if (spec_->fill.kind == ColourKind::Process) remembered_fill_ = spec_->fill.text;
    f_.stroke_colour();
    place(line);
    f_.draw_mode();
    f_.ext_gstate();
    f_.line_width();

    // The text pieces, each with the font and the colour the codes before
    // it leave (the colour a code sets, or none: the row's own).
    struct Colour {
        bool row_fill = false;
        QString text;
    };
    struct Segment {
        Font font;
        int colour = -1;
    };
    std::vector<pdf::PdfTextPiece> pieces;
    std::vector<Segment> segments;
    std::vector<Colour> colours;
    bool colour_pending = false;
    bool back_to_row_fill = false;
    int colour_in_force = -1;
    QString fill_text = spec_->fill.text;
    Font font = line.font;
    for (const QString& piece : line.text.split(u'~')) {
        const QStringView arg = QStringView(piece).mid(3);
        if (code_is(piece, u"$fn")) {
            font.name = arg.toString();
        } else if (code_is(piece, u"$fs")) {
            font.size = Module1::read_number(arg);
        } else if (code_is(piece, u"$ft")) {
            four_style(arg, font.style);
        } else if (code_is(piece, u"$df")) {
            font = line.saved;
        } else if (code_is(piece, u"$cc")) {
            fill_text = arg.toString();
            colour_pending = true;
            back_to_row_fill = false;
        } else if (code_is(piece, u"$dc")) {
            fill_text = remembered_fill_;
            colour_pending = true;
            // A spot fill has no colour value text to return to: its own
            // colour comes back.
            back_to_row_fill = remembered_fill_.isEmpty() && spec_->fill.kind == ColourKind::Spot;
        } else {
            if (colour_pending) {
                colours.push_back({back_to_row_fill, fill_text});
                colour_in_force = int(colours.size()) - 1;
                colour_pending = false;
            }
            pieces.push_back({piece, font.name, font.style, font.size});
            segments.push_back({font, colour_in_force});
        }
        f_.yield();
    }
    // One line: its runs from left to right, each in its piece's font and
    // colour.
    const pdf::TextLine laid = pdf_.LayOutPieces(pieces);
    std::vector<int> colour_of;
    for (const Segment& seg : segments) colour_of.push_back(seg.colour);
    write_segment_runs(
        laid, colour_of,
        [&](size_t a, size_t b) {
            const Font &x = segments[a].font, &y = segments[b].font;
            return x.name == y.name && x.style == y.style && x.size == y.size;
        },
        [&](int c) {
            if (c < 0 || colours[size_t(c)].row_fill) f_.fill_colour();
            else pdf_.SetFillColor(vd::editor::parse_colour_value(colours[size_t(c)].text));
        },
        [&](size_t k) { f_.set_font(segments[k].font); },
        [&](size_t r) {
            open_bracket();
            pdf_.WriteTextRun(0, 0, laid, r);
            close_bracket();
            f_.yield();
        });
    // The size reached carries over into the next line of the field.
    size_ = font.size;
}

void TransformWriter::character_line(const Line& line)
{
    place(line);
    f_.fill_colour();
    f_.stroke_colour();
    f_.draw_mode();
    f_.ext_gstate();
    f_.line_width();

    std::mt19937_64 source = new_source(ctx_.run);
    open_bracket();
    double pen = 0;
    Font font = line.font;
    // Each cluster of the line laid out as one, from left to right.
    f_.set_font(font);
    const pdf::TextLine laid = pdf_.LayOutText(line.text);
    for (size_t i = 0; i < laid.clusters(); ++i) {
        f_.random_colours(source);
        if (line.size_step != 0) {
            f_.set_font(font);
            pdf_.WriteTextCluster(pen, 0, laid, i);
            pen += pdf_.GetClusterWidth(laid, i);
            if (font.size + line.size_step > 0) font.size += line.size_step;
        } else {
            pdf_.WriteTextCluster(pen, 0, laid, i);
            pen += pdf_.GetClusterWidth(laid, i);
        }
        f_.yield();
    }
    close_bracket();
}

}  // namespace

void write_var_text_transform(RenderContext& context)
{
    TransformWriter(context).run();
}

}  // namespace vd::render
