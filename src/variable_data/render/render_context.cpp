/*
 * Gives the field renderers remembered answers about lengths and fonts, and turns missing glyphs
 * and fonts into error lines of the run. The answers live in the context and last as long as it
 * does. Glyph reporting works in a pair: forget_missing_glyphs empties the PDF object's list
 * before drawing, and report_missing_glyphs then takes what was added since.
 */
#include "variable_data/render/render_context.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/units.h"

#include <cstring>

namespace vd::render {

void show_message(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call from the application's own thread would wait for itself for ever, so
    // that thread shows the message directly.
    if (!app || QThread::currentThread() == app->thread()) {
        dialogs::seam().message(text);
        return;
    }
    QMetaObject::invokeMethod(app, [text] { dialogs::seam().message(text); }, Qt::BlockingQueuedConnection);
}

double RenderContext::remembered_points(double value, bool keep_sign)
{
    // The slots do not record their unit, so a changed preferred unit must empty both tables, or
    // lengths converted for the old unit would be returned.
    if (points_unit_ != pref_unit) {
        signed_points_.fill(PointsSlot{});
        unsigned_points_.fill(PointsSlot{});
        points_unit_ = pref_unit;
    }
    // One slot per value's hash: the values of a card's cells stay there.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= bits >> 29;
    bits *= 0x9E3779B97F4A7C15ull;
    // The top 8 bits pick one of 256 slots. A colliding value overwrites the slot, and values are
    // compared bit for bit, so a collision costs a new conversion but gives no wrong length.
    PointsSlot& slot = (keep_sign ? signed_points_ : unsigned_points_)[bits >> 56];
    if (slot.used && std::memcmp(&slot.value, &value, sizeof value) == 0) return slot.points;
    slot.value = value;
    slot.points = Module1::read_number(keep_sign ? Module1::spoints(value, pref_unit) : Module1::points(value, pref_unit));
    slot.used = true;
    return slot.points;
}

double RenderContext::signed_points(double value) { return remembered_points(value, true); }
double RenderContext::unsigned_points(double value) { return remembered_points(value, false); }

bool RenderContext::font_installed(const QString& family)
{
    // The answer given without a PDF object is not remembered, so the family is still looked up
    // once there is one.
    if (family.isEmpty() || !pdf) return true;
    // A row's font comes again on every card: the last answer first.
    if (!last_font_family_.isNull() && family == last_font_family_) return last_font_known_;
    const QString key = family.toCaseFolded();
    auto it = font_known_.constFind(key);
    if (it != font_known_.constEnd()) {
        last_font_family_ = family;
        last_font_known_ = it.value();
        return it.value();
    }
    const bool known = pdf->HasSysFontFamily(family);
    font_known_.insert(key, known);
    last_font_family_ = family;
    last_font_known_ = known;
    return known;
}

QString RenderContext::missing_glyph_message(char32_t code, const QString& font)
{
    return QStringLiteral("ASCII ") + QString::number(static_cast<std::uint32_t>(code)) +
           QStringLiteral(" Glyph missing in ") + font;
}

void RenderContext::forget_missing_glyphs()
{
    if (pdf) (void)pdf->TakeMissingGlyphs();
}

void RenderContext::report_missing_glyphs()
{
    if (!pdf) return;
    for (const pdf::PdfMissingGlyph& m : pdf->TakeMissingGlyphs()) report(missing_glyph_message(m.code, m.font));
}

void RenderContext::check_font(const QString& family)
{
    if (font_installed(family)) return;
    // The case-folded key makes spellings such as "Arial" and "ARIAL" share one report.
    report_once(QStringLiteral("font\n") + family.toCaseFolded(),
                QStringLiteral("The font ") + family + QStringLiteral(" is not installed; a substitute font is used."));
}

}  // namespace vd::render
