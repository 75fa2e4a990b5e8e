#include "variable_data/render/render_context.h"

#include "platform/pdf/pdf_engine.h"
#include "shared/units.h"

namespace vd::render {

double RenderContext::remembered_points(double value, bool keep_sign)
{
    if (points_unit_ != pref_unit) {
        signed_points_.clear();
        unsigned_points_.clear();
        points_unit_ = pref_unit;
    }
    auto& memo = keep_sign ? signed_points_ : unsigned_points_;
    if (auto it = memo.find(value); it != memo.end()) return it->second;
    if (memo.size() >= 4096) memo.clear();  // values from data: bounded
    const double points = Module1::read_number(keep_sign ? Module1::spoints(value, pref_unit)
                                                         : Module1::points(value, pref_unit));
    memo.emplace(value, points);
    return points;
}

double RenderContext::signed_points(double value) { return remembered_points(value, true); }
double RenderContext::unsigned_points(double value) { return remembered_points(value, false); }

bool RenderContext::font_installed(const QString& family)
{
    if (family.isEmpty() || !pdf) return true;
    const QString key = family.toCaseFolded();
    auto it = font_known_.constFind(key);
    if (it != font_known_.constEnd()) return it.value();
    if (!families_read_) {
        for (const pdf::PdfSysFont& f : pdf->GetSysFontInfos()) installed_families_.append(f.FamilyName.toCaseFolded());
        families_read_ = true;
    }
    const bool known = installed_families_.contains(key);
    font_known_.insert(key, known);
    return known;
}

void RenderContext::check_font(const QString& family)
{
    if (font_installed(family)) return;
    report_once(QStringLiteral("font\n") + family.toCaseFolded(),
                QStringLiteral("The font ") + family + QStringLiteral(" is not installed; a substitute font is used."));
}

}  // namespace vd::render
