#pragma once

// Small helpers shared by the barcode, image, PDF, clip and mark renderers:
// cell reading in the run's unit, the anchor point, frame, size and row of
// copies of a placed field, the plain-name rule for files a field names, and
// the error lines of these fields.

#include <QString>
#include <QStringView>

#include <cstdint>

#include "variable_data/render/render_context.h"

namespace vd::render::marks_detail {

// The most copies or sides one call draws; beyond it the count is cut and
// the cut is reported.
inline constexpr std::int64_t kMaxCopies = 100000;

// Length texts in the run's unit to points, rounded to two decimals, read
// back as numbers: signed (spoints) and without the sign (points).
double spts(RenderContext& ctx, double value);
double upts(RenderContext& ctx, double value);

// The text after the first occurrence of sep, "" when there is none.
QString after_first(const QString& text, QChar sep);

// When a position counts from the far (right or top) edge.
enum class FromFar {
    Dash,            // the text begins with "-"
    DashOrNegative,  // the text begins with "-" or the value is negative
    Negative,        // the value is negative
};

// A position cell: empty gives half the extent; otherwise the signed length,
// plus the extent when `far` says it counts from the far edge.
double position(RenderContext& ctx, const QString& text, double extent, FromFar far);

// A copy count: the whole part of the number, 0 below 1, cut to kMaxCopies
// (reported).
std::int64_t copy_count(RenderContext& ctx, double n);

// The row of copies a position text's "+count,dx,dy" suffix asks for: the
// count as copy_count reads it, the steps in the run's unit to points. One
// copy and no step without a suffix.
struct CopyRow {
    std::int64_t count = 1;
    double dx = 0;
    double dy = 0;
};
CopyRow copy_row(RenderContext& ctx, const QString& position_text);

// Saves the graphic state, moves the origin to the field's anchor point
// (cells 1 and 2, a leading "-" counting from the far edge) and turns it by
// cell 4's angle. The caller restores the state.
void enter_anchor(RenderContext& ctx);

// Where a W by H frame starts from the anchor point by the alignment cell 3:
// its first letter "C" or "R" (else left), its last "C" or "T" (else bottom).
void frame_origin(RenderContext& ctx, double W, double H, double& ox, double& oy);

// A zero width or height from the other side and the natural proportions
// nw by nh; with "Y" in cell 8 a W by H box is then cut on one side to
// those proportions.
void fit_size(RenderContext& ctx, double& W, double& H, double nw, double nh);

// A zero width or height from the other side and the natural proportions.
void complete_size(double& W, double& H, double nw, double nh);

// Fills a text with the field language, then evaluates its calls when it
// holds "@@".
QString fill(RenderContext& ctx, const QString& text, const QString& record);

// True for a plain file name: not empty, no path separator, not "." or "..".
bool plain_file_name(const QString& name);

// The file of that plain name in the folder of the run's first template;
// empty when the name is not plain, no such file exists, or the name is a
// link that leads out of that folder. A file found is passed to the run's
// input hook first; so is one the run has written by now (written_output),
// found by its name alone.
QString file_beside_template(const RenderContext& ctx, const QString& name);
// The same file as it stands on the disk, passed to no hook: the file of
// that plain name in the folder of `template_file`, empty when there is
// none or the name leads out of the folder.
QString file_in_template_folder(const QString& template_file, const QString& name);

// A file name that places nothing and is reported by no line: an empty one,
// or a bare extension such as ".jpg" (a data field left empty before its
// extension). Any other name that is no file gets the field's "not found"
// line, so "..", "../x.pdf" and ".x.pdf" are reported.
bool silent_file_name(const QString& name);

// Appends one line to the run's error lines exactly as given.
void error_line(RenderContext& ctx, const QString& line);

}  // namespace vd::render::marks_detail
