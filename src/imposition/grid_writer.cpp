// The grid N-up writer: one sheet per input page, the page repeated in every
// cell of the sheet's grid.

#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/output_files.h"
#include "imposition/sheet_marks.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/pdf_helpers.h"

namespace imposition {

bool UpsWriter::write_pdf()
{
    if (!begin_output(true)) return false;
    host_.set_caption(QStringLiteral("Reading page sizes."));

    // Each back must match its front exactly.
    double pw = 0, ph = 0;
    if (!survey(job_.duplex ? SizeCheck::Pairs : SizeCheck::None, pw, ph)) return false;

    read_lengths(job_, st_);
    sheet_step(job_, st_, pw, ph);  // an automatic sheet fits the last page

    host_.set_caption(QStringLiteral("Laying out pages."));
    host_.set_progress_value(0);
    host_.set_progress_maximum(pages_);
    host_.set_progress_visible(true);
    for (qint64 i = 1; i <= pages_; ++i) {
        host_.set_progress_value(i);
        const qint64 templ = pdf_.ImportPage(i);
        if (templ < 0) return fail_exit(unreadable_page(st_.pdf_in, i));
        pw = st_.p_w[static_cast<size_t>(i)];
        ph = st_.p_h[static_cast<size_t>(i)];
        if (auto refusal = grid_page(job_, st_, pw, ph)) return fail_exit(*refusal);
        start_sheet();
        grid_sheet_marks();
        const double grid_right = st_.plm + st_.ocol * st_.cw + (st_.ocol - 1) * st_.ogx;
        job_description(grid_right, field_number(job_.job_desc_size), i, pages_);
        // A page that cannot be drawn in a cell leaves no sheet of blank cells.
        if (!place_cells(i, templ, pw, ph)) return fail_exit(unreadable_page(st_.pdf_in, i));
        plate_description(i, pages_);
        host_.yield();
    }
    return finish_output(QStringLiteral("Writing PDF."));
}

void UpsWriter::grid_sheet_marks()
{
    job_colour_bar();
    outline_sheet();
    // The lines divide the sheet (not the grid) into ocol columns and orow
    // rows.
    if (job_.sheet_centre) division_lines(pdf_, st_.osx, st_.osy, st_.ocol, st_.orow, colour_array(job_.cut_mark_color));
    const double grid_right = st_.plm + st_.ocol * st_.cw + (st_.ocol - 1) * st_.ogx;
    const double grid_top = st_.pbm + st_.orow * st_.ch + (st_.orow - 1) * st_.ogy;
    if (job_.r_mark) {
        const double d = length_points(job_.r_offset, job_.pref_unit);
        registration_targets(st_.plm - d, grid_right + d);
    }
    if (job_.top_strip) Module1::cmyk_strip(pdf_, st_.osx / 2, grid_top + mm_points(5), 0, st_.plm);
    if (job_.side_lay) draw_side_lay();
}

bool UpsWriter::back_side(qint64 page) const { return job_.duplex && page % 2 == 0; }

bool UpsWriter::place_cells(qint64 page, qint64 templ, double pw, double ph)
{
    if (st_.p_r[static_cast<size_t>(page)] > 0)
        templ = pdf_.RotateTemplate(templ, st_.p_r[static_cast<size_t>(page)], false);
    const bool flip = page % 2 == 0 && job_.flip_back;

    auto place = [&](double x, double y, auto turn) {
        pdf_.SaveGraphicState();
        pdf_.TranslateCoords(x, y);
        turn();
        const bool placed = pdf_.PlaceTemplateEx(templ, 0, 0, pw, ph);
        pdf_.RestoreGraphicState();
        return placed;
    };

    // The main grid; a back mirrors its front about the sheet's vertical
    // centre line (column 1 is then the rightmost cell).
    double y = st_.pbm;
    for (qint64 r = 1; r <= st_.orow; ++r) {
        const bool back = back_side(page);
        st_.fb = back ? QStringLiteral("b") : QStringLiteral("f");
        double x = back ? st_.osx - st_.plm - st_.cw : st_.plm;
        for (qint64 c = 1; c <= st_.ocol; ++c) {
            const bool placed = place(x, y, [&] {
                if (st_.turned()) {
                    Module1::page_rotate(pdf_, flip ? 270 : 90, pw, ph);
                    if (job_.head && c % 2 == 0) Module1::page_rotate(pdf_, 180, pw, ph);
                } else {
                    if (flip) Module1::page_rotate(pdf_, 180, pw, ph);
                    if (job_.head && r % 2 == 0) Module1::page_rotate(pdf_, 180, pw, ph);
                }
            });
            if (!placed) return false;
            if (job_.cut_marks) draw_cut_marks(x, y, c, r);
            x = back_side(page) ? x - st_.ogx - st_.cw : x + st_.cw + st_.ogx;
            host_.yield();
        }
        y += st_.ch + st_.ogy;
        host_.yield();
    }

    // The added block holds the page a quarter turned: a cell ch wide and
    // cw high, ogy between its columns and ogx between its rows.
    auto turn_added = [&] {
        if (!back_side(page) || job_.flip_back) pdf_.RotateCoords(90, ph, 0);
        else pdf_.RotateCoords(270, 0, pw);
    };
    if (st_.add_col) {
        double x = back_side(page) ? st_.plm : st_.plm + st_.ocol * st_.cw + (st_.ocol - 1) * st_.ogx + st_.ogy;
        for (qint64 a = 1; a <= st_.aocol; ++a) {
            double yy = (st_.osy - st_.aorow * st_.cw - (st_.aorow - 1) * st_.ogx) / 2;
            for (qint64 b = 1; b <= st_.aorow; ++b) {
                if (!place(x, yy, turn_added)) return false;
                if (job_.cut_marks) draw_ac_cut_marks(x, yy, a, b);
                yy += st_.cw + st_.ogx;
                host_.yield();
            }
            x += st_.ch + st_.ogy;
            host_.yield();
        }
    }
    if (st_.add_row) {
        double yy = st_.pbm + st_.orow * st_.ch + (st_.orow - 1) * st_.ogy + st_.ogx;
        for (qint64 b = 1; b <= st_.aorow; ++b) {
            const double s = (st_.osx - st_.aocol * st_.ch - (st_.aocol - 1) * st_.ogy) / 2;
            double x = back_side(page) ? st_.osx - s - st_.ch : s;
            for (qint64 a = 1; a <= st_.aocol; ++a) {
                if (!place(x, yy, turn_added)) return false;
                if (job_.cut_marks) draw_ar_cut_marks(x, yy, a, b);
                x = back_side(page) ? x - st_.ogy - st_.ch : x + st_.ch + st_.ogy;
                host_.yield();
            }
            yy += st_.cw + st_.ogx;
            host_.yield();
        }
    }

    if (job_.opa || job_.lmark) draw_opa();
    return true;
}

}  // namespace imposition
