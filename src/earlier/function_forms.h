#pragma once

// The two earlier forms of the field-text function language, kept beside
// the current one (which evaluates innermost first):
//
// - call_function2: calls written "@@" name "{" arguments "}", thirty-two
//   functions;
// - call_function1: calls written "@@" name "(" arguments ")", twenty-two of
//   them.
//
// Both evaluate in passes. A pass tries every function of its table once, in
// table order, at the first call of it that can be evaluated; the argument
// runs to the first closing bracket after the opening one (brackets do not
// nest). The passes end with the first pass that applies no function, or
// when the text holds no "@@". A call that cannot be evaluated (no closing
// bracket, "@@chr_hex" without one to four hexadecimal digits, "@@if" whose
// condition holds neither "=" nor ">") stays in the text and counts as not
// applied. The passes are bounded: reaching the bound ends the evaluation
// with the text as it stands and writes one line to the run's error lines.
//
// They work on a run context: the functions they share with the current
// language come from it (its random source serves "@@spell"), and so does
// the error route of the bound.

#include <QString>

#include "variable_data/run/run_context.h"

namespace earlier {

// Passes one evaluation may take at the most.
inline constexpr int kMaxFunctionPasses = 10000;

QString call_function2(vd::RunContext& context, const QString& text);
QString call_function1(vd::RunContext& context, const QString& text);

}  // namespace earlier
