#include "single_copy/page_order.h"

#include <algorithm>
#include <cmath>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "shared/helpers.h"
#include "shared/words.h"

namespace singlecopy {

namespace {

bool is_text(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// One side's text from the entries of its cells (row-major), each entry
// naming a position of the page sequence; a back side is mirrored.
QString side_text(const std::vector<qint64>& p_p, const std::vector<qint64>& entries, qint64 columns, bool mirrored)
{
    QString text;
    text.reserve(static_cast<qsizetype>(entries.size()) * 5);
    const qint64 cells = static_cast<qint64>(entries.size());
    for (qint64 j = 0; j < cells; ++j) {
        const qint64 col = j % columns;
        const qint64 cell = mirrored ? j - col + (columns - 1 - col) : j;
        const qint64 e = entries[static_cast<size_t>(cell)];
        const qint64 page = e >= 1 && e < static_cast<qint64>(p_p.size()) ? p_p[static_cast<size_t>(e)] : 0;
        if (j) text += QLatin1Char(' ');
        text += QString::number(page);
    }
    return text;
}

// Appends count entries that repeat the sequence's first n entries from the
// first on.
void repeat_entries(std::vector<qint64>& p_p, qint64 n, qint64 count)
{
    for (qint64 k = 0; k < count; ++k) p_p.push_back(p_p[static_cast<size_t>(k % n + 1)]);
}

}  // namespace

QString too_many_sheets_message()
{
    return QStringLiteral("Too many sheets: the repeat option would lay out more than ") +
           QString::number(kMaxOrderCells) + QStringLiteral(" cells.");
}

Repeat repeat_mode(const QString& text)
{
    if (is_text(text, "Repeat Off")) return Repeat::Off;
    if (is_text(text, "Page Wise")) return Repeat::PageWise;
    if (is_text(text, "Column Wise")) return Repeat::ColumnWise;
    if (is_text(text, "Row Wise")) return Repeat::RowWise;
    return Repeat::On;
}

qint64 sides_per_stack(const QString& pages_per_stack, bool duplex)
{
    if (pages_per_stack.isEmpty()) return 0;
    const qint64 n = imposition::typed_count(pages_per_stack);
    if (n < 1) return 0;
    return duplex && n % 2 == 1 ? n + 1 : n;
}

OrderResult page_order(const OrderSpec& spec, std::vector<qint64>& p_p, QStringList& sides,
                       const std::function<bool(qint64 add)>& add_blanks)
{
    sides.clear();
    const qint64 cols = spec.columns, c = spec.columns * spec.rows;
    const qint64 s = spec.duplex ? 2 : 1;
    qint64 n = static_cast<qint64>(p_p.size()) - 1;
    std::vector<qint64> entries(static_cast<size_t>(c));
    const bool line_mode = spec.repeat == Repeat::ColumnWise || spec.repeat == Repeat::RowWise;

    // Repeated duplex pages come in front and back pairs: an odd last page
    // gets a blank back before anything is repeated.
    if (spec.duplex && n % 2 == 1 && (line_mode || spec.repeat == Repeat::On)) {
        p_p.push_back(0);
        ++n;
    }

    if (line_mode) {
        const bool by_column = spec.repeat == Repeat::ColumnWise;
        const qint64 m = by_column ? spec.columns : spec.rows;
        const qint64 p = n / s;
        const qint64 L = Module1::lcm(m, p);
        const qint64 q = m > 0 ? L / m : 0;
        if (static_cast<double>(q) * static_cast<double>(s) * static_cast<double>(c) > kMaxOrderCells)
            return OrderResult::TooLarge;
        const qint64 add = q * m * s - n;
        if (add > 0) repeat_entries(p_p, n, add);
        for (qint64 k = 1; k <= q; ++k) {
            const qint64 base = (k - 1) * m * s + 1;
            for (qint64 side = 0; side < s; ++side) {
                for (qint64 j = 0; j < c; ++j) {
                    const qint64 line = by_column ? j % cols : j / cols;  // column x - 1 or row y - 1
                    entries[static_cast<size_t>(j)] = base + line * s + side;
                }
                sides.append(side_text(p_p, entries, cols, side == 1));
            }
        }
        return OrderResult::Done;
    }

    // The fill modes fill up the last sheet.
    const qint64 per_sheet = c * s;
    const qint64 rem = n % per_sheet;
    if (rem != 0) {
        const qint64 add = per_sheet - rem;
        switch (spec.repeat) {
        case Repeat::Off:
            if (!add_blanks(add)) return OrderResult::Declined;
            p_p.insert(p_p.end(), static_cast<size_t>(add), 0);
            break;
        case Repeat::PageWise: {
            if (per_sheet < n) return OrderResult::InvalidRepeat;
            // One sheet: each page k times, with duplex each front with its
            // back; the last page (or pair) fills what remains. A back past
            // the last page is blank.
            const qint64 k = per_sheet / n;
            p_p.assign(1, 0);
            qint64 g = 1;
            while (static_cast<qint64>(p_p.size()) - 1 < per_sheet) {
                for (qint64 r = 0; r < k && static_cast<qint64>(p_p.size()) - 1 < per_sheet; ++r) {
                    p_p.push_back(g);
                    if (spec.duplex && static_cast<qint64>(p_p.size()) - 1 < per_sheet)
                        p_p.push_back(g + 1 <= spec.pages ? g + 1 : 0);
                }
                g += s;
                if (g > spec.pages) g -= s;
            }
            break;
        }
        default:
            repeat_entries(p_p, n, add);
            break;
        }
        n = static_cast<qint64>(p_p.size()) - 1;
    }

    const qint64 side_count = n / c;
    if (!spec.cut_stack) {
        for (qint64 t = 1; t <= side_count / s; ++t) {
            const qint64 first = (t - 1) * c * s;
            for (qint64 side = 0; side < s; ++side) {
                for (qint64 j = 0; j < c; ++j) entries[static_cast<size_t>(j)] = first + 1 + side + j * s;
                sides.append(side_text(p_p, entries, cols, side == 1));
            }
        }
        return OrderResult::Done;
    }
    // Cut and stack: stacks of S sides, the last of what remains; the pile
    // of each cell of a stack holds consecutive entries.
    const qint64 S = spec.stack_sides > 0 ? spec.stack_sides : side_count;
    const qint64 stacks = S > 0 ? side_count / S + (side_count % S ? 1 : 0) : 0;
    for (qint64 u = 1; u <= stacks; ++u) {
        const qint64 base = (u - 1) * S * c;
        const qint64 su = u == stacks && side_count % S ? side_count % S : S;
        for (qint64 i = 1; i <= su; ++i) {
            for (qint64 j = 0; j < c; ++j) entries[static_cast<size_t>(j)] = base + i + j * su;
            sides.append(side_text(p_p, entries, cols, spec.duplex && i % 2 == 0));
        }
    }
    return OrderResult::Done;
}

namespace {

QString stack_page(const SlugValues& v)
{
    const qint64 n = v.stack_sides;
    const qint64 m = n > 0 ? v.side % n : 0;
    if (m > 0) return QString::number(m);
    // The last side of a stack shows the stack size as the operator typed it.
    if (n > 0 && imposition::typed_count(v.pages_per_stack) != n) return QString::number(n);
    return v.pages_per_stack;
}

QString common_tokens(QString text, const SlugValues& v)
{
    const QString date = v.date.isEmpty() ? Module1::current_date_string() : v.date;
    text = imposition::fill_description(text, v.file_name, v.side, v.sides, date);
    text.replace(QStringLiteral("[stack]"), QString::number(v.stack), Qt::CaseInsensitive);
    text.replace(QStringLiteral("[stackpage]"), stack_page(v), Qt::CaseInsensitive);
    return text;
}

}  // namespace

QString job_text(const QString& templ, const SlugValues& v)
{
    QString text = templ;
    if (text.contains(QStringLiteral("[pagefb]"), Qt::CaseInsensitive))
        text.replace(QStringLiteral("[pagefb]"),
                     QString::number((v.side + 1) / 2) +
                         (v.side % 2 == 1 ? QStringLiteral(" Front") : QStringLiteral(" Back")),
                     Qt::CaseInsensitive);
    return common_tokens(text, v);
}

QString plate_text(const QString& templ, const SlugValues& v) { return common_tokens(templ, v); }

}  // namespace singlecopy
