/*
 * Draws the barcode of one layout row on the PDF page, once for each copy. write_var_barcode reads
 * the row's cells from the render context, has barcode_text fill the content and barcode_key turn
 * it into an encoding key, and gets one symbol that all copies share. Each copy works out its box
 * and scale, then paints background, bars and readable text in that order inside its own saved
 * graphics state. Filling the content can change counters and page numbers of the language, so it
 * is done once per call and not once per copy.
 */
#include "variable_data/render/barcode_field.h"

#include <QStringList>
#include <array>
#include <cmath>

#include "platform/barcode/barcode_generator.h"
#include "platform/barcode/symbol.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "shared/units.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

using namespace marks_detail;

// Gives 0 for a type name that is not in the table.
std::int64_t barcode_symbology(QStringView type) {
    static const struct {
        const char16_t* name;
        std::int64_t symbology;
    } kTypes[] = {
        {u"Code 128", barcode::kCode128}, {u"EAN 13", barcode::kEan13},
        {u"UPC A", barcode::kUpcA},       {u"Code 39", barcode::kCode39},
        {u"Code i25", barcode::kCodeI25}, {u"QR Code", barcode::kQrCode},
        {u"Data Matrix", barcode::kDataMatrix}, {u"PDF 417", barcode::kPdf417},
    };
    for (const auto& t : kTypes)
        if (same(type, QStringView(t.name))) return t.symbology;
    return 0;
}

namespace {

enum class Group { Ean, TwoD, Linear };

// The group decides where the height comes from, which edge y0 stands for, which way the bars run
// and where the readable text goes. Any value not named here counts as linear.
Group group_of(std::int64_t s) {
    if (s == barcode::kEan13 || s == barcode::kUpcA) return Group::Ean;
    if (s == barcode::kQrCode || s == barcode::kDataMatrix || s == barcode::kPdf417) return Group::TwoD;
    return Group::Linear;
}

// The bar colour (also the colour of the text): a spot colour of the colour
// list, or a colour value text ("None" reads as four zeros). A spot name the
// colour list does not hold is reported (once in the run) and the bars are
// drawn black, so that the symbol stays readable.
class BarColour {
public:
    // "S-Gold" selects the spot colour "Gold"; the prefix may be in either case. The context is
    // held by reference and must outlive this object.
    BarColour(RenderContext& ctx, const QString& item) : ctx_(ctx) {
        if (item.left(2).compare(QLatin1String("S-"), Qt::CaseInsensitive) == 0) {
            spot_ = true;
            name_ = item.mid(2);
        } else {
            cmyk_ = vd::editor::parse_colour_value(item);
        }
    }
    // Called before the bars and again before the text, because the bars may be skipped, and anew
    // for each copy, because restoring the graphics state drops the colour.
    void apply() {
        pdf::PdfEngine& p = *ctx_.pdf;
        if (spot_) {
            if (ctx_.spots.contains(name_)) {
                p.SetExtColorSpace(ctx_.spots.find(name_));
                const std::array<std::uint8_t, 4> tint{255, 0, 0, 0};
                p.SetFillColorEx(tint.data(), 1);
                return;
            }
            ctx_.report_once(QStringLiteral("spot:") + name_.toLower(),
                             QStringLiteral("Spot colour ") + name_ + QStringLiteral(" not found"));
            p.SetFillColor(0, 0, 0, 1);
            return;
        }
        p.SetFillColor(cmyk_);
    }

private:
    RenderContext& ctx_;
    bool spot_ = false;
    QString name_;
    vd::editor::Cmyk cmyk_{0, 0, 0, 0};
};

}  // namespace

// The "|" is exchanged before the functions run, so "a|b" becomes two lines, while a "|" that a
// function returns stays in the content.
QString barcode_text(vd::language::FieldLanguage& language, const QString& cell, const QString& record,
                     std::int64_t symbology) {
    QString text = language.get_text(cell, record);
    if (symbology == barcode::kQrCode || symbology == barcode::kDataMatrix) text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    if (text.contains(QLatin1String("@@"))) text = language.call_function(text);
    return text;
}

// The leading cell means something different for each symbology. For a QR code, 2.7 sets option_1
// to 2, while 0 or 5 leaves the default; for Data Matrix any value but 0 sets option_3. Other
// types take no option from it.
barcode::SymbolKey barcode_key(std::int64_t symbology, const QString& leading, const QString& text) {
    barcode::SymbolKey key;
    key.symbology = int(symbology);
    const double lead = num(leading);
    if (symbology == barcode::kDataMatrix && lead != 0) key.option_3 = 100;
    if (symbology == barcode::kQrCode && lead >= 1 && lead <= 4) key.option_1 = int(std::trunc(num(field(leading, u',', 1))));
    key.data = text.toUtf8();
    return key;
}

void write_var_barcode(RenderContext& ctx, std::int64_t symbology) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    const Group group = group_of(symbology);
    const bool qr = symbology == barcode::kQrCode;
    const bool dm = symbology == barcode::kDataMatrix;

    // ---- Encoding -----------------------------------------------------
    // One symbol for the call, as a new encoder with the row's options
    // gives it: from the run's symbols when it has them (encoded ahead).
    const QString text = barcode_text(ctx.language, ctx.cell(7), ctx.record(), symbology);
    const QString leading = ctx.cell(6);
    const double lead = num(leading);
    const barcode::SymbolKey key = barcode_key(symbology, leading, text);
    const std::shared_ptr<const barcode::Symbol> symbol =
        ctx.symbols ? ctx.symbols->get(key) : barcode::encode_symbol(key);
    // A failed encoding ends the call before any graphics state is saved, so there is nothing to
    // undo.
    if (symbol->result > 0) {
        ctx.report(symbol->error_text);
        return;
    }
    const barcode::Symbol& v = *symbol;
    const auto& rects = v.rects;
    const size_t n = rects.size();

    // ---- Placement point ----------------------------------------------
    const QString x_text = fill(ctx, ctx.cell(1), ctx.run.var_data);
    const QString y_text = fill(ctx, ctx.cell(2), ctx.run.var_data);
    // Only the part before the first "+" is the position; copy_row gets the whole text.
    const double X = position(ctx, field(x_text, u'+', 1), ctx.pw, FromFar::DashOrNegative);
    const double Y = position(ctx, y_text, ctx.ph, FromFar::DashOrNegative);
    const CopyRow row = copy_row(ctx, x_text);
    const std::int64_t count = row.count;
    const double dx = row.dx, dy = row.dy;

    const double angle = num(ctx.cell(4));
    const QString align = ctx.cell(3);
    const QStringView first = QStringView(align).left(1);
    const QStringView second = QStringView(align).mid(1, 1);
    const QString size_cell = ctx.cell(9);
    // The cell holds three values separated by commas: the font size, the border of the background
    // box and the extra gap above the text. Only the last two go through spts.
    const double S = num(field(size_cell, u',', 1));
    const double B = spts(ctx, num(field(size_cell, u',', 2)));
    const double G = spts(ctx, num(field(size_cell, u',', 3)));
    const auto spec = ctx.colour_spec(ctx.cell(10), false);
    const QString background = spec->item(1);
    BarColour bar_colour(ctx, spec->item(2));
    const QString font = field(ctx.cell(8), u'*', 1);

    // The human-readable text: the encoded text of a 2-D symbol, the
    // encoder's strings of a linear one.
    QString hrt;
    if (group == Group::TwoD) {
        hrt = text;
    } else {
        for (const auto& s : v.strings) {
            hrt += s.text;
            ctx.yield();
        }
        // Code 39 uses the asterisk as its start and stop character, so it is not part of the
        // content.
        if (symbology == barcode::kCode39) hrt.remove(QLatin1Char('*'));
    }

    for (std::int64_t k = 1; k <= count; ++k) {
        p.SaveGraphicState();
        // The first copy stands on the point itself: with dx 20, the third is moved by 40. A count
        // below 1 draws nothing.
        double ax = X + double(k - 1) * dx, ay = Y + double(k - 1) * dy;
        // The origin moves to the anchor before the turn, so the symbol rotates about its anchor;
        // the anchor is then (0, 0), and everything below is worked out in the turned system.
        if (angle != 0) {
            p.TranslateCoords(ax, ay);
            p.RotateCoords(angle, 0, 0);
            ax = ay = 0;
        }
        const double W = spts(ctx, num(ctx.cell(5)));
        // Linear types take the height from the leading cell and a QR code is square. The rest
        // follow the symbol's proportions: 100 by 50 units at a width of 60 gives 30. A symbol
        // without a width leaves 0.
        double H = 0;
        if (group != Group::TwoD) H = spts(ctx, lead);
        else if (qr) H = W;
        else if (dm && lead != 0) H = spts(ctx, lead);
        else if (v.width > 0) H = W / v.width * v.height;

        double x0 = ax;
        if (same(first, u"C")) x0 = ax - W / 2;
        else if (same(first, u"R")) x0 = ax - W;
        // For EAN and UPC y0 is the top edge, for the others the bottom edge. With ay 100, H 30
        // and "B", y0 is 130 or 100, and both boxes reach from 100 to 130.
        double y0 = ay;
        if (group == Group::Ean) {
            if (same(second, u"B")) y0 = ay + H;
            else if (same(second, u"C")) y0 = ay + H / 2;
        } else {
            if (same(second, u"C")) y0 = ay - H / 2;
            else if (same(second, u"T")) y0 = ay - H;
        }

        // Background box, before the opacity and overprint.
        if (!is_none(background)) {
            p.SetFillColor(vd::editor::parse_colour_value(background));
            // The rectangle needs its lower edge, which lies H below y0 for EAN and UPC. The
            // border is added on each side: W 40 with B 2 gives a box 44 wide.
            const double yb = group == Group::Ean ? y0 - H : y0;
            p.Rectangle(x0 - B, yb - B, W + 2 * B, H + 2 * B, 3);
        }
        set_opacity(ctx, spec->fill_alpha, spec->stroke_alpha, spec->overprint);

        // Bars.
        double sx = 0, sy = 0;
        bool scaled = false;
        if (n > 0) {
            if (group == Group::TwoD) {
                // One scale for both directions keeps the modules in proportion.
                sx = sy = W / double(v.vector_width);
            } else {
                // From the left edge of the first bar to the right edge of the last: bars starting
                // at 0 and 93, the last 2 wide, span 95, so W 190 gives a scale of 2. This relies
                // on the rectangles running from left to right.
                const float span = rects[n - 1].x - rects[0].x + rects[n - 1].width;
                sx = W / double(span);
                // H is the height of the third rectangle from the end, so taller ones reach past
                // it: with heights 50 and 55 and H 100, the taller bars become 110.
                sy = n >= 3 ? H / double(rects[n - 3].height) : H / double(rects[0].height);
            }
            // A span or height of zero gives infinity or NaN here; the bars are then left out,
            // with one message for all copies.
            scaled = std::isfinite(sx) && std::isfinite(sy);
            if (!scaled && k == 1) ctx.report(QStringLiteral("Barcode cannot be scaled"));
        }
        if (scaled) {
            // Every bar or module in the symbol's own units under one
            // transform: a bar at (x, y) of Zint's units lands
            // at x0 + (x - first x) * sx; 2-D symbols hang from y0 + H (Zint's
            // y runs down), linear bars stand on y0 + y * sx (hang from it for
            // EAN and UPC).
            bar_colour.apply();
            if (group == Group::TwoD) {
                p.FillRects(pdf::PdfMatrix(sx, 0, 0, -sx, x0, y0 + H), v.path);
            } else if (v.flat) {
                p.FillRects(pdf::PdfMatrix(sx, 0, 0, sy, x0, y0), v.path);
            } else {
                // The matrix multiplies y by sy, so the offset is first multiplied by sx / sy and
                // ends up scaled by sx: y 5 with sx 2 and sy 4 becomes 2.5, then 10. Heights keep
                // the sy scale.
                pdf::RectPath bars;
                for (const auto& r : rects)
                    bars.add(double(r.x - rects[0].x), double(r.y) * sx / sy, double(r.width),
                             group == Group::Ean ? -double(r.height) : double(r.height));
                p.FillRects(pdf::PdfMatrix(sx, 0, 0, sy, x0, y0), bars);
            }
        }

        // Human-readable text.
        if (!hrt.isEmpty() && S > 0) {
            bar_colour.apply();
            ctx.check_font(font);
            // The font must be set before the widths and the ascent are asked for, since both
            // depend on it.
            p.SetFont(font, 1280, S, true, 2);
            if (group == Group::Ean) {
                // The text goes below the end of the first bar: with y0 200, a bar of 60 and size
                // 10 the line is at 135. Without drawn bars it is measured from y0 alone.
                const double guard = (scaled && n > 0) ? double(rects[0].height) * sy : 0.0;
                const double yt = y0 - guard - S / 2;
                struct Piece {
                    QString text;
                    double x;
                };
                std::vector<Piece> pieces;
                // Centres a text on a fraction of the width: W 100, a text 30 wide and 0.25 start
                // it 10 to the right of x0.
                auto centred = [&](const QString& t, double at) {
                    pieces.push_back({t, x0 + at * W - p.GetTextWidth(t) / 2});
                };
                // The first digit ends at the left edge of the bars. "1234567890128" as EAN 13 is
                // split into "1", "234567" and "890128"; UPC A takes 1, 5, 5 and 1 digits, the
                // last one starting at the right edge.
                const QString p1 = hrt.mid(0, 1);
                pieces.push_back({p1, x0 - p.GetTextWidth(p1)});
                if (symbology == barcode::kEan13) {
                    centred(hrt.mid(1, 6), 0.25);
                    centred(hrt.mid(7, 6), 0.75);
                } else {
                    centred(hrt.mid(1, 5), 0.25);
                    centred(hrt.mid(6, 5), 0.75);
                    pieces.push_back({hrt.mid(11, 1), x0 + W});
                }
                // A short string leaves some pieces empty, and these are skipped.
                for (const Piece& piece : pieces)
                    if (!piece.text.isEmpty()) p.WriteText(piece.x, yt, piece.text);
            } else {
                const double x = x0 + W / 2 - p.GetTextWidth(hrt) / 2;
                // Going down by the border, the gap and the ascent puts the top of the letters
                // below the background box.
                p.WriteText(x, y0 - B - G - p.GetAscent(), hrt);
            }
        }
        // Undoes the shift, the turn and the colours, so that the next copy does not add to them.
        p.RestoreGraphicState();
        ctx.yield();
    }
}

}  // namespace vd::render
