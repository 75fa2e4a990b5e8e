#include "platform/barcode/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <zint.h>

#include "platform/barcode/qr_mask.h"
#include "platform/barcode/zint_encode.h"
#include "platform/pdf/work_pool.h"

namespace barcode {

namespace {

// One Zint symbol of a thread, put back to what ZBarcode_Create makes
// before each encoding: the output cleared by ZBarcode_Clear, every input
// field (the options an encoder writes back among them) copied from an
// untouched symbol.
class ThreadSymbol {
public:
    ThreadSymbol() : symbol_(ZBarcode_Create()), pristine_(ZBarcode_Create()) {}
    ~ThreadSymbol()
    {
        if (symbol_) ZBarcode_Delete(symbol_);
        if (pristine_) ZBarcode_Delete(pristine_);
    }
    ThreadSymbol(const ThreadSymbol&) = delete;
    ThreadSymbol& operator=(const ThreadSymbol&) = delete;

    zint_symbol* fresh()
    {
        if (!symbol_ || !pristine_) return nullptr;
        // A refused text may leave modules beyond the rows Zint counts.
        if (all_dirty_) std::memset(symbol_->encoded_data, 0, sizeof symbol_->encoded_data);
        ZBarcode_Clear(symbol_);
        std::memcpy(static_cast<void*>(symbol_), pristine_, offsetof(zint_symbol, text));
        symbol_->fgcolor = symbol_->fgcolour;
        symbol_->bgcolor = symbol_->bgcolour;
        all_dirty_ = true;
        return symbol_;
    }
    void clean() { all_dirty_ = false; }

private:
    zint_symbol* symbol_;
    zint_symbol* pristine_;
    bool all_dirty_ = false;
};

bool is_matrix(int symbology)
{
    return symbology == kQrCode || symbology == kDataMatrix || symbology == kPdf417;
}

// The first column from c (or width) whose module is dark, or light: the
// row's bytes read eight modules at a time.
int next_module(const unsigned char* row, int c, int width, bool dark)
{
    while (c < width) {
        unsigned byte = dark ? row[c >> 3] : (~row[c >> 3] & 0xFFu);
        byte >>= (c & 7);
        if (byte) return std::min(width, c + __builtin_ctz(byte));
        c = (c | 7) + 1;
    }
    return width;
}

// The dark modules as rectangles: the runs of each row, a run equal to one
// ending just above it in the row before extending that one downward.
void read_matrix(const zint_symbol* s, Symbol& out)
{
    const int rows = std::clamp(s->rows, 0, 200);
    const int width = std::clamp(s->width, 0, 144 * 8);
    // Rows of no height of their own share what the fixed ones leave.
    float fixed = 0;
    int free_rows = 0;
    for (int r = 0; r < rows; ++r) {
        if (s->row_height[r] > 0) fixed += s->row_height[r];
        else ++free_rows;
    }
    const float shared = free_rows > 0 ? (s->height - fixed) / float(free_rows) : 0.0f;
    // The runs of the row above, left to right: (start, length, rectangle).
    struct Run {
        int start, length;
        size_t rect;
    };
    std::vector<Run> above, here;
    float y = 0;
    for (int r = 0; r < rows; ++r) {
        const float h = s->row_height[r] > 0 ? s->row_height[r] : shared;
        here.clear();
        size_t k = 0;  // the first run above that may still match
        const unsigned char* row = s->encoded_data[r];
        for (int c = next_module(row, 0, width, true); c < width; c = next_module(row, c, width, true)) {
            const int start = c;
            c = next_module(row, c, width, false);
            while (k < above.size() && above[k].start < start) ++k;
            if (k < above.size() && above[k].start == start && above[k].length == c - start) {
                out.rects[above[k].rect].height += h;
                here.push_back({start, c - start, above[k].rect});
            } else {
                out.rects.push_back({float(start), y, float(c - start), h, -1});
                here.push_back({start, c - start, out.rects.size() - 1});
            }
        }
        std::swap(above, here);
        y += h;
    }
    out.vector_width = float(width);
}

void read_vector(const zint_symbol* s, Symbol& out)
{
    if (!s->vector) return;
    out.vector_width = s->vector->width;
    detail::read_rects(s->vector, out.rects);
    detail::read_strings(s->vector, out.strings);
}

void make_path(int symbology, Symbol& out)
{
    if (out.rects.empty()) return;
    out.path.reserve(out.rects.size() * 16);
    const float first = out.rects.front().x;
    const bool down = symbology == kEan13 || symbology == kUpcA;
    for (const VectorRect& r : out.rects) {
        if (out.matrix) {
            out.path.add(double(r.x - first), double(r.y), double(r.width), double(r.height));
        } else {
            out.flat = out.flat && r.y == 0;
            out.path.add(double(r.x - first), 0, double(r.width), down ? -double(r.height) : double(r.height));
        }
    }
}

}  // namespace

std::shared_ptr<const Symbol> encode_symbol(const SymbolKey& key)
{
    thread_local ThreadSymbol thread_symbol;
    auto out = std::make_shared<Symbol>();
    zint_symbol* s = thread_symbol.fresh();
    if (!s) {
        out->result = ZINT_ERROR_MEMORY;
        out->error_text = QStringLiteral("Error: out of memory");
        return out;
    }
    out->matrix = is_matrix(key.symbology);
    detail::set_up(s, key);
    // A QR Code is encoded with a given mask and the mask Zint would choose
    // put on here, at a fraction of what Zint's own choice costs.
    const bool choose_mask = detail::qr_mask_choosable(s);
    if (choose_mask) detail::qr_give_mask(s);
    int rc = detail::encode(s, key, !out->matrix);
    if (choose_mask && rc < ZINT_ERROR && detail::qr_put_best_mask(s) < 0) {
        // Not a matrix read here: Zint chooses after all.
        s = thread_symbol.fresh();
        detail::set_up(s, key);
        rc = detail::encode(s, key, !out->matrix);
    }
    detail::read_outcome(s, rc, *out);
    if (rc < ZINT_ERROR) {
        if (out->matrix) read_matrix(s, *out);
        else read_vector(s, *out);
        make_path(key.symbology, *out);
        thread_symbol.clean();
    }
    return out;
}

// ---- Encoding ahead ------------------------------------------------------

namespace {
constexpr size_t kMaxAhead = 1024;  // symbols waiting for their cards
constexpr size_t kRecent = 16;
}  // namespace

SymbolSource::SymbolSource(std::shared_ptr<pdf::WorkPool> pool) : pool_(std::move(pool)) {}

// An encoding still running owns its key: its result is simply dropped.
SymbolSource::~SymbolSource() = default;

void SymbolSource::prefetch(std::vector<std::pair<SymbolKey, std::int64_t>> keys)
{
    if (!pool_ || keys.empty()) return;
    auto known = [this](const SymbolKey& k) {
        for (const Entry& e : ahead_)
            if (e.key == k) return true;
        for (const auto& r : recent_)
            if (r.first == k) return true;
        return false;
    };
    std::vector<SymbolKey> wanted;
    std::vector<std::pair<SymbolKey, std::int64_t>> entries;
    for (auto& [key, card] : keys) {
        if (known(key)) continue;
        bool twice = false;
        for (const SymbolKey& w : wanted) twice = twice || w == key;
        if (twice) continue;
        wanted.push_back(key);
        entries.emplace_back(std::move(key), card);
    }
    if (wanted.empty()) return;
    std::shared_future<Symbols> batch = pool_
                                            ->run([wanted = std::move(wanted)] {
                                                Symbols out;
                                                out.reserve(wanted.size());
                                                for (const SymbolKey& k : wanted) out.push_back(encode_symbol(k));
                                                return out;
                                            })
                                            .share();
    for (size_t i = 0; i < entries.size(); ++i) {
        while (ahead_.size() >= kMaxAhead) ahead_.pop_front();
        ahead_.push_back(Entry{std::move(entries[i].first), entries[i].second, batch, i});
    }
}

std::shared_ptr<const Symbol> SymbolSource::get(const SymbolKey& key)
{
    for (auto it = recent_.begin(); it != recent_.end(); ++it)
        if (it->first == key) return it->second;
    std::shared_ptr<const Symbol> found;
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
        if (it->key == key) {
            found = it->batch.get()[it->index];
            ahead_.erase(it);
            break;
        }
    }
    if (!found) found = encode_symbol(key);
    recent_.emplace_back(key, found);
    if (recent_.size() > kRecent) recent_.pop_front();
    return found;
}

void SymbolSource::forget_through(std::int64_t card)
{
    while (!ahead_.empty() && ahead_.front().card <= card) ahead_.pop_front();
}

}  // namespace barcode
