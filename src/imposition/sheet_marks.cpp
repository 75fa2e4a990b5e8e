/*
 * Draws the marks of an imposed sheet straight onto the open page of the PDF engine, each step
 * working from the sheet's lower-left corner. begin_sheet has to come first, since it appends the
 * page and moves the origin from the plate to the sheet. Lengths reach the engine in points, with
 * fixed sizes converted from millimetres. Cell marks and side-lay gauges shift the origin inside a
 * saved graphics state, so their shifts end with them. Other settings, such as colours and the
 * font, can carry over into the next step.
 */
#include "imposition/sheet_marks.h"

#include "imposition/fields.h"
#include "platform/pdf/pdf_engine.h"

namespace imposition {

namespace {

// The regular face, embedded, Unicode.
constexpr qint64 kRegular = 1280;
constexpr qint64 kUnicode = 39;

}  // namespace

void sheet_font(pdf::PdfEngine& pdf, const QString& font, double size)
{
    pdf.SetFont(font, kRegular, size, true, kUnicode);
}

void begin_sheet(pdf::PdfEngine& pdf, double osx, double osy, const Plate& plate)
{
    pdf.Append();
    pdf.SetColorSpace(1);
    if (plate.chosen) {
        pdf.SetPageWidth(plate.width);
        pdf.SetPageHeight(plate.height);
        // For a plate 1000 pt wide and a sheet 800 pt wide the origin moves 100 pt right. A sheet
        // wider than its plate gives a negative shift and hangs over both sides equally.
        pdf.TranslateCoords((plate.width - osx) / 2, plate.offset);
    } else {
        pdf.SetPageWidth(osx);
        pdf.SetPageHeight(osy);
    }
}

void colour_bar(pdf::PdfEngine& pdf, double osx, double osy, const Ink& colour)
{
    const double bar = mm_points(5);
    pdf.SetFillColor(colour);
    pdf.Rectangle(osx - bar, 0, bar, osy, 3);
}

void sheet_outline(pdf::PdfEngine& pdf, double osx, double osy, const Ink& colour)
{
    pdf.SetStrokeColor(colour);
    pdf.Rectangle(0, 0, osx, osy, 4);
}

void division_lines(pdf::PdfEngine& pdf, double osx, double osy, qint64 columns, qint64 rows, const Ink& colour,
                    const std::function<void()>& after_line)
{
    pdf.SetStrokeColor(colour);
    // Counting starts at 1 and stops before columns, so the sheet's own edges get no line: 3
    // columns on 900 pt give lines at 300 and 600, and a single column gives none.
    for (qint64 j = 1; j < columns; ++j) {
        const double x = static_cast<double>(j) * osx / static_cast<double>(columns);
        pdf.MoveTo(x, 0);
        pdf.LineTo(x, osy);
        pdf.StrokePath();
        // The default argument is an empty std::function, and calling one of those throws, hence
        // the test.
        if (after_line) after_line();
    }
    for (qint64 j = 1; j < rows; ++j) {
        const double y = static_cast<double>(j) * osy / static_cast<double>(rows);
        pdf.MoveTo(0, y);
        pdf.LineTo(osx, y);
        pdf.StrokePath();
        if (after_line) after_line();
    }
}

void registration_targets(pdf::PdfEngine& pdf, double left, double right, double y)
{
    const double r = mm_points(3) / 2;
    // Arms are measured from the centre: 1.5 mm of radius plus 1 mm beyond the circle makes 2.5
    // mm.
    const double a = r + mm_points(1);
    pdf.SetStrokeColor(kRegistration);
    pdf.SetLineWidth(0.25);
    pdf.DrawCircle(left, y, r, 4);
    pdf.DrawCircle(right, y, r, 4);
    pdf.MoveTo(left + a, y);
    pdf.LineTo(left - a, y);
    pdf.MoveTo(left, y - a);
    pdf.LineTo(left, y + a);
    pdf.MoveTo(right - a, y);
    pdf.LineTo(right + a, y);
    pdf.MoveTo(right, y - a);
    pdf.LineTo(right, y + a);
    pdf.StrokePath();
}

void cell_marks(pdf::PdfEngine& pdf, double x, double y, double w, double h, const CellEdges& edges,
                const CellMarks& m, const Ink& colour)
{
    // Set before the state is saved, so the colour outlives the restore at the end, as the header
    // promises.
    pdf.SetStrokeColor(colour);
    pdf.SaveGraphicState();
    pdf.TranslateCoords(x, y);
    const double bl = m.bl, bll = m.bll, blo = m.blo;
    // The marks of one edge of the given length: at bl and at length - bl,
    // at the folds between, then the spine marks about its middle.
    auto marks = [&](double length, qint64 folds, bool spine, auto mark) {
        mark(bl);
        mark(length - bl);
        if (folds >= 1) {
            // The trimmed length is shared among folds + 1 panels. With length 300, bl 10 and 3
            // folds the step is 280 / 4 = 70, which puts the marks at 80, 150 and 220.
            const double step = (length - bl - bl) / static_cast<double>(folds + 1);
            for (qint64 k = 1; k <= folds; ++k) mark(bl + static_cast<double>(k) * step);
        }
        // UpsWriter::cell_marks leaves half_spine at 0, so its cells get cut and fold marks only.
        if (spine && m.half_spine > 0) {
            const double s = m.half_spine, s8 = m.half_spine + mm_points(8);
            // The positions are mirrored about the middle: for length 300 and half a spine of 5
            // the inner pair falls at 145 and 155, and the outer pair 8 mm further out on either
            // side.
            for (double p : {length / 2 - s, length / 2 + s, length / 2 - s8, length / 2 + s8}) mark(p);
        }
    };
    bool any = false;
    // On all four edges blo is added in the outward direction and bll continues the same way, so a
    // negative blo starts the mark inside the cell while it still points outward.
    if (edges.left) {
        any = true;
        marks(h, m.folds_sides, m.spine_sides, [&](double t) {
            pdf.MoveTo(-blo, t);
            pdf.LineTo(-blo - bll, t);
        });
    }
    if (edges.right) {
        any = true;
        marks(h, m.folds_sides, m.spine_sides, [&](double t) {
            pdf.MoveTo(w + blo, t);
            pdf.LineTo(w + blo + bll, t);
        });
    }
    if (edges.bottom) {
        any = true;
        marks(w, m.folds_ends, m.spine_ends, [&](double t) {
            pdf.MoveTo(t, -blo);
            pdf.LineTo(t, -blo - bll);
        });
    }
    if (edges.top) {
        any = true;
        marks(w, m.folds_ends, m.spine_ends, [&](double t) {
            pdf.MoveTo(t, h + blo);
            pdf.LineTo(t, h + blo + bll);
        });
    }
    // With no edge chosen no path has been built, so there is nothing to stroke.
    if (any) pdf.StrokePath();
    pdf.RestoreGraphicState();
}

void cutter_marks(pdf::PdfEngine& pdf, const CutterMarks& c)
{
    const double W = c.width, H = c.height, S = c.side, T = c.top, r = c.radius;
    if (c.opa) {
        // Adding the radius to the margin makes each disc touch the margin line from inside: with
        // W 1000, S 20 and r 5 the centres lie at x 25 and 975, and the discs reach 20 and 980.
        const std::array<std::array<double, 2>, 4> centres{
            {{S + r, T + r}, {W - S - r, T + r}, {S + r, H - T - r}, {W - S - r, H - T - r}}};
        // The white discs go down before the black ones, which would otherwise be covered.
        if (c.white > 0) {
            pdf.SetFillColor(0, 0, 0, 0);
            for (const auto& p : centres) pdf.DrawCircle(p[0], p[1], r + c.white, 3);
        }
        pdf.SetFillColor(0, 0, 0, 1);
        for (const auto& p : centres) pdf.DrawCircle(p[0], p[1], r, 3);
    }
    if (c.lmark) {
        const double L = 2 * r;
        pdf.SetStrokeColor(0, 0, 0, 1);
        // Each corner point with its arm along x (towards the vertical centre
        // line), then along y (towards the horizontal one).
        const std::array<std::array<double, 4>, 4> corners{{{S, T, S + L, T + L},
                                                            {W - S, T, W - S - L, T + L},
                                                            {S, H - T, S + L, H - T - L},
                                                            {W - S, H - T, W - S - L, H - T - L}}};
        // The first two numbers are the corner, the last two the x where one arm ends and the y
        // where the other does. With S 20 and r 5 the lower-left arm along x runs from 20 to 30.
        for (const auto& p : corners) {
            pdf.MoveTo(p[0], p[1]);
            pdf.LineTo(p[2], p[1]);
            pdf.MoveTo(p[0], p[1]);
            pdf.LineTo(p[0], p[3]);
        }
        pdf.StrokePath();
    }
}

CutterMarks cutter_marks_of(double width, double height, const QString& s_margin, const QString& t_margin,
                            const QString& opa_dia, const QString& w_margin, bool opa, bool lmark,
                            const QString& unit)
{
    CutterMarks c;
    c.width = width;
    c.height = height;
    c.side = length_points(s_margin, unit);
    c.top = length_points(t_margin, unit);
    c.radius = length_points(field_number(opa_dia) / 2, unit);
    // Stays zero without OPA circles, so the margin field is not even read then.
    c.white = opa ? length_points(w_margin, unit) : 0;
    c.opa = opa;
    c.lmark = lmark;
    return c;
}

void side_lay_gauges(pdf::PdfEngine& pdf, double width, double bottom, const Ink& stroke, const Ink* label_fill,
                     const QString& font)
{
    const double long_tick = mm_points(25), short_tick = mm_points(20);
    const double half = mm_points(0.5), pitch = mm_points(1);
    const double figures = mm_points(25.5);
    pdf.SetStrokeColor(stroke);
    pdf.SaveGraphicState();
    pdf.SetLineWidth(0.25);
    // The origin sits 4 mm inside the left edge and the ticks run leftward from it, so the tick 4
    // mm along falls exactly on the sheet's edge.
    pdf.TranslateCoords(mm_points(4), mm_points(30) + bottom);
    sheet_font(pdf, font, 5);
    // The figures of the two gauges run opposite ways, so that "0.0" stands
    // inside the sheet on both.
    struct Figure {
        double x;
        bool upper;
        const char* left;
        const char* right;
    };
    const Figure table[] = {
        {0, true, "0.0", "8.0"},
        {-mm_points(4), true, "4.0", "4.0"},
        {-mm_points(8), true, "8.0", "0.0"},
        {-half, false, "0.5", "8.5"},
        {-mm_points(4.5), false, "4.5", "4.5"},
        {-mm_points(8.5), false, "8.5", "0.5"},
    };
    for (int gauge = 1; gauge <= 2; ++gauge) {
        double x = 0;
        for (int k = 1; k <= 9; ++k) {
            // Odd passes give the long ticks, at 0, 2, 4, 6 and 8 mm in the upper row and half a
            // millimetre further left in the lower. The figures in the table all stand at long
            // ticks.
            const double len = k % 2 == 1 ? long_tick : short_tick;
            pdf.MoveTo(x, 0);
            pdf.LineTo(x, len);
            pdf.MoveTo(x - half, 0);
            pdf.LineTo(x - half, -len);
            x -= pitch;
        }
        pdf.SetLineWidth(0.5);
        pdf.MoveTo(0, 0);
        pdf.LineTo(-mm_points(8.5), 0);
        // The diagonal joins the top of the last upper tick to the foot of the first lower one.
        pdf.MoveTo(-mm_points(8), long_tick);
        pdf.LineTo(-half, -long_tick);
        pdf.StrokePath();
        if (label_fill) pdf.SetFillColor(*label_fill);
        for (const Figure& f : table) {
            const QString text = QString::fromLatin1(gauge == 1 ? f.left : f.right);
            const double fx = f.x - pdf.GetTextWidth(text) / 2;
            // Text is placed by its baseline, so the lower figures drop by the ascent as well to
            // keep their tops clear of the ticks. Both this and the width above depend on the 5 pt
            // font selected earlier.
            const double fy = f.upper ? figures : -figures - pdf.GetAscent();
            pdf.WriteText(fx, fy, text);
        }
        // One sheet width to the right, the same drawing straddles the right edge, with its 4 mm
        // tick on that edge. The shift after the second gauge is undone by the restore.
        pdf.TranslateCoords(width, 0);
    }
    pdf.RestoreGraphicState();
}

void colour_patches(pdf::PdfEngine& pdf, double width, const QString& font)
{
    struct Patch {
        const char* label;
        Ink colour;
    };
    static const Patch patches[] = {
        {"C", {1, 0, 0, 0}}, {"M", {0, 1, 0, 0}}, {"Y", {0, 0, 1, 0}}, {"K", {0, 0, 0, 1}}};
    // The font must be selected before the loop, because GetTextWidth measures each letter in it.
    sheet_font(pdf, font, 36);
    const double patch = mm_points(10);
    // Four patches of 10 mm span 40 mm, so the row begins 20 mm left of the sheet's middle.
    double x = width / 2 - mm_points(20);
    const double y = -mm_points(5);
    for (const Patch& p : patches) {
        const QString label = QString::fromLatin1(p.label);
        pdf.SetFillColor(p.colour);
        pdf.Rectangle(x, y, patch, patch, 3);
        // Zero ink for the letter, set after the patch is filled; the next pass sets its own patch
        // colour again.
        pdf.SetFillColor(0, 0, 0, 0);
        pdf.WriteText(x + mm_points(5) - pdf.GetTextWidth(label) / 2, y, label);
        x += patch;
    }
}

}  // namespace imposition
