#include "variable_data/job/job_format.h"

#include "shared/units.h"

#include <cmath>
#include <limits>

namespace vdjob {

const QStringList& item_keys() {
    static const QStringList keys = {
        "variable_box", "num_start", "digits", "skip", "of_pages", "prefix_text", "suffix_text",
        "group", "font_name", "text_color_picker", "text_col", "over_print", "fill_opacity",
        "stroke_color_picker", "stroke_col", "stroke_opacity", "stroke_width", "use_as_template",
        "place_template", "pg_no", "qty_field_name", "multiples", "reverse", "start", "colrow",
        "layout", "auto_rotate", "sheetx", "sheety", "printx", "printy", "cols", "rows", "cardx",
        "cardy", "gutterx", "guttery", "marginl", "marginb", "cut_stack", "qty_per_file", "pg_set",
        "bleed", "reg_mark", "rm_width", "rm_height", "rm_offset", "rm_align", "rm_stroke",
        "var_start", "var_end", "missing_glyph", "ignore_linebreak", "orientation", "konstants"};
    return keys;
}

QList<Item> split_items(const QString& line) {
    QList<Item> items;
    const QStringList pieces = line.split(QLatin1Char('|'));
    items.reserve(pieces.size());
    for (const QString& piece : pieces) {
        Item item;
        const qsizetype first = piece.indexOf(QLatin1Char('~'));
        if (first < 0) {
            item.key = piece;
        } else {
            item.key = piece.left(first);
            const qsizetype second = piece.indexOf(QLatin1Char('~'), first + 1);
            item.value = second < 0 ? piece.mid(first + 1) : piece.mid(first + 1, second - first - 1);
        }
        items.append(item);
    }
    return items;
}

QString escape_text_cell(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                out += QLatin1String("^2^");
                ++i;
            } else {
                out += QLatin1String("^1^");
            }
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("^3^");
        } else if (c == QLatin1Char('|')) {
            out += QLatin1String("&&");
        } else if (c == QLatin1Char('~')) {
            out += QLatin1String("^^");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape_text_cell(const QString& cell) {
    QString out;
    out.reserve(cell.size());
    const qsizetype n = cell.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = cell.at(i);
        if (c == QLatin1Char('^') && i + 1 < n) {
            const QChar next = cell.at(i + 1);
            if (next == QLatin1Char('^')) {
                out += QLatin1Char('~');
                ++i;
                continue;
            }
            if (i + 2 < n && cell.at(i + 2) == QLatin1Char('^')) {
                if (next == QLatin1Char('1')) {
                    out += QLatin1Char('\r');
                    i += 2;
                    continue;
                }
                if (next == QLatin1Char('2')) {
                    out += QLatin1String("\r\n");
                    i += 2;
                    continue;
                }
                if (next == QLatin1Char('3')) {
                    out += QLatin1Char('\n');
                    i += 2;
                    continue;
                }
            }
        } else if (c == QLatin1Char('&') && i + 1 < n && cell.at(i + 1) == QLatin1Char('&')) {
            out += QLatin1Char('|');
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

QString unescape_old_text_cell(const QString& cell) {
    QString out = cell;
    out.replace(QLatin1String("&&"), QLatin1String("|"));
    out.replace(QLatin1String("$$"), QLatin1String("~"));
    return out;
}

QString field_table_value(const QList<FieldRow>& rows) {
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) out += QLatin1Char('#');
        const FieldRow& row = rows.at(r);
        for (int c = 0; c < field_columns; ++c) {
            if (c > 0) out += QLatin1Char('\t');
            const QString cell = c < row.size() ? row.at(c) : QString();
            if (cell.isEmpty())
                out += QLatin1Char('*');
            else if (c == text_column)
                out += escape_text_cell(cell);
            else
                out += cell;
        }
    }
    return out;
}

QList<FieldRow> parse_field_table(const QString& value, RowFormat format) {
    QList<FieldRow> rows;
    if (value.isEmpty()) return rows;
    const QChar sep = format == RowFormat::Current ? QLatin1Char('\t') : QLatin1Char('^');
    const QStringList texts = value.split(QLatin1Char('#'));
    rows.reserve(texts.size());
    for (const QString& text : texts) {
        FieldRow row(field_columns);
        const QStringList cells = text.split(sep);
        for (int k = 0; k < cells.size() && k < field_columns; ++k) {
            const QString& cell = cells.at(k);
            if (cell == QLatin1String("*"))
                row[k] = QString();
            else if (k == text_column)
                row[k] = format == RowFormat::Current ? unescape_text_cell(cell)
                                                      : unescape_old_text_cell(cell);
            else
                row[k] = cell;
        }
        rows.append(row);
    }
    return rows;
}

QString constants_value(const QList<Constant>& constants) {
    QStringList parts;
    parts.reserve(constants.size());
    for (const Constant& k : constants) {
        QString v = k.second;
        v.replace(QLatin1Char('~'), QLatin1Char('`'));
        parts.append(k.first + QLatin1Char('^') + v);
    }
    return parts.join(QLatin1Char('#'));
}

QList<Constant> parse_constants(const QString& value) {
    QList<Constant> out;
    if (value.isEmpty()) return out;
    for (const QString& piece : value.split(QLatin1Char('#'))) {
        const qsizetype first = piece.indexOf(QLatin1Char('^'));
        QString name = first < 0 ? piece : piece.left(first);
        QString v;
        if (first >= 0) {
            const qsizetype second = piece.indexOf(QLatin1Char('^'), first + 1);
            v = second < 0 ? piece.mid(first + 1) : piece.mid(first + 1, second - first - 1);
        }
        v.replace(QLatin1Char('`'), QLatin1Char('~'));
        out.append({name, v});
    }
    return out;
}

QString orientation_value(const QStringList& angles) { return angles.join(QLatin1Char('#')); }

QStringList parse_orientation(const QString& value) {
    if (value.isEmpty()) return {};
    return value.split(QLatin1Char('#'));
}

int popup_index(const QString& value) {
    const double v = std::trunc(Module1::read_number(value));
    if (!std::isfinite(v)) return 0;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace vdjob
