/*
 * Builds and takes apart the values of the settings file: the field table, the constants and the
 * angles. Writing works outward, since a Text cell is escaped first, the cells of a row are
 * joined, and join_rows then joins the rows and doubles every "#" inside them. Reading undoes
 * these layers in the opposite order, so a change to one side needs its counterpart on the other.
 * The functions share nothing but two constant tables, and each works on its arguments alone.
 */
#include "variable_data/job/job_format.h"

#include "shared/units.h"

#include <cmath>
#include <limits>

namespace vdjob {

// The list is built once, at the first call, and later calls hand out the same object. Its order
// is the order of the written items, so moving an entry changes the file.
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

namespace {

// The digits of the Text cell's "^d^" escapes.
bool escape_digit(QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('7'); }

}  // namespace

// Works in two passes: forward to turn each character into its written piece, then backward to
// settle the single "^" and "&" pieces. A "#" is left alone here because join_rows doubles it for
// the whole row.
QString escape_text_cell(const QString& text) {
    // Exactly "*" would read back as an empty cell.
    if (text == QLatin1String("*")) return QStringLiteral("^7^");
    // Each character as written; a "^" or "&" is decided afterwards, from
    // the right, by what follows it in the written text.
    QStringList pieces;
    pieces.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                pieces.append(QStringLiteral("^2^"));
                ++i;
            } else {
                pieces.append(QStringLiteral("^1^"));
            }
        } else if (c == QLatin1Char('\n')) {
            pieces.append(QStringLiteral("^3^"));
        } else if (c == QLatin1Char('|')) {
            pieces.append(QStringLiteral("&&"));
        } else if (c == QLatin1Char('~')) {
            pieces.append(QStringLiteral("^^"));
        } else if (c == QLatin1Char('\t')) {
            pieces.append(QStringLiteral("^4^"));
        } else {
            pieces.append(QString(c));
        }
    }
    // A "^" or "&" that the reader would take for the start of an escape is
    // written as one itself; any other stays as it is, so every text the
    // earlier files carried is written as before.
    QString after;  // the written text that follows, its first characters
    // Right to left, because whether a "^" is misread depends on the final written form of what
    // follows. For the text "^^" the last one stays, the first sees it and becomes "^5^", and
    // "^5^^" is written.
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        QString& p = pieces[i];
        if (p == QLatin1String("^")) {
            // The two ways the reader starts an escape: "^^" and "^d^". The text "^2^" is
            // therefore written "^5^2^", which reads back as "^", "2" and a final "^" that starts
            // nothing.
            const bool misread = after.startsWith(QLatin1Char('^')) ||
                                 (after.size() >= 2 && escape_digit(after.at(0)) && after.at(1) == QLatin1Char('^'));
            if (misread) p = QStringLiteral("^5^");
        } else if (p == QLatin1String("&")) {
            if (after.startsWith(QLatin1Char('&'))) p = QStringLiteral("^6^");
        }
        // The tests above look at two characters at most, so a short head of the written text is
        // enough and the pass stays linear in the length of the cell.
        after = (p + after).left(3);
    }
    return pieces.join(QString());
}

QString unescape_text_cell(const QString& cell) {
    if (cell == QLatin1String("^7^")) return QStringLiteral("*");
    // Indexed by the escape digit minus one, so "^1^" takes the first entry and "^4^" the TAB. The
    // order must match the writer's digits and the range in escape_digit().
    static const QLatin1String kDigitEscapes[] = {QLatin1String("\r"), QLatin1String("\r\n"), QLatin1String("\n"),
                                                  QLatin1String("\t"), QLatin1String("^"),    QLatin1String("&"),
                                                  QLatin1String("*")};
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
            if (i + 2 < n && cell.at(i + 2) == QLatin1Char('^') && escape_digit(next)) {
                out += kDigitEscapes[next.unicode() - '1'];
                // Two here and one from the loop step over the three characters of the escape.
                i += 2;
                continue;
            }
        } else if (c == QLatin1Char('&') && i + 1 < n && cell.at(i + 1) == QLatin1Char('&')) {
            out += QLatin1Char('|');
            ++i;
            continue;
        }
        // Ordinary characters arrive here, and so does a "^" or "&" that starts no escape, as in
        // "a^b"; it stands for itself.
        out += c;
    }
    return out;
}

// The rows "a#b" and "c" give "a##b#c".
QString join_rows(const QStringList& rows) {
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) out += QLatin1Char('#');
        QString row = rows.at(r);
        out += row.replace(QLatin1Char('#'), QLatin1String("##"));
    }
    return out;
}

// The value "a##b#c" gives "a#b" and "c". An empty value gives one empty row, not none, which is
// why the parsers below test for an empty value first.
QStringList split_rows(const QString& value) {
    QStringList rows;
    QString row;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('#')) {
            row += c;
        } else if (i + 1 < n && value.at(i + 1) == QLatin1Char('#')) {
            row += QLatin1Char('#');
            ++i;
        } else {
            rows.append(row);
            row.clear();
        }
    }
    // No "#" follows the last row, so it is still being held when the loop ends.
    rows.append(row);
    return rows;
}

QString unescape_old_text_cell(const QString& cell) {
    QString out = cell;
    out.replace(QLatin1String("&&"), QLatin1String("|"));
    out.replace(QLatin1String("$$"), QLatin1String("~"));
    return out;
}

QString field_table_value(const QList<FieldRow>& rows) {
    QStringList texts;
    texts.reserve(rows.size());
    for (const FieldRow& row : rows) {
        QString out;
        for (int c = 0; c < field_columns; ++c) {
            if (c > 0) out += QLatin1Char('\t');
            // A short row is filled up with empty cells, written "*", and cells past the twelfth
            // are not written. Every written row thus has eleven TABs between its cells and is
            // never empty, as join_rows needs. Only the Text cell is escaped, so the other cells
            // must hold no TAB.
            const QString cell = c < row.size() ? row.at(c) : QString();
            if (cell.isEmpty())
                out += QLatin1Char('*');
            else if (c == text_column)
                out += escape_text_cell(cell);
            else
                out += cell;
        }
        texts.append(out);
    }
    return join_rows(texts);
}

QList<FieldRow> parse_field_table(const QString& value, RowFormat format) {
    QList<FieldRow> rows;
    if (value.isEmpty()) return rows;
    const QChar sep = format == RowFormat::Current ? QLatin1Char('\t') : QLatin1Char('^');
    // The first format, which this program never writes, knows no "##".
    const QStringList texts =
        format == RowFormat::Current ? split_rows(value) : value.split(QLatin1Char('#'));
    rows.reserve(texts.size());
    for (const QString& text : texts) {
        // Twelve empty cells from the start, so a row with fewer written cells still has its full
        // width.
        FieldRow row(field_columns);
        const QStringList cells = text.split(sep);
        for (int k = 0; k < cells.size() && k < field_columns; ++k) {
            const QString& cell = cells.at(k);
            // This test stands before the unescaping: a bare "*" is an empty cell, while a text
            // that really is "*" arrives as "^7^" and comes out of unescape_text_cell().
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
        // "~" separates key and value in the item line, so it may not stand in a value;
        // parse_constants() turns the "`" back.
        v.replace(QLatin1Char('~'), QLatin1Char('`'));
        parts.append(k.first + QLatin1Char('^') + v);
    }
    return join_rows(parts);
}

QList<Constant> parse_constants(const QString& value) {
    QList<Constant> out;
    // Without this, split_rows() would yield one constant with an empty name.
    if (value.isEmpty()) return out;
    for (const QString& piece : split_rows(value)) {
        const qsizetype first = piece.indexOf(QLatin1Char('^'));
        // A row without "^" is a name with an empty value. Otherwise the value ends at a second
        // "^" or at the end of the row: "n^5^x" gives name "n" and value "5".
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

// Angles hold no "#", and an empty angle between two others ("0##90") must
// read as before: plain joining.
QString orientation_value(const QStringList& angles) { return angles.join(QLatin1Char('#')); }

QStringList parse_orientation(const QString& value) {
    // Splitting an empty text would give one empty angle instead of none.
    if (value.isEmpty()) return {};
    return value.split(QLatin1Char('#'));
}

}  // namespace vdjob
