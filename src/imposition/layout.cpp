#include "imposition/layout.h"

#include <algorithm>
#include <utility>

#include "imposition/fields.h"

namespace imposition {

QString too_many_cells_message()
{
    return QStringLiteral("Too many cells on a sheet: at most ") + QString::number(kMaxCells) +
           QStringLiteral(" can be laid out.");
}

QString too_many_fitted_cells_message()
{
    return QStringLiteral("Too many cells on a sheet: at most ") + QString::number(kMaxFittedCells) +
           QStringLiteral(" can be laid out.");
}

QString too_many_folds_message()
{
    return QStringLiteral("Too many folds: at most ") + QString::number(kMaxFolds) +
           QStringLiteral(" fold marks fit on a cell edge.");
}

namespace {

const QString kRowsOrColumns = QStringLiteral("Please enter the number of rows and/or columns");

// Products of counts compared and bounded without 64-bit overflow.
double cells(qint64 a, qint64 b) { return static_cast<double>(a) * static_cast<double>(b); }

}  // namespace

void mark_lengths(const SheetJob& job, double& bl, double& bll, double& blo)
{
    const QString& u = job.pref_unit;
    if (job.cut_marks) {
        bl = length_points(job.bleed, u);
        bll = length_points(job.bleed_length, u);
        blo = signed_points(job.bleed_offset, u);
    } else {
        bl = bll = blo = 0;
    }
}

QString sheet_settings_refusal(const SheetJob& job)
{
    if (!job.auto_size) {
        const double sw = field_number(job.sh_wd), sh = field_number(job.sh_ht);
        const double pw = field_number(job.prt_wd), ph = field_number(job.prt_ht);
        if (sw == 0 || sh == 0 || pw == 0 || ph == 0) return QStringLiteral("Please specify Sheet size and Print area");
        if (pw > sw || ph > sh) return QStringLiteral("Improper Print area");
    } else if (field_number(job.rows) == 0 || field_number(job.columns) == 0) {
        return QStringLiteral("Auto Page Size requires both rows and columns to be specified.");
    }
    if (job.cut_marks && (field_number(job.fold_h) > kMaxFolds || field_number(job.fold_v) > kMaxFolds))
        return too_many_folds_message();
    return {};
}

void read_lengths(const UpsJob& job, UpsLayout& st)
{
    const QString& u = job.pref_unit;
    mark_lengths(job, st.bl, st.bll, st.blo);
    st.ogx = length_points(job.xg, u);
    st.ogy = length_points(job.yg, u);
    if (!job.auto_size) {
        st.osx = length_points(job.sh_wd, u);
        st.osy = length_points(job.sh_ht, u);
        st.opx = length_points(job.prt_wd, u);
        st.opy = length_points(job.prt_ht, u);
    }
}

void sheet_step(const UpsJob& job, UpsLayout& st, double w, double h)
{
    const double reserve = job.cut_marks && st.bll + st.blo > 0 ? 2 * (st.bll + st.blo) : 0;
    auto_sheet(job.auto_size, job.columns, job.rows, reserve, reserve, st, w, h);
}

QString rows_or_columns_message() { return kRowsOrColumns; }

void fit_to_grid(const QString& columns, const QString& rows, double opx, double opy, double ogx, double ogy,
                 double& w, double& h)
{
    // 100 stands for "no limit" in a direction left open.
    double fx = 100, fy = 100;
    if (!columns.isEmpty()) {
        const double n = field_number(columns);
        fx = opx / (n * w + (n - 1) * ogx);
    }
    if (!rows.isEmpty()) {
        const double m = field_number(rows);
        fy = opy / (m * h + (m - 1) * ogy);
    }
    const double f = fx <= fy ? fx : fy;
    w *= f;
    h *= f;
}

void scale_page(const QString& scale_x, const QString& scale_y, bool percent, const QString& unit, double& w,
                double& h)
{
    // One scale field scales the page in proportion; two scale each axis
    // by its own. Y mirrors X.
    auto scale_axis = [&](const QString& mine, const QString& other, double& a, double& b) {
        if (mine.isEmpty()) return;
        const double s = field_number(mine);
        if (percent) {
            a = s / 100 * a;
            if (other.isEmpty()) b = s / 100 * b;
        } else {
            const double target = length_points(s, unit);
            if (other.isEmpty()) b = target / a * b;
            a = target;
        }
    };
    scale_axis(scale_x, scale_y, w, h);
    scale_axis(scale_y, scale_x, h, w);
}

std::optional<QString> fit_and_scale(const UpsJob& job, const UpsLayout& st, double& w, double& h)
{
    if (job.fit_page) {
        if (job.rows.isEmpty() && job.columns.isEmpty()) return kRowsOrColumns;
        fit_to_grid(job.columns, job.rows, st.opx, st.opy, st.ogx, st.ogy, w, h);
    }
    scale_page(job.scale_x, job.scale_y, job.percent, job.pref_unit, w, h);
    return std::nullopt;
}

std::optional<QString> grid_page(const UpsJob& job, UpsLayout& st, double& pw, double& ph)
{
    const QString& u = job.pref_unit;
    // Every page starts from the typed gutters.
    st.ogx = length_points(job.xg, u);
    st.ogy = length_points(job.yg, u);
    if (auto refusal = fit_and_scale(job, st, pw, ph)) return refusal;

    if (auto refusal = grid_counts(job.columns, job.rows, job.auto_rotate, false, st, pw, ph)) return refusal;

    st.total = st.ocol * st.orow;
    st.add_col = st.add_row = false;
    if (job.mixed) {
        // Added cells are turned against the main grid: ch wide, cw high,
        // ogy between their columns and ogx between their rows.
        const double grid_w = st.ocol * st.cw + (st.ocol - 1) * st.ogx;
        const double grid_h = st.orow * st.ch + (st.orow - 1) * st.ogy;
        st.aocol = fit_count((st.opx - grid_w) / (st.ch + st.ogy));
        if (st.aocol > 0) {
            st.add_col = true;
            st.aorow = fit_count((st.opy + st.ogx) / (st.cw + st.ogx));
            st.plm = (st.osx - grid_w - st.aocol * (st.ch + st.ogy)) / 2;
        } else if (st.aocol == 0) {
            st.aorow = fit_count((st.opy - grid_h) / (st.cw + st.ogx));
            if (st.aorow > 0) {
                st.add_row = true;
                st.aocol = fit_count((st.opx + st.ogy) / (st.ch + st.ogy));
                st.pbm = (st.osy - grid_h - st.aorow * (st.cw + st.ogx)) / 2;
            }
        }
        if ((st.add_col || st.add_row) && st.aocol > 0 && st.aorow > 0) {
            // The added block fits the print area beside the grid.
            if (cells(st.aocol, st.aorow) > static_cast<double>(kMaxFittedCells - st.total))
                return too_many_fitted_cells_message();
            st.total += st.aocol * st.aorow;
        } else {
            // A block without a cell (one of its counts below 1, or no count
            // at all for a page without a usable size) is no block: the
            // writer never walks its counts.
            st.add_col = st.add_row = false;
        }
    }
    if (!job.left_margin.isEmpty()) st.plm = length_points(job.left_margin, u);
    if (!job.bottom_margin.isEmpty()) st.pbm = length_points(job.bottom_margin, u);
    if (job.plate_chosen()) {
        // The grid keeps clear of the gripper and of the marks below it.
        const double g = length_points(job.pl_g, u) + st.bll + st.blo;
        if (g > st.pbm) st.pbm = g;
    }
    if (job.centre_page) {
        st.ogx = (st.osx - st.ocol * st.cw) / st.ocol;
        st.plm = st.ogx / 2;
        st.ogy = (st.osy - st.orow * st.ch) / st.orow;
        st.pbm = st.ogy / 2;
    }
    if (job.equal_margins) {
        st.ogx = st.plm = (st.osx - st.ocol * st.cw) / (st.ocol + 1);
        st.ogy = st.pbm = (st.osy - st.orow * st.ch) / (st.orow + 1);
    }
    return std::nullopt;
}

namespace {

// The split axis's count made even; a negative count stays (and fails).
void make_even(qint64& n)
{
    if (n % 2 == 1) --n;
}

// Appends the numbers joined by single blanks.
void append_numbers(QString& text, const std::vector<qint64>& numbers)
{
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += QLatin1Char(' ');
        text += QString::number(numbers[i]);
    }
}

}  // namespace

std::optional<QString> duplex_grid(const UpsJob& job, UpsLayout& st, bool turn, double& w, double& h, qint64 r)
{
    const QString& u = job.pref_unit;
    if (auto refusal = fit_and_scale(job, st, w, h)) return refusal;

    st.ocol = job.columns.isEmpty() ? fit_count((st.opx + st.ogx) / (w + st.ogx)) : typed_count(job.columns);
    st.orow = job.rows.isEmpty() ? fit_count((st.opy + st.ogy) / (h + st.ogy)) : typed_count(job.rows);
    make_even(turn ? st.ocol : st.orow);
    st.pmode = QStringLiteral("P");
    st.cw = w;
    st.ch = h;
    if (job.auto_rotate) {
        st.rocol = job.columns.isEmpty() ? fit_count((st.opx + st.ogx) / (h + st.ogx)) : typed_count(job.columns);
        st.rorow = job.rows.isEmpty() ? fit_count((st.opy + st.ogy) / (w + st.ogy)) : typed_count(job.rows);
        make_even(turn ? st.rocol : st.rorow);
        if (cells(st.ocol, st.orow) < cells(st.rocol, st.rorow)) {
            st.pmode = QStringLiteral("L");
            st.ocol = st.rocol;
            st.orow = st.rorow;
            st.cw = h;
            st.ch = w;
        }
    }
    // The counts are checked before any arithmetic on them (see grid_counts).
    if (st.ocol < 1 || st.orow < 1)
        return turn ? QStringLiteral("Cannot impose for Work and Turn on this sheet size.")
                    : QStringLiteral("Cannot impose for Work and Tumble on this sheet size.");
    if (auto refusal = cells_refusal(st)) return refusal;
    st.plm = (st.osx - st.ocol * st.cw - (st.ocol - 1) * st.ogx) / 2;
    st.pbm = (st.osy - st.orow * st.ch - (st.orow - 1) * st.ogy) / 2;

    // Margins and the centre gap: the layout stays centred along the split axis.
    double& g = st.cgap;
    if (turn) {
        if (!job.left_margin.isEmpty()) st.plm = length_points(job.left_margin, u);
        const double cells_w = st.ocol * st.cw + (st.ocol - 2) * st.ogx;
        if (!job.cg.isEmpty()) {
            g = length_points(job.cg, u);
            st.plm = (st.osx - cells_w - g) / 2;
        } else {
            g = st.osx - cells_w - 2 * st.plm;
        }
        if (!job.bottom_margin.isEmpty()) st.pbm = length_points(job.bottom_margin, u);
        if (job.plate_chosen()) {
            const double m = length_points(job.pl_g, u) + st.bll + st.blo;
            if (m > st.pbm) st.pbm = m;
        }
    } else {
        if (!job.left_margin.isEmpty()) st.plm = length_points(job.left_margin, u);
        if (!job.bottom_margin.isEmpty()) st.pbm = length_points(job.bottom_margin, u);
        const double cells_h = st.orow * st.ch + (st.orow - 2) * st.ogy;
        if (!job.cg.isEmpty()) {
            g = length_points(job.cg, u);
            st.pbm = (st.osy - cells_h - g) / 2;
        } else {
            g = st.osy - cells_h - 2 * st.pbm;
        }
    }

    // Blank entries fill up the last sheet side; with "Fill Blanks" they
    // repeat the input's pages from page 1 (N and P are even, so every
    // repeated front is followed by its back).
    const qint64 inputs = static_cast<qint64>(st.p_p.size()) - 1;
    const qint64 per_side = st.ocol * st.orow;
    const qint64 q = inputs % per_side;
    const qint64 blanks = q == 0 ? 0 : per_side - q;
    qint64 t = 1;
    for (qint64 b = 0; b < blanks; ++b) {
        st.p_p.push_back(job.fill_blanks ? t : 0);
        st.p_w.push_back(w);
        st.p_h.push_back(h);
        st.p_r.push_back(r);
        if (++t > inputs) t = 1;
    }
    const qint64 entries = static_cast<qint64>(st.p_p.size()) - 1;

    // The sheet-side list: each front in the front half, its back in the
    // mirrored cell of the other half, in the order of the cell walk.
    st.ipage.clear();
    const qint64 lines = turn ? st.orow : st.ocol;       // rows (turn) or columns (tumble)
    const qint64 half = (turn ? st.ocol : st.orow) / 2;  // front cells of a line
    std::vector<qint64> front, back;
    qint64 i = 1;
    while (i <= entries) {
        QString text;
        for (qint64 line = 0; line < lines; ++line) {
            front.clear();
            back.clear();
            for (qint64 c = 0; c < half; ++c) {
                front.push_back(i);
                back.push_back(i + 1);
                i += 2;
            }
            std::reverse(back.begin(), back.end());  // each back mirrors its front
            text += QLatin1Char(' ');
            append_numbers(text, front);
            text += QLatin1Char(' ');
            append_numbers(text, back);
        }
        st.ipage.append(text.trimmed());
    }
    return std::nullopt;
}

double duplex_right_edge(const UpsLayout& st, bool turn)
{
    return turn ? st.plm + st.ocol * st.cw + (st.ocol - 2) * st.ogx + st.cgap
                : st.plm + st.ocol * st.cw + (st.ocol - 1) * st.ogx;
}

double duplex_top_edge(const UpsLayout& st, bool turn)
{
    return turn ? st.pbm + st.orow * st.ch + (st.orow - 1) * st.ogy
                : st.pbm + st.orow * st.ch + (st.orow - 2) * st.ogy + st.cgap;
}

}  // namespace imposition
