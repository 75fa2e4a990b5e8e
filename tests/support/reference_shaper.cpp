/*
 * Lays a text out with Pango and reads the glyph ids back from the finished layout, one list for
 * each line. Calls take turns on one font map, while the context, layout and font description are
 * made and freed within the call. With fallback and the optional font features off, a missing
 * glyph stays missing and comes back as 0. The second function joins the lines of an unwrapped
 * layout.
 */
#include "support/reference_shaper.h"

#include <pango/pangoft2.h>

#include <QByteArray>

#include <mutex>

namespace testsupport {

std::vector<std::vector<std::uint32_t>> reference_lines(const QString& family, double size, const QString& text,
                                                        double width, ReferenceDirection direction)
{
    // One font map for the process: Pango's are not free to make.
    static std::mutex mutex;
    // Held until the return, so no two calls use the shared map and its fonts at once.
    std::lock_guard<std::mutex> lock(mutex);
    static PangoFontMap* map = [] {
        PangoFontMap* m = pango_ft2_font_map_new();
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(m), 72, 72);
        return m;
    }();
    PangoContext* context = pango_font_map_create_context(map);
    if (direction != ReferenceDirection::Own)
        pango_context_set_base_dir(context, direction == ReferenceDirection::RightToLeft ? PANGO_DIRECTION_RTL
                                                                                          : PANGO_DIRECTION_LTR);
    PangoLayout* layout = pango_layout_new(context);
    // Left on, automatic direction would take each paragraph's direction from its own text and
    // could override the base direction set above.
    if (direction != ReferenceDirection::Own) pango_layout_set_auto_dir(layout, FALSE);
    PangoFontDescription* font = pango_font_description_new();
    const QByteArray name = family.toUtf8();
    pango_font_description_set_family(font, name.constData());
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_fallback_new(FALSE));
    pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
    pango_layout_set_attributes(layout, attributes);
    if (width > 0) {
        // Pango counts in 1/1024 of a unit, so a width of 100 becomes 102400.
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));

    std::vector<std::vector<std::uint32_t>> lines;
    for (int k = 0; k < pango_layout_get_line_count(layout); ++k) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, k);
        lines.emplace_back();
        // The runs from left to right, each one's glyphs in drawing order.
        for (GSList* l = line->runs; l; l = l->next) {
            const PangoGlyphItem* run = static_cast<const PangoGlyphItem*>(l->data);
            FT_Face face = pango_ft2_font_get_face(run->item->analysis.font);
            // Glyph 0 means the font has no dotted circle, and the test below is then passed over.
            const FT_UInt dotted_circle = face ? FT_Get_Char_Index(face, 0x25CC) : 0;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyph g = run->glyphs->glyphs[i].glyph;
                if (g == PANGO_GLYPH_EMPTY) continue;
                // A dotted circle drawn for no character of the text.
                if (dotted_circle && g == dotted_circle &&
                    utf8.mid(run->item->offset + run->glyphs->log_clusters[i], 3) != "\xE2\x97\x8C")
                    continue;
                // A glyph with the unknown flag carries a character code, not a glyph id, so it is
                // turned into 0.
                lines.back().push_back(g & PANGO_GLYPH_UNKNOWN_FLAG ? 0 : g);
            }
        }
    }
    pango_attr_list_unref(attributes);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return lines;
}

std::vector<std::uint32_t> reference_glyphs(const QString& family, double size, const QString& text,
                                            ReferenceDirection direction)
{
    std::vector<std::uint32_t> out;
    // A line break in the text still splits the layout at width 0; the lines are joined in order,
    // with nothing to mark where one ended.
    for (const std::vector<std::uint32_t>& line : reference_lines(family, size, text, 0, direction)) out.insert(out.end(), line.begin(), line.end());
    return out;
}

}  // namespace testsupport
