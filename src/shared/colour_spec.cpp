/*
 * Takes the text of a Color cell apart into typed parts, and joins such texts again.
 * parse_colour_spec cuts the cell at commas, classes fill and stroke, and hands a gradient fill to
 * parse_gradient_spec, which keeps its values as text; the stops are parsed when
 * GradientSpec::stops is called. The readers report no errors: a missing piece leaves its default.
 * The two writers insert texts unescaped, so a text that may hold a separator goes through
 * spec_text_item or spec_number_item first.
 */
#include "shared/colour_spec.h"

#include <algorithm>

#include "shared/units.h"

namespace vd::editor {

namespace {

bool equals_ci(QStringView a, QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

Cmyk parse_colour_value(QStringView text)
{
    Cmyk c{0, 0, 0, 0};
    int n = 0;
    qsizetype start = 0;
    while (n < 4) {
        // Two blanks in a row enclose an empty piece that still takes a place: "0.5", two blanks
        // and "1" give 0.5, 0, 1, 0.
        const qsizetype blank = text.indexOf(QLatin1Char(' '), start);
        const QStringView piece = blank < 0 ? text.mid(start) : text.mid(start, blank - start);
        c[static_cast<size_t>(n++)] = Module1::read_number(piece);
        if (blank < 0) break;
        start = blank + 1;
    }
    return c;
}

QString colour_value_text(const Cmyk& c)
{
    return Module1::number_text(c[0]) + QLatin1Char(' ') + Module1::number_text(c[1]) +
           QLatin1Char(' ') + Module1::number_text(c[2]) + QLatin1Char(' ') +
           Module1::number_text(c[3]);
}

bool is_gradient_text(QStringView text)
{
    return text.size() >= 6 && equals_ci(text.left(6), QLatin1String("Linear"));
}

ColourPart parse_colour_part(const QString& part, bool allow_gradient)
{
    ColourPart p;
    p.text = part;
    if (equals_ci(part, QLatin1String("None"))) {
        p.kind = ColourKind::None;
    } else if (equals_ci(part, QLatin1String("Random"))) {
        p.kind = ColourKind::Random;
    } else if (allow_gradient && is_gradient_text(part)) {
        p.kind = ColourKind::Gradient;
    } else if (part.size() >= 2 && equals_ci(QStringView(part).left(2), QLatin1String("S-"))) {
        p.kind = ColourKind::Spot;
        p.spot_name = part.mid(2);
    } else {
        // Whatever matched nothing above lands here, so an unknown word is read as numbers instead
        // of being refused. The text as written stays in p.text.
        p.kind = ColourKind::Process;
        p.cmyk = parse_colour_value(part);
    }
    return p;
}

std::vector<GradientStop> parse_stops(QStringView box)
{
    std::vector<GradientStop> stops;
    // Without this return the loop would add one stop for the empty text, as it does for the empty
    // piece after a trailing "$".
    if (box.isEmpty()) return stops;
    qsizetype start = 0;
    while (true) {
        const qsizetype sep = box.indexOf(QLatin1Char('$'), start);
        const QStringView s = sep < 0 ? box.mid(start) : box.mid(start, sep - start);
        GradientStop stop;
        const qsizetype star = s.indexOf(QLatin1Char('*'));
        stop.colour = (star < 0 ? s : s.left(star)).toString();
        stop.cmyk = parse_colour_value(stop.colour);
        if (star >= 0) {
            // Text after a second "*" is ignored: "0 0 0 1*50*x" gives loc "50" and position 50.
            const QStringView rest = s.mid(star + 1);
            const qsizetype next = rest.indexOf(QLatin1Char('*'));
            stop.loc = (next < 0 ? rest : rest.left(next)).toString();
        }
        stop.position = Module1::read_number(stop.loc);
        stops.push_back(std::move(stop));
        if (sep < 0) break;
        start = sep + 1;
    }
    return stops;
}

QString GradientSpec::value(int n) const
{
    // has() checks the range and the presence of the item before the 1-based n becomes an index.
    return has(n) ? *values[static_cast<size_t>(n - 1)] : QString();
}

std::vector<GradientItem> gradient_items(QStringView text)
{
    // Empty text gives one item without name or value here, unlike parse_stops, which gives none.
    std::vector<GradientItem> items;
    qsizetype start = 0;
    while (true) {
        const qsizetype sep = text.indexOf(QLatin1Char('%'), start);
        const QStringView item = sep < 0 ? text.mid(start) : text.mid(start, sep - start);
        GradientItem out;
        const qsizetype at = item.indexOf(QLatin1Char('@'));
        if (at < 0) {
            out.name = item.toString();
        } else {
            out.name = item.left(at).toString();
            const qsizetype next = item.indexOf(QLatin1Char('@'), at + 1);
            out.value = (next < 0 ? item.mid(at + 1) : item.mid(at + 1, next - at - 1)).toString();
            out.has_value = true;
        }
        items.push_back(std::move(out));
        if (sep < 0) break;
        start = sep + 1;
    }
    return items;
}

GradientSpec parse_gradient_spec(QStringView text)
{
    GradientSpec g;
    const std::vector<GradientItem> items = gradient_items(text);
    // Names are not compared, and items past the eleventh are dropped. An item without "@" still
    // stores an empty value, so has() is true for it; it is false only for items the text does not
    // reach.
    for (size_t i = 0; i < items.size() && i < size_t(GradientSpec::kItems); ++i)
        g.values[i] = items[i].value;
    return g;
}

double opacity_alpha(const std::optional<QString>& item)
{
    // This test comes before the reading because an empty text reads as 0, which would make the
    // colour transparent. Of the others, "40" gives 0.4 and "150" is held at 1.
    if (!item || item->isEmpty()) return 1.0;
    return std::clamp(Module1::read_number(*item) / 100.0, 0.0, 1.0);
}

ColourSpec parse_colour_spec(const QString& cell, bool allow_gradient)
{
    ColourSpec spec;
    qsizetype start = 0;
    // Text after a sixth comma is dropped. An item between two commas is present but empty, while
    // one the cell ends before stays nullopt; item() returns an empty text for both.
    for (int i = 0; i < 6; ++i) {
        const qsizetype sep = cell.indexOf(QLatin1Char(','), start);
        spec.items[static_cast<size_t>(i)] = sep < 0 ? cell.mid(start) : cell.mid(start, sep - start);
        if (sep < 0) break;
        start = sep + 1;
    }
    spec.fill = parse_colour_part(spec.item(1), allow_gradient);
    spec.stroke = parse_colour_part(spec.item(2), false);
    spec.stroke_width = Module1::read_number(spec.item(3));
    // items is indexed from 0 and item() from 1, so items[3] is item 4. The optional itself is
    // passed on to let opacity_alpha see a missing item.
    spec.fill_alpha = opacity_alpha(spec.items[3]);
    spec.stroke_alpha = opacity_alpha(spec.items[4]);
    spec.overprint = spec.item(6) == QLatin1String("1");
    // The gradient's own stroke, opacities and overprint stay in spec.gradient; they do not
    // replace those read from the cell above.
    if (spec.fill.kind == ColourKind::Gradient) spec.gradient = parse_gradient_spec(spec.fill.text);
    return spec;
}

QString join_colour_spec(const QString& fill, const QString& stroke, const QString& stroke_width,
                         const QString& fill_opacity, const QString& stroke_opacity, bool overprint)
{
    return fill + QLatin1Char(',') + stroke + QLatin1Char(',') + stroke_width + QLatin1Char(',') +
           fill_opacity + QLatin1Char(',') + stroke_opacity + QLatin1Char(',') +
           (overprint ? QLatin1String("1") : QLatin1String("0"));
}

QString build_gradient_spec(const GradientControls& g)
{
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QString stops;
    for (size_t i = 0; i < g.stops.size(); ++i) {
        if (i) stops += QLatin1Char('$');
        stops += g.stops[i].first + QLatin1Char('*') + g.stops[i].second;
    }
    // The order is what the reader relies on: GradientSpec finds ang_rad as item 4 and
    // gradient_box as item 5. "linear@" has to stay in front even for a radial gradient, since
    // is_gradient_text knows a gradient by its first six characters.
    return QStringLiteral("linear@") + flag(g.linear) + QStringLiteral("%radial@") + flag(g.radial) +
           QStringLiteral("%ang_menu@") + QString::number(g.ang_menu) + QStringLiteral("%ang_rad@") +
           g.ang_rad + QStringLiteral("%gradient_box@") + stops +
           QStringLiteral("%text_col@Gradient%stroke_col@") + g.stroke_col +
           QStringLiteral("%stroke_width@") + g.stroke_width + QStringLiteral("%fill_opacity@") +
           g.fill_opacity + QStringLiteral("%stroke_opacity@") + g.stroke_opacity +
           QStringLiteral("%over_print@") + flag(g.over_print);
}

QString spec_text_item(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u',' && c != u'%' && c != u'@' && c != u'$' && c != u'*') out.append(c);
    return out;
}

QString spec_number_item(const QString& text)
{
    QString t = text;
    // The comma is replaced before the separators are dropped: "0,5" becomes "0.5", where the
    // other order would give "05".
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return spec_text_item(t);
}

}  // namespace vd::editor
