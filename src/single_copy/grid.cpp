#include "single_copy/grid.h"

#include <algorithm>
#include <cmath>

#include "imposition/fields.h"
#include "imposition/layout.h"

namespace singlecopy {

using imposition::field_number;
using imposition::fit_count;
using imposition::length_points;

bool ScJob::may_turn_grid() const
{
    return auto_rotate && auto_rotate_caption == QLatin1String("Auto Rotate");
}

bool ScJob::turn_every_page() const { return auto_rotate && auto_rotate_caption == QLatin1String("Rotate"); }

void read_marks(const ScJob& job, ScLayout& st)
{
    imposition::mark_lengths(job, st.bl, st.bll, st.blo);
    st.ebl = job.ext_bleed;
}

QString fit_refusal_message() { return QStringLiteral("Unable to fit the pages on the number of sheets given."); }

std::optional<qint64> fit_to_sheets(const ScJob& job, ScLayout& st, double page_w, double page_h, qint64 page_total)
{
    const double sheets = field_number(job.no_pg);
    const double per_side = static_cast<double>(page_total) / (job.duplex ? 2.0 : 1.0);
    // Each search widens the grid one column (or row) at a time, the page
    // shrinking to fit, until the sheets hold every page. It cannot end
    // without a sheet, and it stops when a step leaves no room for a page or
    // the grid has more columns (rows) than there are pages.
    double factor = 0;
    auto search = [&](bool columns_first) {
        st.rocol = st.rorow = 1;
        while (sheets * static_cast<double>(st.rocol) * static_cast<double>(st.rorow) < per_side) {
            if (sheets <= 0 || st.rocol > page_total || st.rorow > page_total) return false;
            if (columns_first) {
                ++st.rocol;
                factor = (st.opx - static_cast<double>(st.rocol - 1) * st.ogx) / static_cast<double>(st.rocol) / page_w;
                st.rorow = fit_count((st.opy + st.ogy) / (factor * page_h + st.ogy));
            } else {
                ++st.rorow;
                factor = (st.opy - static_cast<double>(st.rorow - 1) * st.ogy) / static_cast<double>(st.rorow) / page_h;
                st.rocol = fit_count((st.opx + st.ogx) / (factor * page_w + st.ogx));
            }
            if (!std::isfinite(factor) || factor <= 0 || st.rocol < 0 || st.rorow < 0) return false;
        }
        return true;
    };
    if (!search(true)) return std::nullopt;
    // Sheets that already hold every page need no scale: 100 %.
    qint64 percent = factor > 0 ? static_cast<qint64>(std::floor(100 * factor)) : 100;
    if (!search(false)) return std::nullopt;
    if (factor > static_cast<double>(percent) / 100) percent = static_cast<qint64>(std::floor(100 * factor));
    return percent;
}

std::optional<QString> sheet_grid(ScJob& job, ScLayout& st, double& page_w, double& page_h, qint64 page_total,
                                  bool* fitted)
{
    const QString& u = job.pref_unit;
    if (fitted) *fitted = false;

    // Gutters: the uniform ones are the leading numbers of the fields.
    st.gsx = job.xg.isEmpty() ? QStringList{QStringLiteral("0")} : job.xg.split(QLatin1Char(','));
    st.gsy = job.yg.isEmpty() ? QStringList{QStringLiteral("0")} : job.yg.split(QLatin1Char(','));
    st.gax.clear();
    st.gay.clear();
    st.ogx = length_points(job.xg, u);
    st.ogy = length_points(job.yg, u);

    // The sheet and the print area; the print area gives up the cut-mark
    // allowance once.
    const double allowance = job.cut_marks && st.bll + st.blo > 0 ? st.bll + st.blo : 0;
    if (!job.auto_size) {
        st.osx = length_points(job.sh_wd, u);
        st.osy = length_points(job.sh_ht, u);
        st.opx = length_points(job.prt_wd, u);
        st.opy = length_points(job.prt_ht, u);
    }
    imposition::auto_sheet(job.auto_size, job.columns, job.rows, 2 * allowance, allowance, st, page_w, page_h);

    // From here on the size of page 1, without an external bleed.
    page_w = st.p_w.size() > 1 ? st.p_w[1] : 0;
    page_h = st.p_h.size() > 1 ? st.p_h[1] : 0;

    if (job.fit_to_page) {
        if (job.rows.isEmpty() && job.columns.isEmpty()) return imposition::rows_or_columns_message();
        imposition::fit_to_grid(job.columns, job.rows, st.opx, st.opy, st.ogx, st.ogy, page_w, page_h);
    }
    if (job.fit_page) {
        const std::optional<qint64> percent = fit_to_sheets(job, st, page_w, page_h, page_total);
        if (!percent) return fit_refusal_message();
        job.scale_x = QString::number(*percent);
        job.percent = true;
        if (fitted) *fitted = true;
    }
    imposition::scale_page(job.scale_x, job.scale_y, job.percent, u, page_w, page_h);
    return imposition::grid_counts(job.columns, job.rows, job.may_turn_grid(), job.turn_every_page(), st, page_w,
                                   page_h);
}

void place_grid(const ScJob& job, ScLayout& st)
{
    const QString& u = job.pref_unit;
    const double cols = static_cast<double>(st.ocol), rows = static_cast<double>(st.orow);
    const double grid_w = cols * st.cw + (cols - 1) * st.ogx;
    if (!job.left_margin.isEmpty()) st.plm = length_points(job.left_margin, u);
    // The back's grid stands as far from the right edge as the front's from
    // the left.
    st.plmb = job.duplex ? st.osx - grid_w - st.plm : st.plm;
    if (!job.bottom_margin.isEmpty()) st.pbm = length_points(job.bottom_margin, u);
    if (job.plate_chosen()) {
        // The grid keeps clear of the gripper and of the marks below it.
        const double g = length_points(job.pl_g, u) + st.bll + st.blo;
        if (g > st.pbm) st.pbm = g;
    }
    if (job.centre_page) {
        st.ogx = (st.osx - cols * st.cw) / cols;
        st.plm = st.plmb = st.ogx / 2;
        st.ogy = (st.osy - rows * st.ch) / rows;
        st.pbm = st.ogy / 2;
    }
    if (job.equal_margins) {
        st.ogx = st.plm = st.plmb = (st.osx - cols * st.cw) / (cols + 1);
        st.ogy = st.pbm = (st.osy - rows * st.ch) / (rows + 1);
    }

    // A gutter text with "," gives one gutter per gap, the last repeated;
    // the grid is centred again on the sum when its margin is blank.
    st.gax.clear();
    st.gay.clear();
    st.gutter_x = st.gutter_y = 0;
    auto per_gap = [&u](const QString& text, qint64 gaps, QStringList& texts, std::vector<double>& list) {
        texts = text.split(QLatin1Char(','));
        double sum = 0;
        for (qint64 i = 1; i <= gaps; ++i) {
            const double g = length_points(texts.value(std::min<qint64>(i - 1, texts.size() - 1)), u);
            list.push_back(g);
            sum += g;
        }
        return sum;
    };
    if (job.xg.contains(QLatin1Char(','))) {
        st.gutter_x = per_gap(job.xg, st.ocol - 1, st.gsx, st.gax);
        if (job.left_margin.isEmpty()) st.plm = (st.osx - cols * st.cw - st.gutter_x) / 2;
        st.plmb = job.duplex ? st.osx - cols * st.cw - st.gutter_x - st.plm : st.plm;
    }
    if (job.yg.contains(QLatin1Char(','))) {
        st.gutter_y = per_gap(job.yg, st.orow - 1, st.gsy, st.gay);
        if (job.bottom_margin.isEmpty()) st.pbm = (st.osy - rows * st.ch - st.gutter_y) / 2;
    }
}

}  // namespace singlecopy
