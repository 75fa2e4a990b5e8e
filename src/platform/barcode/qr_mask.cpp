#include "platform/barcode/qr_mask.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <zint.h>

namespace barcode::detail {

namespace {

constexpr int kMaxSize = 177;  // modules across a version 40 symbol
constexpr int kMaxWords = 3;   // 64-bit words to a row of kMaxSize modules
constexpr int kPatternRows = 12;  // every mask repeats after 12 rows

// The scoring counts bits in every row many times: where the processor
// counts them in one instruction, it runs in a copy made for that. A
// sanitizer build has one copy: the loader runs the resolver that picks the
// copy before the sanitizer's runtime is set up, and ThreadSanitizer's
// instrumentation of the resolver then crashes the program at load.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define KELVORY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KELVORY_SANITIZED 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KELVORY_SANITIZED)
#define KELVORY_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define KELVORY_COUNTS_BITS
#endif

// The modules of one row, column c in bit c % 64 of word c / 64.
template <int W>
struct Bits {
    std::uint64_t w[W];  // left as it comes: every use sets it whole

    friend Bits operator&(Bits a, const Bits& b)
    {
        for (int i = 0; i < W; ++i) a.w[i] &= b.w[i];
        return a;
    }
    friend Bits operator|(Bits a, const Bits& b)
    {
        for (int i = 0; i < W; ++i) a.w[i] |= b.w[i];
        return a;
    }
    friend Bits operator^(Bits a, const Bits& b)
    {
        for (int i = 0; i < W; ++i) a.w[i] ^= b.w[i];
        return a;
    }
    Bits operator~() const
    {
        Bits r;
        for (int i = 0; i < W; ++i) r.w[i] = ~w[i];
        return r;
    }
    // Column c takes what column c - k held (0 < k < 64): zeros come in at
    // the left edge.
    Bits from_left(int k) const
    {
        Bits r;
        for (int i = 0; i < W; ++i) r.w[i] = (w[i] << k) | (i > 0 ? w[i - 1] >> (64 - k) : 0);
        return r;
    }
    // Column c takes what column c + k held (0 < k < 64).
    Bits from_right(int k) const
    {
        Bits r;
        for (int i = 0; i < W; ++i) r.w[i] = (w[i] >> k) | (i + 1 < W ? w[i + 1] << (64 - k) : 0);
        return r;
    }
    bool any() const
    {
        std::uint64_t x = 0;
        for (int i = 0; i < W; ++i) x |= w[i];
        return x != 0;
    }
    int count() const
    {
        int n = 0;
        for (int i = 0; i < W; ++i) n += std::popcount(w[i]);
        return n;
    }
    void flip(int c) { w[c >> 6] ^= std::uint64_t(1) << (c & 63); }

    // Columns 0 to n - 1.
    static Bits first(int n)
    {
        Bits r;
        for (int i = 0; i < W; ++i) {
            const int left = n - 64 * i;
            r.w[i] = left >= 64 ? ~std::uint64_t(0) : left > 0 ? (std::uint64_t(1) << left) - 1 : 0;
        }
        return r;
    }
    // Columns from to from + width - 1.
    static Bits span(int from, int width) { return first(from + width) & ~first(from); }
};

bool mask_dark(int mask, int i, int j)  // row i, column j
{
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// The eight masks' rows, each row standing for every row 12 apart.
struct Patterns {
    Bits<kMaxWords> row[8][kPatternRows];
    Patterns()
    {
        for (int m = 0; m < 8; ++m)
            for (int i = 0; i < kPatternRows; ++i) {
                row[m][i] = Bits<kMaxWords>::first(0);
                for (int j = 0; j < 64 * kMaxWords; ++j)
                    if (mask_dark(m, i, j)) row[m][i].flip(j);
            }
    }
};
const Patterns& patterns()
{
    static const Patterns p;
    return p;
}

template <int W>
Bits<W> narrow(const Bits<kMaxWords>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = b.w[i];
    return r;
}

// The 15 bits of the format information for an error correction indicator
// (2 bits) and a mask: a BCH (15, 5) code, masked by 0x5412.
unsigned format_bits(unsigned ecc_indicator, unsigned mask)
{
    const unsigned data = (ecc_indicator << 3) | mask;
    unsigned rem = data;
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return ((data << 10) | (rem & 0x3ff)) ^ 0x5412;
}

struct Module {
    int row, column;
};
// Where bit i of the format information stands: beside the top left finder
// (first copy) and beside the other two (second copy).
Module format_module(int n, int copy, int i)
{
    if (copy == 0) {
        if (i < 6) return {i, 8};
        if (i == 6) return {7, 8};
        if (i == 7) return {8, 8};
        if (i == 8) return {8, 7};
        return {8, 14 - i};
    }
    if (i < 8) return {8, n - 1 - i};
    return {n - 15 + i, 8};
}

// The rows (and columns) of the alignment patterns' centres.
struct Centres {
    int at[7] = {};
    int count = 0;
};
Centres alignment_centres(int version)
{
    Centres c;
    if (version < 2) return c;
    c.count = version / 7 + 2;
    const int size = 4 * version + 17;
    const int step = version == 32 ? 26 : (version * 4 + c.count * 2 + 1) / (c.count * 2 - 2) * 2;
    c.at[0] = 6;
    for (int i = c.count - 1, at = size - 7; i >= 1; --i, at -= step) c.at[i] = at;
    return c;
}

// The data modules of a symbol of that version: all but the finders and
// their separators, the timing patterns, the alignment patterns, the format
// and version information and the dark module.
template <int W>
void data_modules(int version, Bits<W>* d)
{
    const int n = 4 * version + 17;
    const Bits<W> all = Bits<W>::first(n);
    for (int r = 0; r < n; ++r) d[r] = all;
    auto clear = [&](int row, int column, int rows, int columns) {
        const Bits<W> off = ~Bits<W>::span(column, columns);
        for (int r = row; r < row + rows; ++r) d[r] = d[r] & off;
    };
    clear(0, 0, 9, 9);      // top left finder, separator, format
    clear(0, n - 8, 9, 8);  // top right
    clear(n - 8, 0, 8, 9);  // bottom left, with the dark module
    clear(6, 0, 1, n);      // timing
    clear(0, 6, n, 1);
    const Centres c = alignment_centres(version);
    const int last = c.count - 1;
    for (int a = 0; a < c.count; ++a)
        for (int b = 0; b < c.count; ++b) {
            if ((a == 0 && b == 0) || (a == 0 && b == last) || (a == last && b == 0)) continue;
            clear(c.at[a] - 2, c.at[b] - 2, 5, 5);
        }
    if (version >= 7) {
        clear(0, n - 11, 6, 3);
        clear(n - 11, 0, 3, 6);
    }
}

// Rows of a matrix with light rows around it, so that the rows before and
// after a pattern can be read without bounds.
constexpr int kPad = 4;
template <int W>
struct Rows {
    Bits<W> at[kPad + kMaxSize + kPad];
    Bits<W>& operator[](int r) { return at[kPad + r]; }
    const Bits<W>& operator[](int r) const { return at[kPad + r]; }
};

// Zint's score of a whole matrix (see qr_mask.h), or some score not below
// `limit` as soon as it is plain that the score reaches that.
template <int W>
[[gnu::always_inline]] inline int penalty(const Rows<W>& m, int n, int limit)
{
    const Bits<W> all = Bits<W>::first(n);
    const Bits<W> pairs = Bits<W>::first(n - 1);     // columns with one to their right
    const Bits<W> patterns = Bits<W>::first(n - 6);  // columns with six to their right
    Bits<W> same_below[kMaxSize];                    // row r equal to row r + 1
    for (int r = 0; r + 1 < n; ++r) same_below[r] = ~(m[r] ^ m[r + 1]) & all;

    int score = 0, dark = 0;
    Bits<W> run_above = Bits<W>::first(0);  // vertical runs of five going on from the row above
    for (int r = 0; r < n; ++r) {
        const Bits<W>& x = m[r];
        dark += x.count();
        // A run of length L >= 5 holds L - 4 windows of five equal modules,
        // one of them its first: windows + 2 x firsts add up to L - 2.
        const Bits<W> same_right = ~(x ^ x.from_right(1)) & pairs;
        const Bits<W> five = same_right & same_right.from_right(1) & same_right.from_right(2) & same_right.from_right(3);
        score += five.count() + 2 * (five & ~five.from_left(1)).count();
        if (r + 4 < n) {
            const Bits<W> down = same_below[r] & same_below[r + 1] & same_below[r + 2] & same_below[r + 3];
            score += down.count() + 2 * (down & ~run_above).count();
            run_above = down;
        }
        if (r + 1 < n) score += 3 * (same_below[r] & same_below[r].from_right(1) & same_right).count();

        const Bits<W> across = x & ~x.from_right(1) & x.from_right(2) & x.from_right(3) & x.from_right(4) &
                               ~x.from_right(5) & x.from_right(6) & patterns;
        if (across.any()) {
            const Bits<W> before = ~(x.from_left(1) | x.from_left(2) | x.from_left(3) | x.from_left(4));
            const Bits<W> after = ~(x.from_right(7) | x.from_right(8) | x.from_right(9) | x.from_right(10));
            score += 40 * (across & (before | after)).count();
        }
        if (r + 6 < n) {
            const Bits<W> down = x & ~m[r + 1] & m[r + 2] & m[r + 3] & m[r + 4] & ~m[r + 5] & m[r + 6] & all;
            if (down.any()) {
                const Bits<W> before = ~(m[r - 1] | m[r - 2] | m[r - 3] | m[r - 4]);
                const Bits<W> after = ~(m[r + 7] | m[r + 8] | m[r + 9] | m[r + 10]);
                score += 40 * (down & (before | after)).count();
            }
        }
        if (score >= limit) return score;
    }
    const int total = n * n;
    return score + 10 * (std::abs(20 * dark - 10 * total) / total);  // whole 5 % steps from half
}

template <int W>
[[gnu::always_inline]] inline int put_best_mask(zint_symbol* s, int n, int version, unsigned ecc_indicator)
{
    Rows<W> m, trial;
    for (Bits<W>& b : m.at) b = Bits<W>::first(0);
    const int bytes = (n + 7) / 8;
    const Bits<W> all = Bits<W>::first(n);
    for (int r = 0; r < n; ++r) {
        for (int k = 0; k < bytes; ++k) m[r].w[k / 8] |= std::uint64_t(s->encoded_data[r][k]) << (8 * (k % 8));
        m[r] = m[r] & all;
    }
    trial = m;
    Bits<W> d[kMaxSize];
    data_modules<W>(version, d);
    const Patterns& p = patterns();
    Module format[30];
    for (int i = 0; i < 30; ++i) format[i] = format_module(n, i / 15, i % 15);
    const unsigned given_format = format_bits(ecc_indicator, kQrGivenMask);

    // The rows of mask `mask`: the data modules turned from the given mask
    // to that one, the format information changed to name it.
    auto remask = [&](int mask) {
        for (int r = 0, k = 0; r < n; ++r, k = k + 1 == kPatternRows ? 0 : k + 1)
            trial[r] = m[r] ^ (narrow<W>(p.row[kQrGivenMask][k] ^ p.row[mask][k]) & d[r]);
        const unsigned change = given_format ^ format_bits(ecc_indicator, unsigned(mask));
        for (int i = 0; i < 30; ++i)
            if ((change >> (i % 15)) & 1) trial[format[i].row].flip(format[i].column);
    };
    int best = 0, best_score = std::numeric_limits<int>::max();
    for (int mask = 0; mask < 8; ++mask) {
        remask(mask);
        const int score = penalty<W>(trial, n, best_score);
        if (score < best_score) {
            best = mask;
            best_score = score;
        }
    }
    if (best == kQrGivenMask) return best;
    remask(best);
    for (int r = 0; r < n; ++r) {
        const Bits<W> turned = trial[r] ^ m[r];
        for (int k = 0; k < bytes; ++k) s->encoded_data[r][k] ^= std::uint8_t(turned.w[k / 8] >> (8 * (k % 8)));
    }
    return best;
}

KELVORY_COUNTS_BITS int put_best_mask_of_size(zint_symbol* s, int n, int version, unsigned ecc_indicator)
{
    if (n <= 64) return put_best_mask<1>(s, n, version, ecc_indicator);
    if (n <= 128) return put_best_mask<2>(s, n, version, ecc_indicator);
    return put_best_mask<3>(s, n, version, ecc_indicator);
}

}  // namespace

bool qr_mask_choosable(const zint_symbol* s)
{
    static const bool known_release = ZBarcode_Version() / 100 == 211;
    return known_release && s && s->symbology == BARCODE_QRCODE && s->input_mode == DATA_MODE && s->eci == 0 &&
           s->structapp.count == 0 && (s->option_3 == 0 || s->option_3 == ZINT_FULL_MULTIBYTE);
}

void qr_give_mask(zint_symbol* s) { s->option_3 |= (kQrGivenMask + 1) << 8; }

int qr_put_best_mask(zint_symbol* s)
{
    const int n = s->width;
    if (s->rows != n || n < 21 || n > kMaxSize || (n - 17) % 4 != 0) return -1;
    // The format information must name the given mask, in both copies.
    unsigned copies[2] = {0, 0};
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 15; ++i) {
            const Module at = format_module(n, copy, i);
            copies[copy] |= unsigned((s->encoded_data[at.row][at.column >> 3] >> (at.column & 7)) & 1) << i;
        }
    const unsigned ecc_indicator = ((copies[0] ^ 0x5412) >> 13) & 3;
    if (copies[0] != copies[1] || copies[0] != format_bits(ecc_indicator, kQrGivenMask)) return -1;
    return put_best_mask_of_size(s, n, (n - 17) / 4, ecc_indicator);
}

}  // namespace barcode::detail
