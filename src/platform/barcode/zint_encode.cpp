#include "platform/barcode/zint_encode.h"

#include <cmath>
#include <zint.h>

namespace barcode::detail {

// Code 128 (and its Code Set B form) holds the characters of ISO 8859-1,
// those of the upper half behind its FNC4 shift, and prints them as its
// human-readable line: in Unicode mode Zint converts the UTF-8 text to them
// and refuses a character outside that set; in data mode it would take each
// byte of the UTF-8 form for a character, holding and printing "Ã©" for
// "é". Every other symbol keeps data mode:
// - the symbols of digits or of a few letters (EAN 13, UPC A, Code 39,
//   Code i25) refuse whatever is not theirs in either mode, with their own
//   message in data mode;
// - the 2-D symbols (QR Code, Data Matrix, PDF 417) hold the UTF-8 bytes as
//   they are, with no ECI, and a reader that takes bytes as UTF-8 gives the
//   text back; in Unicode mode Zint would hold other bytes (ISO 8859-1 where
//   the text allows, else UTF-8 behind an ECI with a warning, which a
//   barcode field reports as a refusal).
int input_mode(int symbology)
{
    return symbology == BARCODE_CODE128 || symbology == BARCODE_CODE128B ? UNICODE_MODE : DATA_MODE;
}

void set_up(zint_symbol* s, const SymbolKey& key)
{
    s->symbology = key.symbology;
    if (key.option_1) s->option_1 = key.option_1;
    if (key.option_2) s->option_2 = key.option_2;
    if (key.option_3) s->option_3 = key.option_3;
    s->input_mode = input_mode(key.symbology);
}

int encode(zint_symbol* s, const SymbolKey& key, bool vector)
{
    int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(key.data.constData()), int(key.data.size()));
    if (vector && rc < ZINT_ERROR) {
        const int vrc = ZBarcode_Buffer_Vector(s, 0);
        if (vrc >= ZINT_ERROR || rc == 0) rc = vrc;
    }
    return rc;
}

void read_outcome(const zint_symbol* s, int rc, Outcome& out)
{
    out = Outcome{};
    out.result = rc;
    if (rc != 0) out.error_text = QString::fromUtf8(s->errtxt);
    if (rc >= ZINT_ERROR) return;
    out.width = s->width;
    const float h = s->height;
    out.height = (std::isfinite(h) && h > 0) ? int(std::lround(h)) : s->rows;
    out.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
}

void read_rects(const zint_vector* v, std::vector<VectorRect>& out)
{
    for (const zint_vector_rect* r = v ? v->rectangles : nullptr; r; r = r->next)
        out.push_back({r->x, r->y, r->width, r->height, r->colour});
}

void read_strings(const zint_vector* v, std::vector<VectorString>& out)
{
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

}  // namespace barcode::detail
