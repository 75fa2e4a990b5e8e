#include "variable_data/layout/card_grid.h"

#include "shared/pdf_helpers.h"

#include <cmath>

#include "shared/units.h"

namespace vdlayout {

namespace {

// The largest count that is still counted exactly (doubles hold every whole
// number up to 2^53).
constexpr double kMaxCount = 9.0e15;

// A length as its field shows it after a write with "0.00", read back.
double as_written(double value) { return Module1::read_number(Module1::fixed_text(value, 2)); }

}  // namespace

std::optional<qint64> fit_count(double available, double card, double gap) {
    if (!std::isfinite(available) || !std::isfinite(card) || !std::isfinite(gap)) return std::nullopt;
    const auto fits = [&](double n) { return card * n + gap * (n - 1) <= available; };
    if (!fits(1)) return 0;
    // n cards take n × (card + gap) − gap, which never grows when card + gap
    // is 0 or less.
    if (card + gap <= 0) return std::nullopt;
    const double estimate = std::floor((available + gap) / (card + gap));
    if (!(estimate < kMaxCount)) return std::nullopt;
    double n = std::max(1.0, estimate);
    // The estimate can be one off the comparison the count is defined by.
    for (int i = 0; i < 4 && n > 1 && !fits(n); ++i) n -= 1;
    for (int i = 0; i < 4 && fits(n + 1); ++i) n += 1;
    return static_cast<qint64>(n);
}

qint64 mark_allowance(double size, double offset) {
    const double a = std::trunc(2 * (size + offset));
    if (!std::isfinite(a) || std::fabs(a) > kMaxCount) return 0;
    return static_cast<qint64>(a);
}

double centre_margin(double sheet, double card, double count, double gap) {
    return (sheet - card * count - gap * (count - 1)) / 2;
}

double widest_gap(double print, double card, double count) {
    return count > 1 ? (print - card * count) / (count - 1) : 0.0;
}

std::optional<MaximumFit> maximum_fit(const GridFields& in) {
    GridFields f = in;
    MaximumFit out;
    const double across = static_cast<double>(mark_allowance(f.rm_width, f.rm_offset));
    const double down = static_cast<double>(mark_allowance(f.rm_height, f.rm_offset));

    if (f.auto_rotate) {
        const auto a = fit_count(f.printx - across, f.cardx, f.gutterx);
        const auto b = fit_count(f.printy - down, f.cardy, f.guttery);
        const auto c = fit_count(f.printx - across, f.cardy, f.gutterx);
        const auto d = fit_count(f.printy - down, f.cardx, f.guttery);
        if (!a || !b || !c || !d) return std::nullopt;
        // Counts of two factors each below 2^53: compared as doubles.
        if (double(*a) * double(*b) < double(*c) * double(*d)) {
            out.switch_sheet = true;
            std::swap(f.sheetx, f.sheety);
            std::swap(f.printx, f.printy);
        }
    }

    if (!f.variable_height) {
        const auto cols = fit_count(f.printx - across, f.cardx, f.gutterx);
        const auto rows = fit_count(f.printy - down, f.cardy, f.guttery);
        if (!cols || !rows) return std::nullopt;
        out.cols = *cols;
        out.rows = *rows;
        const double c = double(out.cols), r = double(out.rows);
        out.marginl = centre_margin(f.sheetx, f.cardx, c, f.gutterx);
        out.marginb = centre_margin(f.sheety, f.cardy, r, f.guttery);
        out.max_x = widest_gap(f.printx, f.cardx, c);
        out.max_y = widest_gap(f.printy, f.cardy, r);
        return out;
    }

    const auto cols = fit_count(f.sheetx, f.cardx, f.gutterx);
    const auto rows = fit_count(f.sheety, f.cardy, f.guttery);
    if (!cols || !rows) return std::nullopt;
    out.cols = *cols;
    out.rows = *rows;
    const double c = double(out.cols), r = double(out.rows);
    out.marginl = centre_margin(f.sheetx, f.cardx, c, f.gutterx);
    // The margin in the field is the base: every run adds half the gutter and
    // the bleed again. The sheet height is made from the margin as written.
    out.marginb = f.marginb + f.guttery / 2 + f.bleed;
    out.sheety = f.cardy * r + f.guttery * (r - 1) + 2 * as_written(out.marginb);
    return out;
}

std::optional<PageSize> page_size(const std::optional<pdf::PdfRect>& media,
                                  const std::optional<pdf::PdfRect>& crop, std::int64_t rotation) {
    return Module1::shown_page_size(crop, media, rotation);
}

GridSheet sheet_from_grid(const GridOfCards& g, const PageSize& card, QStringView unit) {
    GridSheet out;
    double marginl = g.marginl, marginb = g.marginb;
    const double left = g.rm_offset + g.rm_width / 2;
    if (left > marginl) {
        out.marginl = left;
        marginl = as_written(left);
    }
    const double bottom = g.rm_offset + g.rm_height / 2;
    if (bottom > marginb) {
        out.marginb = bottom;
        marginb = as_written(bottom);
    }
    out.sheetx = g.gutterx * (g.cols - 1) + Module1::pref_units(g.cols * card.width, unit) + 2 * marginl;
    out.sheety = g.guttery * (g.rows - 1) + Module1::pref_units(g.rows * card.height, unit) + 2 * marginb;
    return out;
}

}  // namespace vdlayout
