/*
 * Builds the rows that a step copy adds, without touching the rows it is given. The step text is
 * split once, then each selected row yields one copy with its coordinates shifted and its
 * bracketed reference renumbered. The step text for the next press is worked out last, from the
 * same fields.
 */
#include "variable_data/editor/step_copy.h"

#include "shared/units.h"

namespace vd::editor {

namespace {

// Counts n from 1, while section counts from 0.
QString field(const QString& text, int n) { return text.section(QLatin1Char(','), n - 1, n - 1); }

// The cell moved by a step; a step of 0 keeps the cell's own text.
QString moved(const QString& cell, double step) {
    // Going through stepped_coordinate would round and reformat the cell even with nothing to add.
    if (step == 0) return cell;
    return stepped_coordinate(Module1::read_number(cell) + step);
}

}  // namespace

QString stepped_coordinate(double value) {
    QString text = Module1::fixed_text(value, 2);
    if (text.endsWith(QLatin1String(".00"))) text.chop(3);
    return text;
}

StepCopy step_copy(const QList<QStringList>& rows, const std::vector<bool>& selected, const QString& step_text) {
    StepCopy out;
    const double x_step = Module1::read_number(field(step_text, 1));
    const double y_step = Module1::read_number(field(step_text, 2));
    const QString source = field(step_text, 3);
    QString target = field(step_text, 4);
    if (target.isEmpty()) target = Module1::number_text(Module1::read_number(source) + 1);

    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (size_t(r) >= selected.size() || !selected[size_t(r)]) continue;
        const QStringList& row = rows.at(r);
        const auto cell = [&row](int c) { return row.value(c); };
        QString text = cell(7);
        QString condition = cell(11);
        if (!source.isEmpty()) {
            // The choice of brackets follows the Text cell alone.
            const bool round = text.contains(QLatin1Char('('));
            const QString open = round ? QStringLiteral("(") : QStringLiteral("[");
            const QString close = round ? QStringLiteral(")") : QStringLiteral("]");
            // The brackets are part of the match, so source 3 changes "[3]" but not "[13]".
            text.replace(open + source + close, open + target + close, Qt::CaseInsensitive);
            condition.replace(open + source + close, open + target + close, Qt::CaseInsensitive);
        }
        // A "Next Page" row places the template page after its source's.
        if (cell(0).compare(QLatin1String("Next Page"), Qt::CaseInsensitive) == 0)
            text = Module1::number_text(Module1::read_number(cell(7)) + 1);
        // In a "Next Page" row, cell 7 was read afresh, so only the condition keeps its
        // renumbering.
        out.copies.append({cell(0), moved(cell(1), x_step), moved(cell(2), y_step), cell(3), cell(4), cell(5),
                           cell(6), text, cell(8), cell(9), cell(10), condition});
    }

    out.step_text = step_text;
    // "5,0,3" becomes "5,0,4", while "5,0,3,8" stays as it is, as does a source that reads as 0 or
    // less.
    if (Module1::read_number(source) > 0 && field(step_text, 4).isEmpty())
        out.step_text = field(step_text, 1) + QLatin1Char(',') + field(step_text, 2) + QLatin1Char(',') +
                        Module1::number_text(Module1::read_number(source) + 1);
    return out;
}

}  // namespace vd::editor
