#pragma once

// Small readings the steps of the earlier run share: numbers of snapshot
// texts, whole numbers, whole-text comparisons and the header prefix.

#include <QString>
#include <QStringView>

#include <cmath>
#include <cstdint>

#include "shared/units.h"
#include "variable_data/language/numbers.h"

namespace earlier::old_run_detail {

// The number a text begins with; 0 when it begins with none.
inline double val(QStringView text) { return Module1::read_number(text); }

// The whole part of a number, cut toward zero; 0 for a value that is not finite.
inline std::int64_t whole(double v) { return std::isfinite(v) ? vd::language::whole_part(v) : 0; }

// Whole texts, letter case ignored.
inline bool equals(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A header row's type begins with "H_" (letter case ignored).
inline bool is_header(const QString& type) { return type.left(2).compare(QLatin1String("H_"), Qt::CaseInsensitive) == 0; }

}  // namespace earlier::old_run_detail
