// The work-and-turn and work-and-tumble writers: pages alternate front and
// back; every sheet side carries fronts in one half and, across the centre
// gap, each back in the cell that mirrors its front.

#include <QStringList>

#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/output_files.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/pdf_helpers.h"

namespace imposition {

bool UpsWriter::write_turn() { return write_duplex(true); }

bool UpsWriter::write_tumble() { return write_duplex(false); }

bool UpsWriter::write_duplex(bool turn)
{
    if (!begin_output(false)) return false;
    if (pages_ % 2 == 1) return fail_exit(QStringLiteral("Page count is not even."));
    host_.set_caption(QStringLiteral("Reading page sizes."));
    host_.set_progress_value(0);
    host_.set_progress_maximum(pages_);
    host_.set_progress_visible(true);

    // Every page must have page 1's size, exactly.
    double w = 0, h = 0;
    if (!survey(SizeCheck::AllAsFirst, w, h)) return false;

    read_lengths(job_, st_);
    sheet_step(job_, st_, w, h);
    w = st_.p_w[1];
    h = st_.p_h[1];
    const qint64 r = st_.p_r[1];
    if (auto refusal = duplex_grid(job_, st_, turn, w, h, r)) return fail_exit(*refusal);

    host_.set_caption(QStringLiteral("Laying out pages."));
    host_.set_progress_value(0);
    host_.set_progress_maximum(st_.ipage.size() - 1);
    host_.set_progress_visible(true);
    for (qint64 k = 0; k < st_.ipage.size(); ++k)
        if (!duplex_side(turn, k, w, h)) return false;
    // The two writers end on captions of their own.
    return finish_output(turn ? QStringLiteral("Writing PDF.") : QStringLiteral("Writing PDF"));
}

bool UpsWriter::duplex_side(bool turn, qint64 k, double w, double h)
{
    host_.set_progress_value(k);
    start_sheet();
    job_colour_bar();
    outline_sheet();
    if (job_.sheet_centre) {
        // The line the sheet is turned over about (vertical) or tumbled
        // about (horizontal).
        pdf_.SetStrokeColor(colour_array(job_.cut_mark_color));
        if (turn) {
            pdf_.MoveTo(st_.osx / 2, 0);
            pdf_.LineTo(st_.osx / 2, st_.osy);
        } else {
            pdf_.MoveTo(0, st_.osy / 2);
            pdf_.LineTo(st_.osx, st_.osy / 2);
        }
        pdf_.StrokePath();
    }
    const double right = duplex_right_edge(st_, turn);
    if (job_.r_mark) {
        const double d = length_points(job_.r_offset, job_.pref_unit);
        registration_targets(st_.plm - d, right + d);
    }
    if (job_.top_strip)
        Module1::cmyk_strip(pdf_, st_.osx / 2, duplex_top_edge(st_, turn) + mm_points(5), 0, st_.plm);
    if (job_.side_lay) draw_side_lay();
    const qint64 sides = st_.ipage.size();
    // Work and tumble sets its description at 10 pt.
    job_description(right, turn ? field_number(job_.job_desc_size) : 10, k + 1, sides);

    // The cell walk: work and turn row by row from the bottom, each row from
    // the left; work and tumble column by column from the left, each column
    // from the bottom. The centre gap stands in for one gutter.
    const QStringList fields = st_.ipage[k].split(QLatin1Char(' '));
    const qint64 lines = turn ? st_.orow : st_.ocol;   // rows, or columns
    const qint64 along = turn ? st_.ocol : st_.orow;   // cells of a line
    const double line_step = turn ? st_.ch + st_.ogy : st_.cw + st_.ogx;
    const double cell_size = turn ? st_.cw : st_.ch, gutter = turn ? st_.ogx : st_.ogy;
    qint64 cell = 0;
    double across = turn ? st_.pbm : st_.plm;
    for (qint64 l = 1; l <= lines; ++l) {
        double on = turn ? st_.plm : st_.pbm;
        for (qint64 a = 1; a <= along; ++a) {
            const qint64 c = turn ? a : l, r = turn ? l : a;
            if (!duplex_cell(turn, ++cell, fields, turn ? on : across, turn ? across : on, c, r, w, h)) return false;
            on += cell_size + (a == along / 2 ? st_.cgap : gutter);
            host_.yield();
        }
        across += line_step;
        host_.yield();
    }

    if (job_.opa || job_.lmark) draw_opa();
    plate_description(k + 1, sides);
    host_.yield();
    return true;
}

bool UpsWriter::duplex_cell(bool turn, qint64 cell, const QStringList& fields, double x, double y, qint64 c,
                            qint64 r, double w, double h)
{
    const qint64 n = cell <= fields.size() ? typed_count(fields[cell - 1]) : 0;
    const qint64 p = n >= 0 && n < static_cast<qint64>(st_.p_p.size()) ? st_.p_p[static_cast<size_t>(n)] : 0;
    if (p <= 0) return true;  // a blank entry: an empty cell without marks
    qint64 templ = pdf_.ImportPage(p);
    if (templ < 0) return fail_exit(unreadable_page(st_.pdf_in, p));
    const qint64 rotation = st_.p_r[static_cast<size_t>(p)];
    if (rotation > 0) templ = pdf_.RotateTemplate(templ, rotation, false);

    pdf_.SaveGraphicState();
    pdf_.TranslateCoords(x, y);
    const bool turned = st_.turned();
    if (turn) {
        const bool back = c > st_.ocol / 2;
        if (turned) Module1::page_rotate(pdf_, job_.head ? 270 : 90, w, h);
        if (back && turned) Module1::page_rotate(pdf_, 180, w, h);
        if (back && job_.flip_back) Module1::page_rotate(pdf_, 180, w, h);
    } else {
        const bool back = r > st_.orow / 2;
        if (turned) Module1::page_rotate(pdf_, 90, w, h);
        if (back && !turned) Module1::page_rotate(pdf_, 180, w, h);
        if (back && job_.flip_back) Module1::page_rotate(pdf_, 180, w, h);
    }
    const bool placed = pdf_.PlaceTemplateEx(templ, 0, 0, w, h);
    pdf_.RestoreGraphicState();
    if (!placed) return fail_exit(unreadable_page(st_.pdf_in, p));
    if (job_.cut_marks) {
        st_.fb = QStringLiteral("f");
        draw_cut_marks(x, y, c, r);
    }
    return true;
}

}  // namespace imposition
