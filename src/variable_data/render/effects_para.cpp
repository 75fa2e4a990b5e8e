// "Text Para": the field text as a paragraph through the formatted-text
// writer, with its paragraph commands rewritten into the writer's own
// bracketed form and every character the font lacks replaced beforehand.

#include "shared/units.h"
#include "variable_data/render/effects_renderers.h"

namespace vd::render {

namespace {

// The UTF-16 offset of the code point at index `point` of the text.
qsizetype offset_of_point(const QString& text, std::int64_t point)
{
    qsizetype i = 0;
    for (std::int64_t p = 0; p < point && i < text.size(); ++p) {
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    }
    return i;
}

// The style value of a style word of a written "\FT(" command; false for a
// word that sets no font.
bool command_style(const QString& word, std::int64_t& value)
{
    if (word.isEmpty() || word.compare(u"Regular", Qt::CaseInsensitive) == 0) value = 0;
    else if (word.compare(u"Italic", Qt::CaseInsensitive) == 0) value = kStyleItalic;
    else if (word.compare(u"Bold", Qt::CaseInsensitive) == 0) value = kStyleBold;
    else if (word.compare(u"BoldItalic", Qt::CaseInsensitive) == 0) value = kStyleBoldItalic;
    else return false;
    return true;
}

}  // namespace

// Rewrites the written paragraph commands of a text into the writer's
// bracketed form; `font` replaces an empty font name of "\FT(".
QString rewrite_para_commands(QString text, const QString& font, const std::function<void()>& yield)
{
    static const char16_t* const kinds[] = {u"\\FT(", u"\\CS(", u"\\LD(", u"\\FC(",
                                            u"\\FS(", u"\\TL(", u"\\TR("};
    for (const char16_t* kind : kinds) {
        const QStringView opening(kind);
        for (int n = 0; n < kMaxCommandRewrites; ++n) {
            const qsizetype at = text.indexOf(opening, 0, Qt::CaseInsensitive);
            if (at < 0) break;
            const QString before = text.left(at);
            const QString rest = text.mid(at + 4);
            // A command without ")" takes the rest of the text as its arguments.
            const qsizetype close = rest.indexOf(u')');
            const QString arguments = close < 0 ? rest : rest.left(close);
            const QString after = close < 0 ? QString() : rest.mid(close + 1);
            QString replacement;
            if (opening.mid(1, 2) == u"FT") {
                const QStringList parts = arguments.split(u',');
                QString name = parts.value(0);
                const QString word = parts.value(1);
                const QString size = parts.value(2);
                if (name.isEmpty()) name = font;
                std::int64_t style = 0;
                if (command_style(word, style))
                    replacement = QStringLiteral("\\FT[") + name + QStringLiteral(": ") + QString::number(style) +
                                  QStringLiteral("]");
                if (Module1::read_number(size) > 0) replacement += QStringLiteral("\\FS[") + size + QStringLiteral("]");
            } else {
                replacement = QStringLiteral("\\") + opening.mid(1, 2).toString() + QStringLiteral("[") + arguments +
                              QStringLiteral("]");
            }
            text = before + replacement + after;
            if (yield) yield();
        }
    }
    return text;
}

void write_var_ptext(RenderContext& context, const ParaSettings& settings)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    const double width = f.signed_length_cell(5);
    const double size = Module1::read_number(f.field(9, u',', 0));
    const double leading = f.number(6) == 0 ? 1.2 * size : f.absolute_length_cell(6);

    QString text = f.cell(7);
    std::int64_t font_handle = 0;
    QString font_name;
    if (!text.isEmpty()) {
        EffectsFrame::Font font = f.font(EffectsFrame::Styles::FourStyle, size);
        font_name = font.name;
        font_handle = f.set_font(font);
        text = f.call_function_marked(f.get_text(text, f.record()));
    }
    if (!settings.ignore_linebreak) text.replace(u'|', QChar(13));
    text = EffectsFrame::brackets(text);

    // Missing glyphs. A replacement text that the font cannot show itself is
    // not used: the character is dropped instead, so the test always ends.
    QString replacement = settings.missing_glyph;
    if (!replacement.isEmpty() && pdf.TestGlyphs(font_handle, replacement) != -1) replacement.clear();
    for (int n = 0; n < kMaxGlyphReplacements; ++n) {
        const std::int64_t p = pdf.TestGlyphs(font_handle, text);
        if (p < 0) break;
        const qsizetype at = offset_of_point(text, p);
        if (at >= text.size()) break;
        const char32_t code = text.mid(at, 2).toUcs4().value(0);
        const qsizetype len = QChar::requiresSurrogates(code) ? 2 : 1;
        f.error(RenderContext::missing_glyph_message(code, font_name));
        text = text.left(at) + replacement + text.mid(at + len);
        f.yield();
    }

    const double x = f.origin_x(EffectsFrame::FarEdge::SignOrMinus);
    const double y = f.origin_y(EffectsFrame::FarEdge::SignOrMinus);
    pdf.SaveGraphicState();
    // No random colours in a paragraph: "Random" is a colour of four zeros.
    auto plain = [&](const vd::editor::ColourPart& part, bool fill) {
        using vd::editor::ColourKind;
        if (part.kind == ColourKind::Random) {
            if (fill) pdf.SetFillColor(0, 0, 0, 0);
            else pdf.SetStrokeColor(0, 0, 0, 0);
        }
    };
    f.fill_colour();
    plain(f.colours().fill, true);
    f.stroke_colour();
    plain(f.colours().stroke, false);
    f.draw_mode();
    pdf.TranslateCoords(x, y);
    pdf.RotateCoords(f.number(4), 0, 0);
    f.ext_gstate();
    f.line_width();

    text = rewrite_para_commands(text, f.font(EffectsFrame::Styles::FourStyle, size).name, [&] { f.yield(); });

    const QString letter = f.field(9, u',', 1);
    int align = -1;
    if (letter.compare(u"L", Qt::CaseInsensitive) == 0) align = 0;
    else if (letter.compare(u"C", Qt::CaseInsensitive) == 0) align = 1;
    else if (letter.compare(u"R", Qt::CaseInsensitive) == 0) align = 2;
    else if (letter.compare(u"J", Qt::CaseInsensitive) == 0) align = 3;
    if (align >= 0)
        pdf.WriteFTextEx(0, 0, width, -1, align,
                         QStringLiteral("\\LD[") + Module1::number_text(leading) + QStringLiteral("]") + text);
    pdf.RestoreGraphicState();
}

}  // namespace vd::render
