#pragma once

// Readings of the settings snapshot's texts that the run and its painters
// share: the number at the start of a text, a number kept as a whole number,
// a comparison with letter case ignored, and whether a row's type is that of
// a header row.

#include <QString>
#include <QStringView>

#include <cmath>
#include <cstdint>

#include "shared/units.h"

namespace vd::run::text {

inline double val(QStringView text) { return Module1::read_number(text); }

// Its integer part, cut toward zero, and held inside the range of a 64-bit
// integer (0 for NaN and infinities).
inline std::int64_t whole(double v)
{
    if (!std::isfinite(v)) return 0;
    if (v >= 9.0e18) return static_cast<std::int64_t>(9.0e18);
    if (v <= -9.0e18) return static_cast<std::int64_t>(-9.0e18);
    return static_cast<std::int64_t>(std::trunc(v));
}

inline bool equals(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

inline bool is_header(const QString& type)
{
    return type.left(2).compare(QLatin1String("H_"), Qt::CaseInsensitive) == 0;
}

}  // namespace vd::run::text
