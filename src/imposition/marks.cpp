// The marks and texts of imposed sheets: the job colour bar, the sheet
// outline, the side registration targets, the job and plate descriptions,
// the cut and fold marks of the cells, the OPA and L marks, and the side-lay
// gauges. All are drawn in sheet coordinates on the open page.

#include <QFileInfo>

#include <algorithm>
#include <array>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"

namespace imposition {

namespace {

// The regular face, embedded, Unicode: every text of an imposed sheet.
constexpr qint64 kRegular = 1280;
constexpr qint64 kUnicode = 39;

bool is_text(const QString& value, const char* text)
{
    return value.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

}  // namespace

void UpsWriter::set_text_font(double size) { pdf_.SetFont(job_.default_font, kRegular, size, true, kUnicode); }

bool UpsWriter::front() const { return is_text(st_.fb, "f"); }

void UpsWriter::job_colour_bar()
{
    if (is_text(job_.job_color_picker, "None")) return;
    // A 5 mm bar along the sheet's whole right edge.
    const double bar = mm_points(5);
    pdf_.SetFillColor(colour_array(job_.job_color));
    pdf_.Rectangle(st_.osx - bar, 0, bar, st_.osy, 3);
}

void UpsWriter::outline_sheet()
{
    if (!job_.sheet_outline) return;
    pdf_.SetStrokeColor(colour_array(job_.cut_mark_color));
    pdf_.Rectangle(0, 0, st_.osx, st_.osy, 4);
}

void UpsWriter::registration_targets(double left, double right)
{
    // A 3 mm circle with a cross whose arms reach 1 mm beyond it, at half
    // the sheet's height, in the registration colour.
    const double r = mm_points(3) / 2;
    const double a = mm_points(1);
    const double yc = st_.osy / 2;
    pdf_.SetStrokeColor(1, 1, 1, 1);
    pdf_.SetLineWidth(0.25);
    pdf_.DrawCircle(left, yc, r, 4);
    pdf_.DrawCircle(right, yc, r, 4);
    pdf_.MoveTo(left + r + a, yc);
    pdf_.LineTo(left - r - a, yc);
    pdf_.MoveTo(left, yc - (a + r));
    pdf_.LineTo(left, yc + (a + r));
    pdf_.MoveTo(right - r - a, yc);
    pdf_.LineTo(right + r + a, yc);
    pdf_.MoveTo(right, yc - (a + r));
    pdf_.LineTo(right, yc + (a + r));
    pdf_.StrokePath();
}

void UpsWriter::job_description(double right_edge, double size, qint64 page, qint64 total)
{
    if (job_.job_desc.isEmpty()) return;
    const QString text = fill_description(job_.job_desc, QFileInfo(st_.pdf_in).fileName(), page, total);
    // One black line reading upward, 5 mm right of the layout and 5 mm
    // above its bottom edge. The font stays selected afterwards.
    set_text_font(size);
    pdf_.SaveGraphicState();
    pdf_.TranslateCoords(right_edge + mm_points(5), st_.pbm + mm_points(5));
    pdf_.RotateCoords(90, 0, 0);
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.WriteText(0, 0, text);
    pdf_.RestoreGraphicState();
}

void UpsWriter::plate_description(qint64 page, qint64 total)
{
    if (job_.plate_desc.isEmpty()) return;
    const QString text = fill_description(job_.plate_desc, QFileInfo(st_.pdf_in).fileName(), page, total);
    // Four touching 10 mm patches across the sheet's lower edge, each with
    // its letter in unprinted paper, then the line 20 mm below the sheet.
    struct Ink {
        const char* label;
        std::array<double, 4> colour;
    };
    static const Ink inks[] = {
        {"C", {1, 0, 0, 0}}, {"M", {0, 1, 0, 0}}, {"Y", {0, 0, 1, 0}}, {"K", {0, 0, 0, 1}}};
    set_text_font(36);
    const double patch = mm_points(10);
    double x = st_.osx / 2 - mm_points(20);
    const double y = -mm_points(5);
    for (const Ink& ink : inks) {
        const QString label = QString::fromLatin1(ink.label);
        pdf_.SetFillColor(ink.colour);
        pdf_.Rectangle(x, y, patch, patch, 3);
        pdf_.SetFillColor(0, 0, 0, 0);
        pdf_.WriteText(x + mm_points(5) - pdf_.GetTextWidth(label) / 2, y, label);
        x += patch;
    }
    set_text_font(field_number(job_.plate_desc_size));
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.WriteText((st_.osx - pdf_.GetTextWidth(text)) / 2, -mm_points(20), text);
}

qint64 UpsWriter::fold_count(const QString& text) const
{
    // The driver refuses larger counts; the bound also holds for callers
    // that come another way.
    return std::min(typed_count(text), kMaxFolds);
}

void UpsWriter::cell_marks(double x, double y, double w, double h, Edges edges, Folds folds)
{
    const qint64 height_folds = folds.height, width_folds = folds.width;
    pdf_.SetStrokeColor(colour_array(job_.cut_mark_color));
    pdf_.SaveGraphicState();
    pdf_.TranslateCoords(x, y);
    const double bl = st_.bl, bll = st_.bll, blo = st_.blo;
    // The marks of one edge at t = bl, at D - bl, then at the folds between.
    auto marks = [&](double length, qint64 folds, auto mark) {
        mark(bl);
        mark(length - bl);
        const double step = (length - bl - bl) / static_cast<double>(folds + 1);
        double t = bl;
        for (qint64 n = 0; n < folds; ++n) {
            t += step;
            mark(t);
        }
    };
    bool any = false;
    if (edges.left) {
        any = true;
        marks(h, height_folds, [&](double t) {
            pdf_.MoveTo(-blo, t);
            pdf_.LineTo(-blo - bll, t);
        });
    }
    if (edges.right) {
        any = true;
        marks(h, height_folds, [&](double t) {
            pdf_.MoveTo(w + blo, t);
            pdf_.LineTo(w + blo + bll, t);
        });
    }
    if (edges.bottom) {
        any = true;
        marks(w, width_folds, [&](double t) {
            pdf_.MoveTo(t, -blo);
            pdf_.LineTo(t, -blo - bll);
        });
    }
    if (edges.top) {
        any = true;
        marks(w, width_folds, [&](double t) {
            pdf_.MoveTo(t, h + blo);
            pdf_.LineTo(t, h + blo + bll);
        });
    }
    if (any) pdf_.StrokePath();
    pdf_.RestoreGraphicState();
}

UpsWriter::Folds UpsWriter::folds(bool added_cell) const
{
    // fold_v always divides the page's own height and fold_h its width,
    // however the cell stands; an added cell is turned against the grid.
    const bool page_upright = st_.turned() == added_cell;
    return {fold_count(page_upright ? job_.fold_v : job_.fold_h), fold_count(page_upright ? job_.fold_h : job_.fold_v)};
}

void UpsWriter::draw_cut_marks(double x, double y, qint64 col, qint64 row)
{
    const bool f = front(), b = is_text(st_.fb, "b");
    Edges e;
    e.left = job_.inner || (f && col == 1) || (b && col == st_.ocol);
    e.right = job_.inner || (f && col == st_.ocol) || (b && col == 1);
    e.bottom = job_.inner || row == 1;
    e.top = job_.inner || row == st_.orow;
    cell_marks(x, y, st_.cw, st_.ch, e, folds(false));
}

void UpsWriter::draw_ac_cut_marks(double x, double y, qint64 col, qint64 row)
{
    // A turned cell: ch wide, cw high.
    const bool f = front(), b = is_text(st_.fb, "b");
    Edges e;
    e.left = job_.inner || (b && col == 1);
    e.right = job_.inner || (f && col == st_.aocol);
    e.bottom = job_.inner || row == 1;
    e.top = job_.inner || row == st_.aorow;
    cell_marks(x, y, st_.ch, st_.cw, e, folds(true));
}

void UpsWriter::draw_ar_cut_marks(double x, double y, qint64 col, qint64 row)
{
    const bool f = front(), b = is_text(st_.fb, "b");
    Edges e;
    e.left = job_.inner || (f && col == 1) || (b && col == st_.aocol);
    e.right = job_.inner || (f && col == st_.aocol) || (b && col == 1);
    e.bottom = job_.inner;  // the bottom row faces the main grid's top row
    e.top = job_.inner || row == st_.aorow;
    cell_marks(x, y, st_.ch, st_.cw, e, folds(true));
}

void UpsWriter::draw_opa()
{
    // The sheet as laid out: with "Auto Sheet Size" the size fields hold no
    // number, and a typed sheet gives the same values.
    const QString& u = job_.pref_unit;
    const double W = st_.osx, H = st_.osy;
    const double S = length_points(job_.s_margin, u);
    const double T = length_points(job_.t_margin, u);
    const double r = length_points(field_number(job_.opa_dia) / 2, u);
    if (job_.opa) {
        const double M = length_points(job_.w_margin, u);
        const std::array<std::array<double, 2>, 4> centres{
            {{S + r, T + r}, {W - S - r, T + r}, {S + r, H - T - r}, {W - S - r, H - T - r}}};
        if (M > 0) {
            pdf_.SetFillColor(0, 0, 0, 0);
            for (const auto& c : centres) pdf_.DrawCircle(c[0], c[1], r + M, 3);
        }
        pdf_.SetFillColor(0, 0, 0, 1);
        for (const auto& c : centres) pdf_.DrawCircle(c[0], c[1], r, 3);
    }
    if (job_.lmark) {
        const double L = 2 * r;
        pdf_.SetStrokeColor(0, 0, 0, 1);
        // Each corner point with its arm along x (towards the vertical centre
        // line), then along y (towards the horizontal one).
        const std::array<std::array<double, 4>, 4> corners{{{S, T, S + L, T + L},
                                                            {W - S, T, W - S - L, T + L},
                                                            {S, H - T, S + L, H - T - L},
                                                            {W - S, H - T, W - S - L, H - T - L}}};
        for (const auto& c : corners) {
            pdf_.MoveTo(c[0], c[1]);
            pdf_.LineTo(c[2], c[1]);
            pdf_.MoveTo(c[0], c[1]);
            pdf_.LineTo(c[0], c[3]);
        }
        pdf_.StrokePath();
    }
}

void UpsWriter::draw_side_lay()
{
    const double long_tick = mm_points(25), short_tick = mm_points(20);
    const double half = mm_points(0.5), pitch = mm_points(1);
    const double figures = mm_points(25.5);
    pdf_.SetStrokeColor(colour_array(job_.cut_mark_color));
    pdf_.SaveGraphicState();
    pdf_.SetLineWidth(0.25);
    pdf_.TranslateCoords(mm_points(4), mm_points(30) + st_.pbm);
    set_text_font(5);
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
            const double len = k % 2 == 1 ? long_tick : short_tick;
            pdf_.MoveTo(x, 0);
            pdf_.LineTo(x, len);
            pdf_.MoveTo(x - half, 0);
            pdf_.LineTo(x - half, -len);
            x -= pitch;
        }
        pdf_.SetLineWidth(0.5);
        pdf_.MoveTo(0, 0);
        pdf_.LineTo(-mm_points(8.5), 0);
        pdf_.MoveTo(-mm_points(8), long_tick);
        pdf_.LineTo(-half, -long_tick);
        pdf_.StrokePath();
        pdf_.SetFillColor(0, 0, 0, 1);
        for (const Figure& f : table) {
            const QString text = QString::fromLatin1(gauge == 1 ? f.left : f.right);
            const double fx = f.x - pdf_.GetTextWidth(text) / 2;
            const double fy = f.upper ? figures : -figures - pdf_.GetAscent();
            pdf_.WriteText(fx, fy, text);
        }
        pdf_.TranslateCoords(st_.osx, 0);
    }
    pdf_.RestoreGraphicState();
}

}  // namespace imposition
