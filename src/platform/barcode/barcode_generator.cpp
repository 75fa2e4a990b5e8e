/*
 * Turns text into a Zint symbol, copies its shapes into plain structures and paints those onto a
 * PDF page. The setters merely store options; Encode applies them to a fresh symbol, records the
 * outcome that the getters report and, on success, fills the vector. DrawVector needs no
 * generator: it takes any such vector and places it by an origin and a scale, so encode first,
 * check GetVector for null, then draw.
 */
#include "platform/barcode/barcode_generator.h"

#include <QLoggingCategory>
#include <array>
#include <cmath>
#include <zint.h>

#include "platform/barcode/zint_encode.h"
#include "platform/pdf/pdf_engine.h"

Q_LOGGING_CATEGORY(lcBarcode, "kelvory.barcode")

namespace barcode {

struct BarcodeGenerator::Impl {
    zint_symbol* symbol = nullptr;
    // Encode copies this and adds the text to the copy, so options carry over from one text to the
    // next while the text does not.
    SymbolKey settings;  // the symbology and options; no text
    Outcome outcome;
    bool has_vector = false;
    Vector vector;

    ~Impl() {
        if (symbol) ZBarcode_Delete(symbol);
    }

    // Copies the linked lists that the symbol owns, so the result doesn't depend on the symbol's
    // lifetime. If Zint produced no vector, has_vector keeps the false that Encode set beforehand.
    void take_vector() {
        vector = Vector{};
        const zint_vector* v = symbol->vector;
        if (!v) return;
        vector.width = v->width;
        vector.height = v->height;
        detail::read_rects(v, vector.rectangles);
        for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next)
            vector.hexagons.push_back({h->x, h->y, h->diameter, h->rotation});
        for (const zint_vector_circle* c = v->circles; c; c = c->next)
            vector.circles.push_back({c->x, c->y, c->diameter, c->width, c->colour});
        detail::read_strings(v, vector.strings);
        has_vector = true;
    }
};

BarcodeGenerator::BarcodeGenerator() : d(std::make_unique<Impl>()) {}
BarcodeGenerator::~BarcodeGenerator() = default;

void BarcodeGenerator::SetSymbology(int symbology) { d->settings.symbology = symbology; }
int BarcodeGenerator::Symbology() const { return d->settings.symbology; }
void BarcodeGenerator::SetOption1(int value) { d->settings.option_1 = value; }
void BarcodeGenerator::SetOption2(int value) { d->settings.option_2 = value; }
void BarcodeGenerator::SetOption3(int value) { d->settings.option_3 = value; }

int BarcodeGenerator::Encode(const QString& text) {
    d->has_vector = false;
    d->vector = Vector{};
    // A Zint symbol is encoded only once: each text gets a new one.
    if (d->symbol) ZBarcode_Delete(d->symbol);
    d->symbol = ZBarcode_Create();
    // The old symbol is already deleted and the pointer is now null, so the destructor and the
    // next Encode skip the delete. The outcome is filled by hand, as there is no symbol to read it
    // from.
    if (!d->symbol) {
        d->outcome = Outcome{};
        d->outcome.result = ZINT_ERROR_MEMORY;
        d->outcome.error_text = QStringLiteral("Error: out of memory");
        return d->outcome.result;
    }
    SymbolKey key = d->settings;
    key.data = text.toUtf8();
    detail::set_up(d->symbol, key);
    const int rc = detail::encode(d->symbol, key, true);
    detail::read_outcome(d->symbol, rc, d->outcome);
    // Codes below ZINT_ERROR include Zint's warnings, which still come with a usable symbol; the
    // caller sees the warning in the returned code.
    if (rc < ZINT_ERROR) {
        d->take_vector();
    } else {
        qCDebug(lcBarcode) << "Zint refused" << text << "for symbology" << key.symbology << ":"
                           << d->outcome.error_text;
    }
    return rc;
}

int BarcodeGenerator::LastError() const { return d->outcome.result; }
QString BarcodeGenerator::ErrorText() const { return d->outcome.error_text; }
int BarcodeGenerator::Width() const { return d->outcome.width; }
int BarcodeGenerator::Height() const { return d->outcome.height; }
QString BarcodeGenerator::Text() const { return d->outcome.text; }
// The pointer leads into the generator itself: the next Encode empties or refills what it points
// to, and it dies with the generator.
const Vector* BarcodeGenerator::GetVector() const { return d->has_vector ? &d->vector : nullptr; }

// ---- Drawing -------------------------------------------------------------

namespace {

constexpr std::array<double, 4> kWhite{0, 0, 0, 0};  // CMYK

void hexagon_path(pdf::PdfEngine& pdf, double cx, double cy, double r, int rotation) {
    // Corners at the top and bottom for rotation 0 and 180, at the sides
    // for 90 and 270 (page y is up).
    const double start = (rotation == 90 || rotation == 270) ? 0.0 : 90.0;
    for (int i = 0; i < 6; ++i) {
        const double a = (start + 60.0 * i) * M_PI / 180.0;
        const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        if (i == 0) pdf.MoveTo(px, py);
        else pdf.LineTo(px, py);
    }
    pdf.LineTo(cx + r * std::cos(start * M_PI / 180.0), cy + r * std::sin(start * M_PI / 180.0));
}

}  // namespace

bool DrawVector(pdf::PdfEngine& pdf, const Vector& v, double x, double y, double scale,
                const QString& font) {
    // Written as !(scale > 0) so that NaN is refused along with zero and negatives.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(x) || !std::isfinite(y)) return false;
    if (v.rectangles.empty() && v.hexagons.empty() && v.circles.empty()) return false;
    auto px = [&](double vx) { return x + vx * scale; };
    // Vector y grows downwards and page y upwards, so y is the symbol's top edge: with y = 700 and
    // scale 2, vector y 10 lands at 680.
    auto py = [&](double vy) { return y - vy * scale; };

    bool white = false;
    // Acts on changes alone, so a run of white shapes shares one saved state. Leaving white
    // restores the caller's fill colour; the set_white(false) after each loop keeps saves and
    // restores paired.
    auto set_white = [&](bool on) {
        if (on == white) return;
        if (on) {
            pdf.SaveGraphicState();
            pdf.SetFillColor(kWhite);
        } else {
            pdf.RestoreGraphicState();
        }
        white = on;
    };
    for (const VectorRect& r : v.rectangles) {
        set_white(r.colour == 8);
        pdf.Rectangle(px(r.x), py(r.y), r.width * scale, -r.height * scale, 3);
    }
    set_white(false);
    if (!v.hexagons.empty()) {
        // All hexagons as one path, filled once: the path is made the clip
        // and painted in the same step, inside a saved state so that the
        // clip ends with it.
        pdf.SaveGraphicState();
        for (const VectorHexagon& h : v.hexagons)
            hexagon_path(pdf, px(h.x), py(h.y), h.diameter * scale / 2.0, h.rotation);
        pdf.ClipPath(0, 3);
        pdf.RestoreGraphicState();
    }
    for (const VectorCircle& c : v.circles) {
        set_white(c.colour != 0);
        const double r = c.diameter * scale / 2.0;
        if (c.width > 0) {
            // A ring: the disc between two circles, filled by the even-odd
            // rule in the fill colour like the other shapes.
            const double half = c.width * scale / 2.0;
            // With diameter 10, width 2 and scale 1, the circles have radii 6 and 4. When the
            // width reaches the diameter there is no hole, and an empty rectangle replaces the
            // inner circle as the closing call.
            pdf.DrawCircle(px(c.x), py(c.y), r + half, 10);
            if (r - half > 0) pdf.DrawCircle(px(c.x), py(c.y), r - half, 3);
            else pdf.Rectangle(px(c.x), py(c.y), 0, 0, 3);
        } else {
            pdf.DrawCircle(px(c.x), py(c.y), r, 3);
        }
    }
    set_white(false);
    if (!v.strings.empty()) {
        for (const VectorString& s : v.strings) {
            if (s.text.isEmpty() || !(s.fsize > 0)) continue;
            // The font must be set before the width is measured, since the alignment offset
            // depends on it: a width of 40 gives -20 for halign 0, -40 for 2, otherwise 0.
            pdf.SetFont(font, 1280, s.fsize * scale, true, 2);
            const double w = pdf.GetTextWidth(s.text);
            double dx = 0;
            if (s.halign == 0) dx = -w / 2.0;
            else if (s.halign == 2) dx = -w;
            pdf.SaveGraphicState();
            // Moving the origin to the anchor first makes the text turn about that point. The
            // angle is negated because the y axis is flipped.
            pdf.TranslateCoords(px(s.x), py(s.y));
            if (s.rotation != 0) pdf.RotateCoords(-s.rotation, 0, 0);
            pdf.WriteText(dx, 0, s.text);
            pdf.RestoreGraphicState();
        }
    }
    return true;
}

}  // namespace barcode
