#include "support/symbol_readers.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace testsupport {

namespace {

// The bar and space widths in modules of the 107 symbol characters (ISO/IEC
// 15417 table 1): values 0 to 102, the starts A, B and C, and the stop
// (whose seventh element, a bar of 2, is checked apart).
constexpr std::array<const char*, 107> kPatterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111"};

constexpr int kStartA = 103, kStartC = 105, kStop = 106;
constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101;  // kCodeB is FNC4 in set B, kCodeA in set A

// The value whose pattern the six runs from `at` make, each run measured in
// the eleventh part of their sum; -1 when none.
int match(const std::vector<int>& runs, size_t at)
{
    if (at + 6 > runs.size()) return -1;
    double sum = 0;
    for (size_t i = 0; i < 6; ++i) sum += runs[at + i];
    const double module = sum / 11.0;
    char widths[7] = {};
    for (size_t i = 0; i < 6; ++i) {
        const long w = std::lround(runs[at + i] / module);
        if (w < 1 || w > 4) return -1;
        widths[i] = char('0' + w);
    }
    for (size_t v = 0; v < kPatterns.size(); ++v)
        if (std::strcmp(widths, kPatterns[v]) == 0) return int(v);
    return -1;
}

// The symbol characters from a start at `at` to the stop, the check
// character verified and taken off; none when they do not read.
std::optional<std::vector<int>> values_from(const std::vector<int>& runs, size_t at)
{
    const int start = match(runs, at);
    if (start < kStartA || start > kStartC) return std::nullopt;
    std::vector<int> values{start};
    for (size_t i = at + 6;; i += 6) {
        const int v = match(runs, i);
        if (v < 0 || (v >= kStartA && v <= kStartC)) return std::nullopt;
        if (v == kStop) {
            if (i + 6 >= runs.size() || values.size() < 2) return std::nullopt;
            // The stop's last bar, two modules of the eleventh part of its six runs.
            double sum = 0;
            for (size_t k = 0; k < 6; ++k) sum += runs[i + k];
            if (std::lround(runs[i + 6] / (sum / 11.0)) != 2) return std::nullopt;
            break;
        }
        values.push_back(v);
    }
    long check = values[0];
    for (size_t k = 1; k + 1 < values.size(); ++k) check += long(k) * values[k];
    if (check % 103 != values.back()) return std::nullopt;
    values.pop_back();
    return values;
}

// The characters the values hold (the start first).
QString characters(const std::vector<int>& values)
{
    enum Set { A, B, C };
    Set set = values[0] == kStartA ? A : values[0] == kStartC ? C : B;
    bool latched = false;  // two FNC4: the upper half until two more
    bool shifted = false;  // one FNC4: the next character in the other half
    QString out;
    for (size_t i = 1; i < values.size(); ++i) {
        const int v = values[i];
        Set here = set;
        if ((set == A || set == B) && v == kShift && i + 1 < values.size()) {
            here = set == A ? B : A;  // the next character only
            ++i;
        }
        const int w = values[i];
        if (here == C) {
            if (w < 100) out += QString::asprintf("%02d", w);
            else if (w == kCodeB) set = B;
            else if (w == kCodeA) set = A;
            continue;
        }
        const int fnc4 = here == A ? kCodeA : kCodeB;
        if (w == fnc4) {
            if (i + 1 < values.size() && values[i + 1] == fnc4) {
                latched = !latched;
                ++i;
            } else {
                shifted = true;
            }
            continue;
        }
        if (w < 96) {
            const int ascii = here == A ? (w < 64 ? w + 32 : w - 64) : w + 32;
            out += QChar(ascii + (latched != shifted ? 128 : 0));
            shifted = false;
            continue;
        }
        if (here == set) {  // a shifted switch means nothing
            if (w == kCodeC) set = C;
            else if (w == (set == A ? kCodeB : kCodeA)) set = set == A ? B : A;
        }
        // FNC1, FNC2 and FNC3 hold no character.
    }
    return out;
}

}  // namespace

QString code128_read(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        // The runs of the row, from its first dark pixel: bar, space, bar...
        std::vector<int> runs;
        bool dark = true;
        int x = 0;
        while (x < grey.width() && row[x] >= 128) ++x;
        while (x < grey.width()) {
            int n = 0;
            while (x < grey.width() && (row[x] < 128) == dark) {
                ++n;
                ++x;
            }
            runs.push_back(n);
            dark = !dark;
        }
        for (size_t at = 0; at + 6 <= runs.size(); at += 2)
            if (const auto values = values_from(runs, at)) return characters(*values);
    }
    return {};
}

}  // namespace testsupport
