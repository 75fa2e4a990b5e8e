#pragma once

// The field dispatch of the production run: the one place where a field
// type of the field table is bound to its renderer. The comparison is the
// whole type text, letter case ignored, without trimming.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "variable_data/run/run_context.h"

namespace pdf {
class PdfEngine;
}
namespace vd::render {
class RenderContext;
class TextRenderer;
struct PdfFunctionPages;
}

namespace vd::run {

struct RunSettings;

// What the renderers of the dispatch draw with: a run's render context (its
// run context, PDF object and field table), its text renderer, its settings
// snapshot, the pages its "PDF Function" rows place, and the count of clips
// that "Start Clip" rows have opened and "End Clip" rows close.
struct DispatchParts {
    vd::render::RenderContext& ctx;
    vd::render::TextRenderer& text;
    const RunSettings& settings;
    const vd::render::PdfFunctionPages& placed;
    int& clip_depth;
};

class FieldDispatch {
public:
    explicit FieldDispatch(const DispatchParts& parts);

    // Draws the row at the run's current row as the given type. A type the
    // system does not know draws nothing; a known type whose renderer this
    // build lacks writes an error line for the card and draws nothing.
    void draw(const QString& type, bool header);

    // The header pass of a sheet of w x h points: the variables renewed,
    // the sheet counted, and every row whose Type begins "H_" drawn in
    // order as its type without the prefix, inside a graphics state of its
    // own (the clips its rows open are closed at its end); `after_row` runs
    // after each row. The page size in force is kept.
    void header_pass(double w, double h, const std::function<void()>& after_row);

    // The field types whose renderer this build lacks.
    static QStringList unavailable_types();

private:
    vd::render::RenderContext& ctx_;
    vd::RunContext& run_context_;
    int& clip_depth_;
    QHash<QString, std::function<void()>> table_;  // keys in lower case
};

}  // namespace vd::run
