#pragma once

// The shared steps of the text effect renderers ("Text Swing", "Text Random",
// "Text Split", "Text Vertical", "Text Para") and of the transformed and
// clipped text renderers ("Text Clip", "Text Fill", "Text Repeat",
// "Text Transform"): reading the cells of the field row, lengths in points,
// the field origin, placement, fonts, the text pipeline, the colour spec,
// error lines, yields and the measured width of a line.
//
// A renderer makes one EffectsFrame per call on the render context of the
// run and keeps nothing afterwards. Everything runs on the production thread
// and draws on the run's own PDF engine.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "variable_data/render/render_context.h"

namespace vd::render {

// Settings of the run's snapshot that only the paragraph text reads.
struct ParaSettings {
    bool ignore_linebreak = false;                // "Ignore Line Breaks"
    QString missing_glyph = QStringLiteral("?");  // "Missing Glyph"
};

// Style flags of the PDF layer for the four style words of a Font cell.
inline constexpr std::int64_t kStyleNormal = 1280;
inline constexpr std::int64_t kStyleBold = 734003200;
inline constexpr std::int64_t kStyleItalic = 1;
inline constexpr std::int64_t kStyleBoldItalic = 734003201;

// "Normal", "Bold", "Italic", "BoldItalic" (letter case ignored) to their
// flags; true when the word is one of the four, and flags left otherwise.
bool four_style(QStringView word, std::int64_t& flags);

// A whole number from lo to hi, both included; bounds given the wrong way
// round are swapped.
std::int64_t draw(std::mt19937_64& source, std::int64_t lo, std::int64_t hi);

// A new random-number source, seeded from the run's source so that a seeded
// run draws the same colours and placements every time.
std::mt19937_64 new_source(vd::RunContext& run);

class EffectsFrame {
public:
    enum class FarEdge { Sign, Minus, SignOrMinus };
    enum class Styles { StyleName, FourStyle };
    enum class Order { ModeFirst, StateFirst };

    struct Font {
        QString name;
        std::int64_t style = 0;
        double size = 0;
    };

    explicit EffectsFrame(RenderContext& context);

    pdf::PdfEngine& pdf() const { return *ctx_.pdf; }
    vd::RunContext& run() const { return ctx_.run; }
    RenderContext& context() const { return ctx_; }
    double pw() const { return ctx_.pw; }
    double ph() const { return ctx_.ph; }

    // Cell k of the row; the empty text past the end.
    QString cell(int k) const;
    // The leading number of cell k (0 when it holds none).
    double number(int k) const;
    // Field i (0-based) of cell k cut at sep; "" when missing.
    QString field(int k, QChar sep, int i) const;

    // Lengths in points of a number in the preferred unit, to 2 decimals:
    // with its sign, and without it. 0 for an unrecognised unit.
    double signed_length(double value) const;
    double absolute_length(double value) const;
    double signed_length_cell(int k) const { return signed_length(number(k)); }
    double absolute_length_cell(int k) const { return absolute_length(number(k)); }

    // The origin of the field from the X (k = 1) or Y (k = 2) cell.
    double origin_x(FarEdge rule) const { return origin(1, ctx_.pw, rule); }
    double origin_y(FarEdge rule) const { return origin(2, ctx_.ph, rule); }
    double origin(int k, double page, FarEdge rule) const;

    // The font of the Font cell and the given size, and its selection.
    Font font(Styles styles, double size) const;
    std::int64_t set_font(const Font& f) const;

    // The field text language.
    QString record() const { return ctx_.record(); }
    bool has_records() const { return !ctx_.run.filedata.isEmpty(); }
    QString get_text(const QString& text, const QString& record) const;
    QString call_function(const QString& text) const;
    QString call_function_marked(const QString& text) const;
    static QString brackets(QString text);
    // The current number, filled from the empty record.
    QString number_text() const;
    // The lines of the Text cell: the cell filled from the current record
    // when the run has records, cut at "|", each line's calls evaluated when
    // it holds "@@" (with a yield after each). The current number alone when
    // the cell is empty.
    QStringList text_lines() const;

    // Colours: the Color cell read as a plain colour spec (a gradient spec in
    // the fill position reads as a colour value text).
    const vd::editor::ColourSpec& colours() const { return *colours_; }
    bool fill_is(vd::editor::ColourKind k) const { return colours_->fill.kind == k; }
    bool stroke_is(vd::editor::ColourKind k) const { return colours_->stroke.kind == k; }
    void fill_colour() const;
    void stroke_colour() const;
    void draw_mode() const;
    void ext_gstate() const;
    void line_width() const;
    void apply_colours(Order order) const;
    // Random colours for one drawn unit, for the sides that are "Random".
    void random_colours(std::mt19937_64& source) const;
    static std::array<double, 4> random_colour(std::mt19937_64& source);
    pdf::PdfExtGState& gstate() const { return gstate_; }

    // The first letter of the Align cell, upper case; 0 when empty.
    QChar align_first() const;
    QChar align_last() const;

    // An error line of the card: message without the leading " : ".
    void error(const QString& message) const;
    void yield() const;

    // The width of a line that may hold inline codes, at the line's own font
    // and size; a "$df" piece goes back to the font the measure started
    // with. Leaves the font of the last measured piece selected.
    double measure(const Font& start, const QString& line) const;

private:
    void side_colour(const vd::editor::ColourPart& side, bool fill) const;

    RenderContext& ctx_;
    std::shared_ptr<const vd::editor::ColourSpec> colours_;
    mutable pdf::PdfExtGState gstate_;
    mutable bool spot_reported_ = false;
};

}  // namespace vd::render
