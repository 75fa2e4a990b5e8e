#include "support/reference_shaper.h"

#include <pango/pangoft2.h>

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <mutex>

namespace testsupport {

namespace {

// One glyph of a laid line: its id (0 for a character the font lacks) and
// the place of its cluster's text in the line's UTF-8.
struct LaidGlyph {
    std::uint32_t id = 0;
    int start = 0, end = 0;
    bool rtl = false;  // of a right-to-left run
};

// The lines of the text as the reference lays them out, each line's glyphs
// from left to right (those that draw nothing, and dotted circles drawn for
// no character of the text, left out).
std::vector<std::vector<LaidGlyph>> laid_lines(const QString& family, double size, const QByteArray& utf8,
                                              double width, ReferenceDirection direction,
                                              std::vector<bool>* cursor_positions = nullptr)
{
    // One font map for the process: Pango's are not free to make.
    static std::mutex mutex;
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
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));

    if (cursor_positions) {
        // Where a reader's cursor may stand: the starts of graphemes, by character.
        int count = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
        cursor_positions->clear();
        for (int i = 0; i < count; ++i) cursor_positions->push_back(attrs[i].is_cursor_position);
    }
    std::vector<std::vector<LaidGlyph>> lines;
    for (int k = 0; k < pango_layout_get_line_count(layout); ++k) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, k);
        lines.emplace_back();
        // The runs from left to right, each one's glyphs in drawing order.
        for (GSList* l = line->runs; l; l = l->next) {
            const PangoGlyphItem* run = static_cast<const PangoGlyphItem*>(l->data);
            FT_Face face = pango_ft2_font_get_face(run->item->analysis.font);
            const FT_UInt dotted_circle = face ? FT_Get_Char_Index(face, 0x25CC) : 0;
            const int offset = run->item->offset, item_end = run->item->offset + run->item->length;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyph g = run->glyphs->glyphs[i].glyph;
                if (g == PANGO_GLYPH_EMPTY) continue;
                const int start = offset + run->glyphs->log_clusters[i];
                // A dotted circle drawn for no character of the text.
                if (dotted_circle && g == dotted_circle && utf8.mid(start, 3) != "\xE2\x97\x8C") continue;
                // The cluster's text ends where the next cluster of the run begins.
                int end = item_end;
                for (int j = 0; j < run->glyphs->num_glyphs; ++j) {
                    const int other = offset + run->glyphs->log_clusters[j];
                    if (other > start && other < end) end = other;
                }
                lines.back().push_back({g & PANGO_GLYPH_UNKNOWN_FLAG ? 0 : g, start, end, (run->item->analysis.level & 1) != 0});
            }
        }
    }
    pango_attr_list_unref(attributes);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return lines;
}

}  // namespace

std::vector<std::vector<std::uint32_t>> reference_lines(const QString& family, double size, const QString& text,
                                                        double width, ReferenceDirection direction)
{
    std::vector<std::vector<std::uint32_t>> out;
    for (const std::vector<LaidGlyph>& line : laid_lines(family, size, text.toUtf8(), width, direction)) {
        out.emplace_back();
        for (const LaidGlyph& g : line) out.back().push_back(g.id);
    }
    return out;
}

std::vector<ReferenceCluster> reference_clusters(const QString& family, double size, const QString& text,
                                                 ReferenceDirection direction)
{
    const QByteArray utf8 = text.toUtf8();
    std::vector<bool> cursor;
    // The reference's clusters (a character, or characters whose glyphs it
    // shapes together), in the order of their text.
    std::vector<ReferenceCluster> clusters;
    std::vector<int> starts;  // of each cluster's text in the UTF-8
    for (const std::vector<LaidGlyph>& line : laid_lines(family, size, utf8, 0, direction, &cursor)) {
        for (const LaidGlyph& g : line) {
            if (starts.empty() || starts.back() != g.start) {
                const qsizetype start = QString::fromUtf8(utf8.left(g.start)).size();
                clusters.push_back({start, QString::fromUtf8(utf8.left(g.end)).size() - start, {}, clusters.size()});
                starts.push_back(g.start);
            }
            clusters.back().glyphs.push_back(g.id);
        }
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const ReferenceCluster& a, const ReferenceCluster& b) { return a.start < b.start; });
    // A cluster that begins inside a grapheme (a mark after its letter)
    // belongs with the one before it.
    std::vector<ReferenceCluster> out;
    for (ReferenceCluster& c : clusters) {
        const qsizetype at = QStringView(text).left(c.start).toUcs4().size();
        const bool starts_grapheme = at >= qsizetype(cursor.size()) || cursor[size_t(at)];
        if (!out.empty() && !starts_grapheme && out.back().start + out.back().size == c.start) {
            out.back().size += c.size;
            out.back().glyphs.insert(out.back().glyphs.end(), c.glyphs.begin(), c.glyphs.end());
            out.back().place = std::min(out.back().place, c.place);
        } else {
            out.push_back(std::move(c));
        }
    }
    // The places counted again among the clusters that remain.
    std::vector<std::size_t> by_place(out.size());
    for (std::size_t i = 0; i < by_place.size(); ++i) by_place[i] = i;
    std::sort(by_place.begin(), by_place.end(), [&](std::size_t a, std::size_t b) { return out[a].place < out[b].place; });
    for (std::size_t i = 0; i < by_place.size(); ++i) out[by_place[i]].place = i;
    return out;
}

QString reference_visual_text(const QString& family, double size, const QString& text, ReferenceDirection direction)
{
    const QByteArray utf8 = text.toUtf8();
    QString out;
    int last = -1;
    for (const std::vector<LaidGlyph>& line : laid_lines(family, size, utf8, 0, direction)) {
        for (const LaidGlyph& g : line) {
            if (g.start == last) continue;
            last = g.start;
            QString cluster = QString::fromUtf8(utf8.mid(g.start, g.end - g.start));
            if (g.rtl) {
                QString mirrored;
                for (char32_t c : cluster.toUcs4()) {
                    const char32_t m = QChar::mirroredChar(c);
                    mirrored += QString::fromUcs4(&m, 1);
                }
                cluster = mirrored;
            }
            out += cluster;
        }
    }
    return out;
}

std::vector<std::uint32_t> reference_glyphs(const QString& family, double size, const QString& text,
                                            ReferenceDirection direction)
{
    std::vector<std::uint32_t> out;
    for (const std::vector<std::uint32_t>& line : reference_lines(family, size, text, 0, direction)) out.insert(out.end(), line.begin(), line.end());
    return out;
}

}  // namespace testsupport
