#pragma once

// The field dispatch of the production run: the one place where a field
// type of the field table is bound to its renderer. The comparison is the
// whole type text, letter case ignored, without trimming.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace vd::run {

class ProductionRun;

class FieldDispatch {
public:
    explicit FieldDispatch(ProductionRun& run);

    // Draws the row at the run's current row as the given type. A type the
    // system does not know draws nothing; a known type whose renderer this
    // build lacks writes an error line for the card and draws nothing.
    void draw(const QString& type, bool header);

    // The field types whose renderer this build lacks.
    static QStringList unavailable_types();

private:
    ProductionRun& run_;
    QHash<QString, std::function<void()>> table_;  // keys in lower case
};

}  // namespace vd::run
