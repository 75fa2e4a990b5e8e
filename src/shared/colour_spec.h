#pragma once

// The colour spec of a field row (its Color cell) and the gradient spec that
// may stand in its fill position, read and written in one place. The field
// editor writes them from its colour and gradient controls; the production
// run and every renderer read them back.
//
// Colour spec: six items joined by "," (fill, stroke, stroke width, fill
// opacity, stroke opacity, overprint), taken by position; a missing item
// reads as empty. Gradient spec: eleven "name@value" items joined by "%",
// taken by position; the value of an item is its text between the first "@"
// and the next one.
//
// Everything here is free of state and safe on any thread.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace vd::editor {

using Cmyk = std::array<double, 4>;

// Four fractions cyan, magenta, yellow, black from a colour value text: the
// text split at every blank, the first four pieces read as leading numbers;
// an empty or missing piece is 0. Values are not clamped.
Cmyk parse_colour_value(QStringView text);

// The colour value text of four fractions, blank-separated, in plain number
// form ("0 0 0 1", "0.5 0 0 0").
QString colour_value_text(const Cmyk& c);

// What a fill or stroke part of a colour spec asks for.
enum class ColourKind {
    None,      // "None": nothing set
    Random,    // "Random": a colour drawn per character
    Spot,      // "S-" and a colour-list name
    Process,   // a colour value text
    Gradient,  // a gradient spec (fill only)
};

struct ColourPart {
    ColourKind kind = ColourKind::Process;
    QString text;       // the part as written
    QString spot_name;  // for Spot: the name after "S-"
    Cmyk cmyk{0, 0, 0, 0};  // for Process
};

// Kinds are recognised ignoring letter case; a part is a gradient only when
// `allow_gradient` is set and its first six characters spell "Linear". No
// blanks are trimmed: " None" is a process colour of four zeros.
ColourPart parse_colour_part(const QString& part, bool allow_gradient);

// True when the first six characters of the text are "Linear" (any case).
bool is_gradient_text(QStringView text);

// One stop of a gradient: colour value text, "*", position.
struct GradientStop {
    QString colour;
    Cmyk cmyk{0, 0, 0, 0};
    double position = 0;
    QString loc;  // the position as written: up to the next "*", empty when none
};

// The stops of a "gradient_box" value joined by "$". The empty text has no
// stops. A stop without "*" has position 0.
std::vector<GradientStop> parse_stops(QStringView box);

// The items of a gradient spec as written, split at every "%": the name is
// the text before the first "@" (the whole item when it has none), the value
// the text between the first "@" and the next one or the end.
struct GradientItem {
    QString name;
    QString value;
    bool has_value = false;  // the item holds an "@"
};
std::vector<GradientItem> gradient_items(QStringView text);

// The eleven items of a gradient spec, by position.
struct GradientSpec {
    static constexpr int kItems = 11;
    std::array<std::optional<QString>, kItems> values;  // nullopt: item missing

    // The value of item n (1-based), empty when missing.
    QString value(int n) const;
    bool has(int n) const { return n >= 1 && n <= kItems && values[n - 1].has_value(); }

    bool linear() const { return value(1) == QLatin1String("1"); }
    QString direction() const { return value(4); }  // "ang_rad"
    std::vector<GradientStop> stops() const { return parse_stops(value(5)); }
    QString stroke() const { return value(7); }
    QString stroke_width() const { return value(8); }
    QString fill_opacity() const { return value(9); }
    QString stroke_opacity() const { return value(10); }
    bool overprint() const { return value(11) == QLatin1String("1"); }
};

GradientSpec parse_gradient_spec(QStringView text);

// An opacity item (percent) as an alpha from 0 to 1. A missing or empty item
// means fully opaque (an explicit "0" stays transparent); other texts read
// their leading number, divided by 100 and kept within 0 to 1.
double opacity_alpha(const std::optional<QString>& item);

// A whole Color cell.
struct ColourSpec {
    std::array<std::optional<QString>, 6> items;  // nullopt: item missing
    ColourPart fill;
    ColourPart stroke;
    double stroke_width = 0;  // points, leading number of item 3
    double fill_alpha = 1;    // opacity_alpha of item 4
    double stroke_alpha = 1;  // opacity_alpha of item 5
    bool overprint = false;   // item 6 is exactly "1"
    std::optional<GradientSpec> gradient;  // when the fill is a gradient spec

    QString item(int n) const { return n >= 1 && n <= 6 && items[n - 1] ? *items[n - 1] : QString(); }
};

// Reads a Color cell. With `allow_gradient` off (the circle text), a fill
// beginning "Linear" is read as a colour value text.
ColourSpec parse_colour_spec(const QString& cell, bool allow_gradient = true);

// ---- Writers -----------------------------------------------------------

// The six items joined by ",", exactly as given (no trimming or escaping).
QString join_colour_spec(const QString& fill, const QString& stroke, const QString& stroke_width,
                         const QString& fill_opacity, const QString& stroke_opacity,
                         bool overprint);

// What the gradient controls hold.
struct GradientControls {
    bool linear = false;
    bool radial = false;
    int ang_menu = 0;  // selected row, -1 for none
    QString ang_rad;
    std::vector<std::pair<QString, QString>> stops;  // colour cell, Loc cell
    QString stroke_col;
    QString stroke_width;
    QString fill_opacity;
    QString stroke_opacity;
    bool over_print = false;
};

// The gradient spec of the controls: eleven items in their fixed order.
QString build_gradient_spec(const GradientControls& g);

// An item as the editor writes it into a spec: without the separators of
// either spec ("," "%" "@" "$" "*"), so every item keeps its place.
QString spec_text_item(const QString& text);
// A number typed into a width, opacity, radius or stop position: a decimal
// comma is written as a point, then the separators are dropped.
QString spec_number_item(const QString& text);

}  // namespace vd::editor
