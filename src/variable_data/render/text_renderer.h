#pragma once

// The text renderer of a variable-data run: the "Text", "Text Kern" and
// "Text Fit" fields (lines, placement, word wrap and size fit, process, spot
// and random colours, opacity, overprint, gradient fills, inline codes,
// kerning and fitting), the "Text Circle" field, the "Variable" field, the
// text measure with inline codes, the font style names and the spot colour
// spaces of an output page. Everything draws on the run's PDF object through
// a RenderContext and runs on the production thread.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

#include "variable_data/render/render_context.h"

namespace pdf {
class PdfEngine;
class TextLine;
}

namespace vd::render {

// The style flags of a style name of the Font cell (letter case ignored);
// 0 for a name not in the table, the empty name included.
std::int64_t font_style(QStringView name);

// The style flags of the four style names of the inline code "$ft" and of
// the circle text ("Normal", "Bold", "Italic", "BoldItalic"); nullopt for any
// other name.
std::optional<std::int64_t> basic_style(QStringView name);

// The characters of a text as they are written one by one: user-perceived
// characters (a base letter with its combining marks stays whole).
QStringList text_characters(const QString& text);

// The inline codes of a line segment, by its first three characters (letter
// case ignored); the argument is the rest of the segment.
enum class InlineCode { None, Fn, Fs, Ft, Df, Cc, Dc };
InlineCode inline_code(QStringView segment);

// Where each kerned character stands on its pitch point: the Align cell's
// last letter "C" or "R", else "L".
QChar kern_anchor(const QString& align);

// The space added after each character so that a line of n characters
// spreads over pitch (the width of the whole line measured in the font in
// force); none for a single character.
double fit_spacing(pdf::PdfEngine& pdf, double pitch, const QString& text, qsizetype n);

// Writes the runs of a line laid out from its segments (LayOutPieces),
// from left to right: before each run, colour(c) where the colour in force
// for its segment (colours[segment]; -1 the line's own) is not the one set
// last, font(segment) where its font is not that of the segment written
// before it (same_font), then write(run).
void write_segment_runs(const pdf::TextLine& laid, const std::vector<int>& colours,
                        const std::function<bool(size_t, size_t)>& same_font, const std::function<void(int)>& colour,
                        const std::function<void(size_t)>& font, const std::function<void(size_t)>& write);

class TextRenderer {
public:
    explicit TextRenderer(RenderContext& context) : ctx_(context) {}

    // The "Text", "Text Kern" and "Text Fit" row at run.cr.
    void write_var_text();
    // The "Text Circle" row at run.cr.
    void write_var_ctext();
    // The "Variable" row at run.cr: stores the filled value in run.vars.
    void write_var_variable();

    // Makes a colour space for every spot colour of the colour list, once per
    // output document; called after every new page, before its fields.
    void create_spot();

    // The width in points of a text with its inline codes interpreted,
    // starting in the given font; sizes are multiplied by the context's
    // fscale. Leaves the font of the last measured segment selected.
    double get_string_width(const QString& font, std::int64_t style, double size, const QString& text);

    // A line wider than max_width cut at its blanks into lines that fit, as
    // the text measure finds them; a word wider than max_width stands on a
    // line of its own. The line alone when it fits.
    QStringList wrap_words(const QString& font, std::int64_t style, double size, const QString& line,
                           double max_width);
    // The size at which every line fits max_width: the lines in turn, the
    // size shrunk (and selected) for each line still wider than it.
    double common_fit_size(const QString& font, std::int64_t style, double size, const QStringList& lines,
                           double max_width);

private:
    struct Line;
    struct Field;

    bool set_font(const QString& name, std::int64_t style, double size);
    double to_points(QStringView cell, bool keep_sign) const;
    QString fill_text(const QString& cell);
    double origin(const QString& cell, double page_size) const;

    // The colour step.
    void set_colour(const vd::editor::ColourPart& part, bool stroke, Field& f);
    void set_draw_mode(const vd::editor::ColourSpec& spec);
    void set_state(const vd::editor::ColourSpec& spec, Field& f);
    void random_colour(bool stroke);

    void draw_gradient_line(Field& f, const Line& line);
    void draw_segment_line(Field& f, const Line& line);
    void draw_character_line(Field& f, const Line& line);
    // A line of inline codes, or one that takes its paragraph's direction:
    // its segments laid out as one line.
    void draw_pieces_line(Field& f, const Line& line);
    void place(const Field& f, const Line& line, bool decimal_shift, bool vertical_shift);

    RenderContext& ctx_;
    // The style of the last Font cell read (a row's cell comes again on
    // every card).
    QString style_cell_;
    std::int64_t style_of_cell_ = 0;
};

}  // namespace vd::render
