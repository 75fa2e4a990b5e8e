#pragma once

// The step copy of "++": one copy of every selected field row, moved by the
// X and Y steps of the step text and with one numbered reference of its Text
// and If cells renumbered, and the step text moved on for the next press.
// Free of widgets and state; safe on any thread.
//
// The step text is "X step,Y step,source number,target number" (fields
// separated by ",", nothing trimmed, a missing field empty). The steps are
// plain numbers in the unit of the X and Y cells. With a source number, the
// copies read "[target]" where their source read "[source]" (or "(target)"
// for "(source)" when the Text cell holds a "("); the target is field 4, or
// the source number plus one when field 4 is empty, and then the step text
// moves on to the next source number.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vd::editor {

struct StepCopy {
    QList<QStringList> copies;  // twelve cells each, in table order
    QString step_text;          // the step text after the press
};

// rows: the field table's rows (twelve cells each); selected: for each row
// whether it is selected (missing entries count as not selected).
StepCopy step_copy(const QList<QStringList>& rows, const std::vector<bool>& selected, const QString& step_text);

// A stepped coordinate: rounded to two decimals in the pattern "-0.00", the
// point and both decimals dropped when they read 0 (12, 12.50, -3).
QString stepped_coordinate(double value);

}  // namespace vd::editor
