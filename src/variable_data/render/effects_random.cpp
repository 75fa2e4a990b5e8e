// "Text Random": the characters of the text scattered over a grid of cells,
// one character a cell, each turned at random within the row's angle limit.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "shared/units.h"
#include "variable_data/render/effects_renderers.h"

namespace vd::render {

namespace {

// A number cut toward zero; beyond 2^53 (no whole number there is exact in
// a double) it is held there, so that it and its negation fit in 64 bits.
std::int64_t whole(double v)
{
    constexpr double kMaxWhole = 9007199254740992.0;  // 2^53
    return std::isfinite(v) ? static_cast<std::int64_t>(std::trunc(std::clamp(v, -kMaxWhole, kMaxWhole))) : 0;
}

// How many times a taken place is drawn again before the free places are
// searched in order; the search then always ends.
constexpr int kMaxRedraws = 10000;

}  // namespace

void write_var_rtext(RenderContext& context)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    const double size = f.number(9);
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, size));

    // The grid.
    const QString grid = f.field(4, u',', 1);
    const double width = f.signed_length_cell(5);
    const double height = f.signed_length_cell(6);
    double rows = 0, columns = 0, cw = 0, ch = 0;
    bool random_place = false;
    if (!grid.isEmpty()) {
        const qsizetype x = grid.indexOf(u'x', 0, Qt::CaseInsensitive);
        rows = Module1::read_number(x < 0 ? QStringView(grid) : QStringView(grid).left(x));
        columns = x < 0 ? 0 : Module1::read_number(QStringView(grid).mid(x + 1));
        cw = width / columns;
        ch = height / rows;
        random_place = f.field(4, u',', 2).compare(u"R", Qt::CaseInsensitive) == 0;
    } else {
        cw = 3 * size;
        ch = 1.5 * size;
        columns = cw != 0 ? std::floor(width / cw) : 0;
        rows = ch != 0 ? std::floor(height / ch) : 0;
        if (!std::isfinite(columns)) columns = 0;
        if (!std::isfinite(rows)) rows = 0;
    }
    const double capacity = rows * columns;

    // The box corner.
    double x = f.origin_x(EffectsFrame::FarEdge::SignOrMinus);
    const QChar first = f.align_first();
    if (first == u'C') x -= f.absolute_length(f.number(5) / 2);
    else if (first == u'R') x -= f.absolute_length(f.number(5));
    double y = f.origin_y(EffectsFrame::FarEdge::SignOrMinus);
    const QChar last = f.align_last();
    if (last == u'C') y -= f.absolute_length(f.number(6) / 2);
    else if (last == u'T') y -= f.absolute_length(f.number(6));

    // The text, not cut into lines.
    const QString text = EffectsFrame::brackets(
        f.call_function_marked(f.get_text(f.cell(7), f.record())));
    // Its characters as a reader sees them: the clusters of the text laid
    // out as one line, each with the glyphs the line gives it, taking the
    // places in the order they are read.
    const pdf::TextLine laid = pdf.LayOutText(text);
    std::vector<std::size_t> order = laid.reading_order();
    if (!random_place) {
        // A row of the grid is a line of the text: the clusters that fill
        // it stand from the left as the line lays them out (a right-to-left
        // word reads from the right), the rows from the top in the order
        // they are read. Clusters read one after another stand in a line of
        // their own as they stand in the line of the whole text: their
        // order there is the row's.
        double column = 1;
        std::size_t row_start = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            column += 1;
            if (column > columns || k + 1 == order.size()) {
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(row_start),
                          order.begin() + static_cast<std::ptrdiff_t>(k + 1));
                row_start = k + 1;
                column = 1;
            }
        }
    }

    pdf.SaveGraphicState();
    if (static_cast<double>(order.size()) > capacity) {
        f.error(QStringLiteral("Text length exceeds ") + Module1::number_text(capacity));
        pdf.RestoreGraphicState();
        return;
    }
    pdf.TranslateCoords(x, y);
    f.apply_colours(EffectsFrame::Order::ModeFirst);
    std::mt19937_64 source = new_source(context.run);

    const std::int64_t last_column = whole(columns - 1);
    const std::int64_t last_row = whole(rows - 1);
    // Places that random placement can reach: whole indexes from 0 to the
    // whole parts of columns - 1 and rows - 1.
    const std::int64_t lo_j = std::min<std::int64_t>(0, last_column), hi_j = std::max<std::int64_t>(0, last_column);
    const std::int64_t lo_k = std::min<std::int64_t>(0, last_row), hi_k = std::max<std::int64_t>(0, last_row);
    const double reachable = static_cast<double>(hi_j - lo_j + 1) * static_cast<double>(hi_k - lo_k + 1);
    std::set<std::pair<std::int64_t, std::int64_t>> taken;

    double row_index = static_cast<double>(whole(rows));
    double column_index = 1;

    for (const std::size_t c : order) {
        f.random_colours(source);
        double px = 0, py = 0;
        if (random_place) {
            if (static_cast<double>(taken.size()) >= reachable) {
                f.error(QStringLiteral("No free place left for the text"));
                break;
            }
            std::int64_t j = 0, k = 0;
            bool found = false;
            for (int attempt = 0; attempt < kMaxRedraws && !found; ++attempt) {
                j = draw(source, 0, last_column);
                k = draw(source, 0, last_row);
                found = taken.find({j, k}) == taken.end();
                if (!found) f.yield();
            }
            for (std::int64_t jj = lo_j; !found && jj <= hi_j; ++jj) {
                for (std::int64_t kk = lo_k; !found && kk <= hi_k; ++kk) {
                    if (taken.find({jj, kk}) == taken.end()) {
                        j = jj;
                        k = kk;
                        found = true;
                    }
                }
            }
            taken.insert({j, k});
            const double a = pdf.GetAscent();
            px = static_cast<double>(j) * cw + cw / 2;
            py = static_cast<double>(k) * ch + ch / 2 - a / 2;
        } else {
            const double a = pdf.GetAscent();
            px = (column_index - 1) * cw + cw / 2;
            py = (row_index - 1) * ch + ch / 2 - a / 2;
            column_index += 1;
            if (column_index > columns) {
                column_index = 1;
                row_index -= 1;
            }
        }
        if (!std::isfinite(px)) px = 0;
        if (!std::isfinite(py)) py = 0;
        pdf.SaveGraphicState();
        pdf.TranslateCoords(px, py);
        const std::int64_t limit = whole(Module1::read_number(f.field(4, u',', 0)));
        pdf.RotateCoords(static_cast<double>(draw(source, -limit, limit)), 0, 0);
        pdf.WriteTextCluster(0, 0, laid, c);
        pdf.RestoreGraphicState();
        f.yield();
    }
    pdf.RestoreGraphicState();
}

}  // namespace vd::render
