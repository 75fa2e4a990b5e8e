#include "platform/barcode/barcode_generator.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <array>
#include <cmath>
#include <zint.h>

#include "platform/barcode/zint_read.h"
#include "platform/pdf/pdf_engine.h"

Q_LOGGING_CATEGORY(lcBarcode, "kelvory.barcode")

namespace barcode {

namespace detail {

void read_rects(const zint_vector* v, std::vector<VectorRect>& out) {
    for (const zint_vector_rect* r = v ? v->rectangles : nullptr; r; r = r->next)
        out.push_back({r->x, r->y, r->width, r->height, r->colour});
}

void read_strings(const zint_vector* v, std::vector<VectorString>& out) {
    for (const zint_vector_string* s = v ? v->strings : nullptr; s; s = s->next) {
        VectorString vs;
        vs.x = s->x;
        vs.y = s->y;
        vs.fsize = s->fsize;
        vs.width = s->width;
        vs.rotation = s->rotation;
        vs.halign = s->halign;
        vs.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        out.push_back(std::move(vs));
    }
}

}  // namespace detail

namespace {

// The linear symbols that hold ISO 8859-1 characters and print them as their
// human-readable line (Code 128 and its Code Set B form): Zint takes their
// text in its Unicode mode and converts it, refusing a character outside
// that set. Every other symbol gets the text's UTF-8 bytes: the 2-D symbols
// hold them as they are, which readers take as UTF-8, and the symbols of
// digits or of a few letters refuse whatever is not theirs with their own
// message.
bool holds_latin1(int symbology) {
    return symbology == BARCODE_CODE128 || symbology == BARCODE_CODE128B;
}

}  // namespace

struct BarcodeGenerator::Impl {
    zint_symbol* symbol = nullptr;
    int last_error = 0;
    QString error_text;
    bool has_vector = false;
    Vector vector;
    int width = 0, height = 0;
    QString text;

    Impl() : symbol(ZBarcode_Create()) {}
    ~Impl() {
        if (symbol) ZBarcode_Delete(symbol);
    }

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

void BarcodeGenerator::SetSymbology(int symbology) {
    if (d->symbol) d->symbol->symbology = symbology;
}
int BarcodeGenerator::Symbology() const { return d->symbol ? d->symbol->symbology : 0; }
void BarcodeGenerator::SetOption1(int value) {
    if (d->symbol) d->symbol->option_1 = value;
}
void BarcodeGenerator::SetOption2(int value) {
    if (d->symbol) d->symbol->option_2 = value;
}
void BarcodeGenerator::SetOption3(int value) {
    if (d->symbol) d->symbol->option_3 = value;
}

int BarcodeGenerator::Encode(const QString& text) {
    d->has_vector = false;
    d->vector = Vector{};
    d->width = d->height = 0;
    d->text.clear();
    d->error_text.clear();
    if (!d->symbol) {
        d->last_error = ZINT_ERROR_MEMORY;
        d->error_text = QStringLiteral("Error: out of memory");
        return d->last_error;
    }
    // A symbol can be encoded only once: keep the settings, clear the rest.
    const int symbology = d->symbol->symbology;
    const int o1 = d->symbol->option_1, o2 = d->symbol->option_2, o3 = d->symbol->option_3;
    ZBarcode_Delete(d->symbol);
    d->symbol = ZBarcode_Create();
    if (!d->symbol) {
        d->last_error = ZINT_ERROR_MEMORY;
        d->error_text = QStringLiteral("Error: out of memory");
        return d->last_error;
    }
    d->symbol->symbology = symbology;
    d->symbol->option_1 = o1;
    d->symbol->option_2 = o2;
    d->symbol->option_3 = o3;
    d->symbol->input_mode = holds_latin1(symbology) ? UNICODE_MODE : DATA_MODE;

    const QByteArray bytes = text.toUtf8();
    int rc = ZBarcode_Encode(d->symbol, reinterpret_cast<const unsigned char*>(bytes.constData()),
                             int(bytes.size()));
    if (rc < ZINT_ERROR) {
        const int vrc = ZBarcode_Buffer_Vector(d->symbol, 0);
        if (vrc >= ZINT_ERROR) rc = vrc;
        else if (rc == 0) rc = vrc;
    }
    d->last_error = rc;
    if (rc != 0) d->error_text = QString::fromUtf8(d->symbol->errtxt);
    if (rc < ZINT_ERROR) {
        d->width = d->symbol->width;
        const float h = d->symbol->height;
        d->height = (std::isfinite(h) && h > 0) ? int(std::lround(h)) : d->symbol->rows;
        d->text = QString::fromUtf8(reinterpret_cast<const char*>(d->symbol->text));
        d->take_vector();
    } else {
        qCDebug(lcBarcode) << "Zint refused" << text << "for symbology" << symbology << ":"
                           << d->error_text;
    }
    return rc;
}

int BarcodeGenerator::LastError() const { return d->last_error; }
QString BarcodeGenerator::ErrorText() const { return d->error_text; }
int BarcodeGenerator::Width() const { return d->width; }
int BarcodeGenerator::Height() const { return d->height; }
QString BarcodeGenerator::Text() const { return d->text; }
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
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(x) || !std::isfinite(y)) return false;
    if (v.rectangles.empty() && v.hexagons.empty() && v.circles.empty()) return false;
    auto px = [&](double vx) { return x + vx * scale; };
    auto py = [&](double vy) { return y - vy * scale; };

    bool white = false;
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
            pdf.SetFont(font, 1280, s.fsize * scale, true, 2);
            const double w = pdf.GetTextWidth(s.text);
            double dx = 0;
            if (s.halign == 0) dx = -w / 2.0;
            else if (s.halign == 2) dx = -w;
            pdf.SaveGraphicState();
            pdf.TranslateCoords(px(s.x), py(s.y));
            if (s.rotation != 0) pdf.RotateCoords(-s.rotation, 0, 0);
            pdf.WriteText(dx, 0, s.text);
            pdf.RestoreGraphicState();
        }
    }
    return true;
}

}  // namespace barcode
