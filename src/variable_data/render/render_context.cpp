#include "variable_data/render/render_context.h"

#include "platform/pdf/pdf_engine.h"

namespace vd::render {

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
