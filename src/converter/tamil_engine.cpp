#include "converter/tamil_engine.h"

#include "converter/tamil_tables.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tamil {

namespace {

// ---- Code texts ----------------------------------------------------------------

// The value of a hex digit (either case), -1 for any other character.
constexpr int digit(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// The value of a code text from its first three characters and its last.
template <class Chars, class Char>
constexpr qint64 code_value(const Chars& text, Char (*unit)(const Chars&, qsizetype)) {
    const qsizetype n = qsizetype(text.size());
    const auto d = [&](qsizetype i) -> qint64 { return i < n ? digit(char32_t(unit(text, i))) : -1; };
    const qint64 last = n > 0 ? d(n - 1) : -1;
    return d(0) * 4096 + d(1) * 256 + d(2) * 16 + last;
}

constexpr unsigned char latin1_unit(const std::string_view& s, qsizetype i) {
    return static_cast<unsigned char>(s[std::size_t(i)]);
}
char16_t utf16_unit(const QStringView& s, qsizetype i) { return s[i].unicode(); }

// A code text of the tables, as a UTF-16 code unit (every code text the
// tables hold names a code point of the Basic Multilingual Plane).
constexpr char16_t code(std::string_view text) { return char16_t(code_value(text, &latin1_unit)); }

// Fixed code texts of the conversions.
constexpr char16_t pulli = code("0bcd");
constexpr char16_t ka = code("0b95");
constexpr char16_t ssa = code("0bb7");
constexpr char16_t sa = code("0bb8");
constexpr char16_t sha = code("0bb6");
constexpr char16_t ra = code("0bb0");
constexpr char16_t sign_ii = code("0bc0");
constexpr char16_t aytham = code("0b83");
constexpr char16_t tace_aytham = code("e20d");
constexpr char16_t tace_sri = code("e38d");
constexpr char16_t tace_kssa_row = code("e380");

// TAM bytes the conversions write outside the tables.
constexpr char tam_aytham = char(231);
constexpr char tam_sri = char(255);
constexpr char tam_au_mark = char(247);  // after o's glyph or a letter; also the letter lla
constexpr char tam_tti = char(174);      // tta with i, which tam_i lacks
constexpr char tam_ttii = char(175);     // tta with ii, which tam_ii lacks
constexpr char tam_unknown = '?';

// ---- Lookups ---------------------------------------------------------------------

// First-match positions of a table's non-negative values, by value.
class Index {
public:
    template <std::size_t N>
    explicit Index(const std::array<std::int64_t, N>& table) {
        lo_ = std::numeric_limits<std::int64_t>::max();
        hi_ = -1;
        for (std::int64_t v : table)
            if (v >= 0) {
                lo_ = std::min(lo_, v);
                hi_ = std::max(hi_, v);
            }
        if (hi_ < 0) return;
        at_.assign(std::size_t(hi_ - lo_ + 1), -1);
        for (std::size_t k = 0; k < N; ++k) {
            const std::int64_t v = table[k];
            if (v >= 0 && at_[std::size_t(v - lo_)] < 0) at_[std::size_t(v - lo_)] = std::int8_t(k);
        }
    }
    // The index of the first entry equal to v; -1 when none is (also for any
    // negative v, which stands for a character beyond the end of the text).
    int operator()(qint64 v) const {
        if (v < lo_ || v > hi_) return -1;
        return at_[std::size_t(v - lo_)];
    }

private:
    std::int64_t lo_ = 0;
    std::int64_t hi_ = -1;
    std::vector<std::int8_t> at_;
};

// The code points of a Unicode code text; kssa's entry holds three joined
// by "+".
struct Letters {
    std::array<char16_t, 3> units{};
    int count = 0;
};

// The tables in the forms the walks read, made once from the tables
// themselves.
struct Tables {
    Index tam_v{tamil::tam_v}, tam_c{tamil::tam_c}, tam_m{tamil::tam_m}, tam_i{tamil::tam_i},
        tam_ii{tamil::tam_ii}, tam_u{tamil::tam_u}, tam_uu{tamil::tam_uu}, tam_g{tamil::tam_g},
        tam_gm{tamil::tam_gm}, tam_gi{tamil::tam_gi}, tam_gii{tamil::tam_gii}, tam_vm{tamil::tam_vm},
        tam_s{tamil::tam_s}, tam_p{tamil::tam_p};
    Index tau_uv{tamil::tau_uv}, tau_cv{tamil::tau_cv}, tau_gv{tamil::tau_gv}, tau_mv{tamil::tau_mv},
        tau_sv{tamil::tau_sv}, tau_p{tamil::tau_p};
    Index tac_uv{tamil::tac_uv}, tac_cv{tamil::tac_cv}, tac_gv{tamil::tac_gv}, tac_p{tamil::tac_p};

    // TACE16: a syllable is its row text followed by the sign digit.
    std::array<std::array<char16_t, 13>, 18> tac_c{};
    std::array<std::array<char16_t, 13>, 6> tac_g{};
    std::array<char16_t, 12> tac_u{};
    std::array<char16_t, 13> tac_m{};
    std::array<char16_t, 8> tac_s{};

    std::array<char16_t, 12> tau_u{};
    std::array<char16_t, 18> tau_c{};
    std::array<Letters, 6> tau_g{};
    std::array<char16_t, 13> tau_m{};
    std::array<char16_t, 8> tau_s{};

    Tables() {
        const auto syllable = [](std::string_view row, std::size_t sign) {
            return code(std::string(row) + std::string(hex_char[sign]));
        };
        for (std::size_t j = 0; j < 13; ++j) {
            for (std::size_t k = 0; k < 18; ++k) tac_c[k][j] = syllable(tamil::tac_c[k], j);
            for (std::size_t g = 0; g < 5; ++g) tac_g[g][j] = syllable(tamil::tac_g[g], j);
            // sha has no row text; its row is the one the TACE16 layout gives it
            tac_g[5][j] = char16_t(tac_sha_row + qint64(j));
            tac_m[j] = code(tamil::tac_m[j]);
            tau_m[j] = code(tamil::tau_m[j]);
        }
        for (std::size_t v = 0; v < 12; ++v) {
            tac_u[v] = code(tamil::tac_u[v]);
            tau_u[v] = code(tamil::tau_u[v]);
        }
        for (std::size_t s = 0; s < 8; ++s) {
            tac_s[s] = code(tamil::tac_s[s]);
            tau_s[s] = code(tamil::tau_s[s]);
        }
        for (std::size_t k = 0; k < 18; ++k) tau_c[k] = code(tamil::tau_c[k]);
        for (std::size_t g = 0; g < 6; ++g) {
            std::string_view rest = tamil::tau_g[g];
            Letters& l = tau_g[g];
            while (!rest.empty() && l.count < 3) {
                const std::size_t plus = rest.find('+');
                l.units[std::size_t(l.count++)] = code(rest.substr(0, plus));
                rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
            }
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// ---- The walk ----------------------------------------------------------------

// Runs pass(c) from c = start until n characters are consumed; a pass
// returns how many characters it consumed (at least one). Progress is
// reported before the passes that start at a multiple of n / 100.
template <class Pass>
void walk(qsizetype start, qsizetype n, const Progress& progress, Pass&& pass) {
    const qsizetype step = n / 100;
    qsizetype next = 0;
    for (qsizetype c = start; c < n;) {
        if (progress) {
            if (step == 0) {
                progress(c);
            } else {
                while (next < c) next += step;
                if (next == c) {
                    progress(c);
                    next += step;
                }
            }
        }
        c += pass(c);
    }
}

bool starts_with_mark(const QString& text, bool skip_mark) {
    return skip_mark && !text.isEmpty() && (text[0].unicode() == 0xFEFF || text[0].unicode() == 0xFFFE);
}

// ---- From TAM --------------------------------------------------------------------

// The rules of a pass over TAM bytes, shared by both conversions from TAM;
// the writer decides what each recognised glyph becomes.
template <class Writer>
void read_tam(const QByteArray& tam, bool replace_hyphen, const Progress& progress, Writer& w) {
    const Tables& t = tables();
    const qsizetype n = tam.size();
    const char* d = tam.constData();
    const auto at = [&](qsizetype i) -> int { return i < n ? static_cast<unsigned char>(d[i]) : -1; };
    // The sign glyph after a letter: pulli, aa, i and ii after a consonant,
    // also u and uu after a grantha letter; 1 (the inherent a) for any other
    // byte, which is left for the next pass.
    const auto following = [&](qsizetype i, bool grantha) {
        const int j = t.tam_vm(at(i));
        const bool taken = j == 0 || (j >= 2 && j <= 4) || (grantha && (j == 5 || j == 6));
        return taken ? j : 1;
    };
    walk(0, n, progress, [&](qsizetype i) -> qsizetype {
        const int z = at(i);
        if (z == 170 || z == 171 || z == 172) {
            // A prefix sign: e, ee or ai before its letter; o and oo end
            // with the aa glyph after it, au with the au mark.
            int j = z - 163;
            const int k = t.tam_c(at(i + 1));
            const int g = k < 0 ? t.tam_g(at(i + 1)) : -1;
            if (k < 0 && g < 0) {
                w.lone_prefix(j);
                return 1;
            }
            qsizetype used = 2;
            const int after = at(i + 2);
            if (z == 170 && after == 247) {
                j = 12;
                used = 3;
            } else if ((z == 170 || z == 171) && after == 163) {
                j = z - 160;
                used = 3;
            }
            if (k >= 0) w.consonant(k, j);
            else w.grantha(g, j);
            return used;
        }
        if (const int j = t.tam_vm(z); j >= 0) return w.sign(j), 1;
        if (const int p = t.tam_p(z); p >= 0) return w.pass(replace_hyphen && p == 38 ? 45 : p), 1;
        if (const int s = t.tam_s(z); s >= 0) return w.symbol(s), 1;
        if (const int v = t.tam_v(z); v >= 0) {
            if (v == 9 && at(i + 1) == 247) return w.vowel(11), 2;
            return w.vowel(v), 1;
        }
        if (const int k = t.tam_m(z); k >= 0) return w.consonant(k, 0), 1;
        if (const int k = t.tam_i(z); k >= 0) return w.consonant(k, 3), 1;
        if (z == static_cast<unsigned char>(tam_tti)) return w.consonant(4, 3), 1;
        if (const int k = t.tam_ii(z); k >= 0) return w.consonant(k, 4), 1;
        if (z == static_cast<unsigned char>(tam_ttii)) return w.consonant(4, 4), 1;
        if (const int k = t.tam_u(z); k >= 0) return w.consonant(k, 5), 1;
        if (const int k = t.tam_uu(z); k >= 0) return w.consonant(k, 6), 1;
        if (const int k = t.tam_c(z); k >= 0) {
            const int j = following(i + 1, false);
            w.consonant(k, j);
            return j == 1 ? 1 : 2;
        }
        if (z == static_cast<unsigned char>(tam_aytham)) return w.aytham(), 1;
        if (const int g = t.tam_gm(z); g >= 0) return w.grantha(g, 0), 1;
        if (const int g = t.tam_gi(z); g >= 0) return w.grantha(g, 3), 1;
        if (const int g = t.tam_gii(z); g >= 0) return w.grantha(g, 4), 1;
        if (const int g = t.tam_g(z); g >= 0) {
            const int j = following(i + 1, true);
            w.grantha(g, j);
            return j == 1 ? 1 : 2;
        }
        if (z == static_cast<unsigned char>(tam_sri)) return w.sri(), 1;
        return 1;  // no glyph of the tables: nothing is written
    });
}

class TaceFromTam {
public:
    explicit TaceFromTam(qsizetype n) { out_.reserve(n); }
    QString take() { return std::move(out_); }
    void consonant(int k, int j) { put(t_.tac_c[k][j]); }
    void grantha(int g, int j) { put(t_.tac_g[g][j]); }
    void vowel(int v) { put(t_.tac_u[v]); }
    void sign(int j) { put(t_.tac_m[j]); }
    void lone_prefix(int) { put(t_.tac_m[1]); }
    void symbol(int s) { put(t_.tac_s[s]); }
    void pass(int p) { put(char16_t(tac_p[std::size_t(p)])); }
    void aytham() { put(tace_aytham); }
    void sri() { put(tace_sri); }

private:
    void put(char16_t c) { out_.append(QChar(c)); }
    const Tables& t_ = tables();
    QString out_;
};

class UnicodeFromTam {
public:
    explicit UnicodeFromTam(qsizetype n) { out_.reserve(n + n / 2); }
    QString take() { return std::move(out_); }
    void consonant(int k, int j) {
        put(t_.tau_c[k]);
        put_sign(j);
    }
    void grantha(int g, int j) {
        const Letters& l = t_.tau_g[g];
        for (int i = 0; i < l.count; ++i) put(l.units[std::size_t(i)]);
        put_sign(j);
    }
    void vowel(int v) { put(t_.tau_u[v]); }
    void sign(int j) { put(t_.tau_m[j]); }
    void lone_prefix(int j) { put(t_.tau_m[j]); }
    void symbol(int s) { put(t_.tau_s[s]); }
    void pass(int p) { put(char16_t(tau_p[std::size_t(p)])); }
    void aytham() { put(tamil::aytham); }
    void sri() {
        for (char16_t c : {sa, pulli, ra, sign_ii}) put(c);
    }

private:
    void put_sign(int j) {
        if (j != 1) put(t_.tau_m[j]);
    }
    void put(char16_t c) { out_.append(QChar(c)); }
    const Tables& t_ = tables();
    QString out_;
};

// ---- Into TAM ------------------------------------------------------------------

class TamWriter {
public:
    TamWriter(qsizetype n, TamFor target) : target_(target) { out_.reserve(n + n / 2); }
    QByteArray take() { return std::move(out_); }

    void vowel(int v) {
        put(tam_v[std::size_t(v)]);
        if (v == 11) put(tam_au_mark);
    }
    // Consonant k with sign j, or with none (-1).
    void consonant(int k, int j) {
        const std::size_t i = std::size_t(k);
        const char letter = byte(tam_c[i]);
        switch (j) {
        case 0: return put(tam_m[i]);
        case 3: return put(tam_i[i] != 0 ? byte(tam_i[i]) : tam_tti);
        case 4: return put(tam_ii[i] != 0 ? byte(tam_ii[i]) : tam_ttii);
        case 5: return put(tam_u[i]);
        case 6: return put(tam_uu[i]);
        default: return syllable(letter, j);
        }
    }
    // Grantha letter g (kssa is 4) with sign j, or with none (-1). TAM has
    // no glyph for sha: it and its sign give a question mark.
    void grantha(int g, int j) {
        if (g >= int(tam_gm.size())) return put(tam_unknown);
        const std::size_t i = std::size_t(g);
        const char letter = byte(tam_g[i]);
        switch (j) {
        case 0: return put(tam_gm[i]);
        case 3: return put(tam_gi[i]);
        case 4: return put(tam_gii[i]);
        case 5:
        case 6: return put(letter), put(tam_vm[std::size_t(j)]);
        default: return syllable(letter, j);
        }
    }
    // A vowel sign with no letter; o, oo and au have no glyph of their own.
    void sign(int j) {
        const std::int64_t b = tam_vm[std::size_t(j)];
        put(b != 0 ? byte(b) : tam_unknown);
    }
    void symbol(int s) { put(tam_s[std::size_t(s)]); }
    // Pass-through p of the code point c: the typographic quotes and the
    // middle dot have other bytes in Mac OS Roman.
    void pass(int p, char16_t c) {
        if (target_ == TamFor::MacRoman) {
            switch (c) {
            case 0x2018: return put(char(0xD4));
            case 0x2019: return put(char(0xD5));
            case 0x201C: return put(char(0xD2));
            case 0x201D: return put(char(0xD3));
            case 0x00B7: return put(char(0xA5));
            default: break;
            }
        }
        put(tam_p[std::size_t(p)]);
    }
    void put(char b) { out_.append(b); }
    void put(std::int64_t b) { out_.append(byte(b)); }
    void append(const QByteArray& bytes) { out_.append(bytes); }

private:
    static char byte(std::int64_t v) { return char(static_cast<unsigned char>(v)); }
    // The letter with the inherent a or a sign written around it: e, ee and
    // ai before it, the aa glyph or the au mark after it.
    void syllable(char letter, int j) {
        switch (j) {
        case 2: return put(letter), put(tam_vm[2]);
        case 7:
        case 8:
        case 9: return put(tam_vm[std::size_t(j)]), put(letter);
        case 10: return put(tam_vm[7]), put(letter), put(tam_vm[2]);
        case 11: return put(tam_vm[8]), put(letter), put(tam_vm[2]);
        case 12: return put(tam_vm[7]), put(letter), put(tam_au_mark);
        default: return put(letter);
        }
    }
    TamFor target_;
    QByteArray out_;
};

// How many code units the character at c takes: 2 for a surrogate pair.
qsizetype units_at(const QChar* d, qsizetype n, qsizetype c) {
    return d[c].isHighSurrogate() && c + 1 < n && d[c + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

// ---- Code texts ------------------------------------------------------------------

qint64 bit16v(QStringView code) { return code_value(code, &utf16_unit); }

QString bit16(QStringView code) {
    const qint64 v = bit16v(code);
    if (v < 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return QString(QChar::ReplacementCharacter);
    return QStringView(QChar::fromUcs4(char32_t(v))).toString();
}

std::optional<QString> bit16s(double value) {
    if (!(value >= 0 && value < 65536)) return std::nullopt;
    qint64 v = qint64(std::trunc(value));
    QString out;
    for (qint64 place : {4096, 256, 16, 1}) {
        out += QLatin1String(hex_char[std::size_t(v / place)].data(), 1);
        v %= place;
    }
    return out;
}

// ---- Conversions ---------------------------------------------------------------

QString tam_tac(const QByteArray& tam, bool replace_hyphen, const Progress& progress) {
    TaceFromTam w(tam.size());
    read_tam(tam, replace_hyphen, progress, w);
    return w.take();
}

QString tam_tau(const QByteArray& tam, bool replace_hyphen, const Progress& progress) {
    UnicodeFromTam w(tam.size());
    read_tam(tam, replace_hyphen, progress, w);
    return w.take();
}

QString tau_tac(const QString& text, bool skip_mark, const Progress& progress) {
    const Tables& t = tables();
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    const auto at = [&](qsizetype i) -> qint64 { return i < n ? d[i].unicode() : -1; };
    QString out;
    out.reserve(n);
    const auto put = [&](char16_t c) { out.append(QChar(c)); };
    walk(starts_with_mark(text, skip_mark) ? 1 : 0, n, progress, [&](qsizetype p) -> qsizetype {
        const qint64 a = at(p);
        if (a == aytham) return put(tace_aytham), 1;
        if (const int v = t.tau_uv(a); v >= 0) return put(t.tac_u[v]), 1;
        if (const int c = t.tau_cv(a); c >= 0) {
            if (a == ka && at(p + 1) == pulli && at(p + 2) == ssa) {
                const int k = t.tau_mv(at(p + 3));
                if (k >= 0) return put(char16_t(tace_kssa_row + k)), 4;
                return put(char16_t(tace_kssa_row + 1)), 3;
            }
            const int k = t.tau_mv(at(p + 1));
            if (k >= 0) return put(t.tac_c[c][k]), 2;
            return put(t.tac_c[c][1]), 1;
        }
        if ((a == sa || a == sha) && at(p + 1) == pulli && at(p + 2) == ra && at(p + 3) == sign_ii)
            return put(tace_sri), 4;
        if (const int g = t.tau_gv(a); g >= 0) {
            const int k = t.tau_mv(at(p + 1));
            if (k >= 0) return put(t.tac_g[g][k]), 2;
            return put(t.tac_g[g][1]), 1;
        }
        out.append(d[p]);
        return 1;
    });
    return out;
}

QByteArray tau_tam(const QString& text, bool skip_mark, TamFor target, const Progress& progress) {
    const Tables& t = tables();
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    const auto at = [&](qsizetype i) -> qint64 { return i < n ? d[i].unicode() : -1; };
    TamWriter w(n, target);
    walk(starts_with_mark(text, skip_mark) ? 1 : 0, n, progress, [&](qsizetype p) -> qsizetype {
        const qint64 x = at(p);
        if (x == aytham) return w.put(tam_aytham), 1;
        if (const int v = t.tau_uv(x); v >= 0) return w.vowel(v), 1;
        if (const int j = t.tau_cv(x); j >= 0) {
            if (x == ka && at(p + 1) == pulli && at(p + 2) == ssa) {
                const int k = t.tau_mv(at(p + 3));
                w.grantha(4, k);
                return k >= 0 ? 4 : 3;
            }
            const int k = t.tau_mv(at(p + 1));
            w.consonant(j, k);
            return k >= 0 ? 2 : 1;
        }
        if ((x == sa || x == sha) && at(p + 1) == pulli && at(p + 2) == ra && at(p + 3) == sign_ii)
            return w.put(tam_sri), 4;
        if (const int g = t.tau_gv(x); g >= 0) {
            const int k = t.tau_mv(at(p + 1));
            w.grantha(g, k);
            return k >= 0 ? 2 : 1;
        }
        if (const int k = t.tau_mv(x); k >= 0) return w.sign(k), 1;
        if (const int s = t.tau_sv(x); s >= 0) return w.symbol(s), 1;
        if (const int q = t.tau_p(x); q >= 0) return w.pass(q, char16_t(x)), 1;
        // Any other character is its own byte when it has one; a character
        // above 255 has none in TAM.
        const qsizetype used = units_at(d, n, p);
        w.put(used == 1 && x <= 255 ? char(x) : tam_unknown);
        return used;
    });
    return w.take();
}

QByteArray tac_tam(const QString& text, bool skip_mark, TamFor target, const Progress& progress) {
    const Tables& t = tables();
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    TamWriter w(n, target);
    walk(starts_with_mark(text, skip_mark) ? 1 : 0, n, progress, [&](qsizetype p) -> qsizetype {
        const qint64 x = d[p].unicode();
        if (const int v = t.tac_uv(x); v >= 0) return w.vowel(v), 1;
        if (x == tace_aytham) return w.put(tam_aytham), 1;
        const qint64 column = x % 16;
        const qint64 row = x - column;
        if (x >= 0xE20E && x <= 0xE32F) {
            // Columns 13 to 15 stand for nothing and are dropped.
            if (const int j = t.tac_cv(row); j >= 0 && column <= 12) w.consonant(j, int(column));
            return 1;
        }
        if (x >= 0xE330 && x <= 0xE38C) {
            if (column <= 12) {
                if (row == tac_sha_row) w.grantha(5, int(column));
                else if (const int g = t.tac_gv(row); g >= 0) w.grantha(g, int(column));
            }
            return 1;
        }
        if (x == tace_sri) return w.put(tam_sri), 1;
        if (const int q = t.tac_p(x); q >= 0) return w.pass(q, char16_t(x)), 1;
        // Any other character goes through as its UTF-8 bytes.
        const qsizetype used = units_at(d, n, p);
        if (used == 1 && d[p].isSurrogate()) w.put(tam_unknown);
        else w.append(QStringView(d + p, used).toUtf8());
        return used;
    });
    return w.take();
}

QString tac_tau(const QString& text, bool skip_mark, const Progress& progress) {
    const Tables& t = tables();
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    QString out;
    out.reserve(n + n / 2);
    const auto put = [&](char16_t c) { out.append(QChar(c)); };
    const auto put_sign = [&](qint64 column) {
        if (column != 1) put(t.tau_m[std::size_t(column)]);
    };
    walk(starts_with_mark(text, skip_mark) ? 1 : 0, n, progress, [&](qsizetype p) -> qsizetype {
        const qint64 x = d[p].unicode();
        if (const int v = t.tac_uv(x); v >= 0) return put(char16_t(tau_uv[std::size_t(v)])), 1;
        if (x == tace_aytham) return put(aytham), 1;
        const qint64 column = x % 16;
        const qint64 row = x - column;
        if (x >= 0xE20E && x <= 0xE32F && column <= 12) {
            if (const int k = t.tac_cv(row); k >= 0) {
                put(t.tau_c[std::size_t(k)]);
                put_sign(column);
                return 1;
            }
        }
        if (x >= 0xE330 && x <= 0xE38C && column <= 12) {
            const int g = row == tac_sha_row ? 5 : t.tac_gv(row);
            if (g >= 0) {
                const Letters& l = t.tau_g[std::size_t(g)];
                for (int i = 0; i < l.count; ++i) put(l.units[std::size_t(i)]);
                put_sign(column);
                return 1;
            }
        }
        if (x == tace_sri) {
            for (char16_t c : {sa, pulli, ra, sign_ii}) put(c);
            return 1;
        }
        // Everything else, also the TACE16 codes no table covers, is copied.
        out.append(d[p]);
        return 1;
    });
    return out;
}

}  // namespace tamil
