#pragma once

// Encoded symbols for the barcode fields of a run: one encoding of a text
// with Zint's standard settings and the options a field row sets, with what
// the fields read of it (size, human-readable text and strings, the result
// and its message) and its bars or modules ready to draw (pdf::RectPath)
// under one transform.
//
// - Linear symbols take Zint's vector output (bars and strings, in its
//   units: two per module).
// - 2-D symbols (QR Code, Data Matrix, PDF 417) are read from Zint's module
//   matrix, in module units; no vector output is built. The rectangles cover
//   exactly the dark modules of the vector output, runs of a row joined and
//   equal runs of adjacent rows stacked.
//
// encode_symbol is safe on any thread: each thread keeps one Zint symbol and
// resets it to Zint's defaults before each encoding, so nothing of one text
// or row reaches the next. SymbolSource encodes the symbols of the cards to
// come on a work pool while the run draws, and hands each out when its
// field asks for exactly that encoding (any other is encoded then).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "platform/barcode/barcode_generator.h"
#include "platform/pdf/pdf_engine.h"

namespace pdf {
class WorkPool;
}

namespace barcode {

// What one encoding asks of Zint. A Code 128 holds the text's characters,
// any other symbol its UTF-8 bytes (detail::input_mode).
struct SymbolKey {
    int symbology = 0;
    int option_1 = 0;   // 0: left to Zint
    int option_2 = 0;
    int option_3 = 0;
    QByteArray data;    // the text as UTF-8
    bool operator==(const SymbolKey&) const = default;
};

// What an encoding gives besides its drawing.
struct Outcome {
    int result = 0;         // Zint's result code: 0 clean, 1-4 warning, 5 and above error
    QString error_text;     // Zint's message when the result is not 0
    int width = 0;          // modules across
    int height = 0;         // the rows' height together (see BarcodeGenerator::Height())
    QString text;           // Zint's human-readable text
};

struct Symbol : Outcome {
    bool matrix = false;    // modules from the matrix (2-D symbols)
    float vector_width = 0; // the whole symbol's width, in the units of rects
    // Bars (linear, Zint's vector units) or modules (2-D, module units), x
    // to the right and y down from the top left, in Zint's order.
    std::vector<VectorRect> rects;
    std::vector<VectorString> strings;  // linear symbols only
    // The rectangles to fill: x from the first rectangle's left edge;
    // linear symbols from y 0 with heights upward (downward for EAN 13 and
    // UPC A), usable only when `flat` (every bar starts at y 0); 2-D symbols
    // with y down as in rects.
    pdf::RectPath path;
    bool flat = true;
};

// Encodes the key's text (see above). Never null.
std::shared_ptr<const Symbol> encode_symbol(const SymbolKey& key);

class SymbolSource {
public:
    // No pool: every symbol is encoded when it is asked for.
    explicit SymbolSource(std::shared_ptr<pdf::WorkPool> pool = nullptr);
    ~SymbolSource();

    // True when symbols can be encoded ahead.
    bool ahead() const { return pool_ != nullptr; }
    // Starts encoding symbols cards to come ask for, each tagged with its
    // card, all in one job of the pool.
    void prefetch(std::vector<std::pair<SymbolKey, std::int64_t>> keys);
    // The symbol of that key: the one encoded ahead or just before, else
    // encoded now.
    std::shared_ptr<const Symbol> get(const SymbolKey& key);
    // Drops what was encoded ahead for cards up to this one.
    void forget_through(std::int64_t card);

private:
    using Symbols = std::vector<std::shared_ptr<const Symbol>>;
    struct Entry {
        SymbolKey key;
        std::int64_t card = 0;
        std::shared_future<Symbols> batch;  // the job's symbols
        size_t index = 0;                   // this key's among them
    };
    std::shared_ptr<pdf::WorkPool> pool_;
    std::deque<Entry> ahead_;
    // The last symbols handed out: a text that stays the same from card to
    // card is encoded once.
    std::deque<std::pair<SymbolKey, std::shared_ptr<const Symbol>>> recent_;
};

}  // namespace barcode
