#pragma once

// The code tables of the Tamil converter: TAM glyph bytes, Unicode Tamil
// code points and TACE16 codes, read-only.
//
// The tables come in index families; within a family, entry k of every
// table stands for the same Tamil letter, so a conversion finds a
// character's index in a table of its source encoding and takes the entry at
// that index from a table of its target encoding. A search runs from the
// start of a table and the first equal entry decides.
//
//   vowel       v = 0..11  a aa i ii u uu e ee ai o oo au
//   consonant   k = 0..17  ka nga ca nya tta nna ta na pa ma ya ra la va
//                          llla lla rra nnna (traditional order)
//   grantha     g = 0..5   sa ssa ja ha kssa sha (some tables stop at 4)
//   sign        j = 0..12  pulli, inherent a, aa i ii u uu e ee ai o oo au;
//                          also the low hex digit of a TACE16 syllable
//   symbol      s = 0..7   day month year rupee as-above number debit credit
//   pass-through p = 0..86 ASCII digits and punctuation, control characters,
//                          typographic quotes, the middle dot, U+00A9
//
// Code texts are lower-case hex digits: four name one code point; the
// TACE16 row texts (tac_c, tac_g) have three, to which the sign digit is
// added.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace tamil {

namespace detail {

// The values of the inclusive runs, one after the other.
template <std::size_t N>
constexpr std::array<std::int64_t, N> runs(std::initializer_list<std::pair<int, int>> list) {
    std::array<std::int64_t, N> out{};
    std::size_t at = 0;
    for (const auto& [first, last] : list)
        for (int v = first; v <= last; ++v) out[at++] = v;
    return out;
}

constexpr std::array<std::int64_t, 87> pass_codes() {
    auto out = runs<87>({{0, 64}, {91, 96}, {123, 126}});
    constexpr std::int64_t tail[12] = {8216, 8217, 8220, 8221, 183, 183, 169, 183, 8220, 8221, 8216, 8217};
    for (int i = 0; i < 12; ++i) out[75 + i] = tail[i];
    return out;
}

}  // namespace detail

using Codes = std::string_view;

inline constexpr std::array<Codes, 16> hex_char = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                   "8", "9", "a", "b", "c", "d", "e", "f"};

// ---- TAM: glyph byte values ---------------------------------------------------

// Vowels; au (11) repeats the byte of o: in TAM it is that glyph and then 247.
inline constexpr std::array<std::int64_t, 12> tam_v = {220, 221, 222, 223, 224, 225,
                                                       226, 227, 228, 229, 230, 229};
// Consonants with the inherent a.
inline constexpr auto tam_c = detail::runs<18>({{232, 249}});
// Consonants with pulli.
inline constexpr std::array<std::int64_t, 18> tam_m = {130, 131, 132, 133, 134, 135, 136, 137, 138,
                                                       139, 140, 152, 153, 154, 155, 156, 159, 161};
// Consonants with the signs i and ii: tta (4) has no glyph here (0); the
// glyphs 174 and 175 are tti and ttii.
inline constexpr std::array<std::int64_t, 18> tam_i = {65, 66, 67, 68, 0,  69, 70, 71, 72,
                                                       73, 74, 75, 76, 77, 78, 79, 80, 81};
inline constexpr std::array<std::int64_t, 18> tam_ii = {87, 88, 89,  90,  0,   97,  98,  99,  100,
                                                        101, 102, 103, 104, 105, 106, 107, 108, 109};
// Consonants with the signs u and uu (183 and 202 are no syllables).
inline constexpr auto tam_u = detail::runs<18>({{176, 182}, {184, 194}});
inline constexpr auto tam_uu = detail::runs<18>({{195, 201}, {203, 207}, {214, 219}});
// Grantha letters with the inherent a; sha (5) holds 256, which no byte
// equals: TAM has no glyph for it.
inline constexpr std::array<std::int64_t, 6> tam_g = {250, 251, 252, 253, 254, 256};
// Grantha letters with pulli, i and ii (no entry for sha).
inline constexpr auto tam_gm = detail::runs<5>({{118, 122}});
inline constexpr auto tam_gi = detail::runs<5>({{82, 86}});
inline constexpr auto tam_gii = detail::runs<5>({{110, 114}});
// The vowel signs written alone, by sign index; 0 for the inherent a and for
// o, oo and au, which are written with two glyphs around the letter.
inline constexpr std::array<std::int64_t, 13> tam_vm = {162, 0, 163, 164, 166, 167, 168,
                                                        170, 171, 172, 0,   0,   0};
inline constexpr std::array<std::int64_t, 8> tam_s = {115, 116, 117, 150, 151, 173, 208, 209};
inline constexpr auto tam_p =
    detail::runs<87>({{0, 64}, {91, 96}, {123, 126}, {145, 149}, {165, 165}, {169, 169}, {183, 183}, {210, 213}});

// ---- Unicode Tamil ---------------------------------------------------------------

inline constexpr std::array<Codes, 12> tau_u = {"0b85", "0b86", "0b87", "0b88", "0b89", "0b8a",
                                                "0b8e", "0b8f", "0b90", "0b92", "0b93", "0b94"};
inline constexpr std::array<Codes, 18> tau_c = {"0b95", "0b99", "0b9a", "0b9e", "0b9f", "0ba3",
                                                "0ba4", "0ba8", "0baa", "0bae", "0baf", "0bb0",
                                                "0bb2", "0bb5", "0bb4", "0bb3", "0bb1", "0ba9"};
// kssa (4) is three code points joined by "+".
inline constexpr std::array<Codes, 6> tau_g = {"0bb8", "0bb7", "0b9c", "0bb9", "0b95+0bcd+0bb7", "0bb6"};
// The vowel signs by sign index; the inherent a (1) is a question mark.
inline constexpr std::array<Codes, 13> tau_m = {"0bcd", "003f", "0bbe", "0bbf", "0bc0", "0bc1", "0bc2",
                                                "0bc6", "0bc7", "0bc8", "0bca", "0bcb", "0bcc"};
inline constexpr std::array<Codes, 8> tau_s = {"0bf3", "0bf4", "0bf5", "0bf9", "0bf8", "0bfa", "0bf6", "0bf7"};
inline constexpr std::array<std::int64_t, 12> tau_uv = {2949, 2950, 2951, 2952, 2953, 2954,
                                                        2958, 2959, 2960, 2962, 2963, 2964};
inline constexpr std::array<std::int64_t, 18> tau_cv = {2965, 2969, 2970, 2974, 2975, 2979,
                                                        2980, 2984, 2986, 2990, 2991, 2992,
                                                        2994, 2997, 2996, 2995, 2993, 2985};
// kssa (4) holds U+0B97, which the Tamil block leaves unassigned: Unicode
// text spells kssa as ka, pulli, ssa.
inline constexpr std::array<std::int64_t, 6> tau_gv = {3000, 2999, 2972, 3001, 2967, 2998};
// The inherent a (1) holds -1, which no character equals.
inline constexpr std::array<std::int64_t, 13> tau_mv = {3021, -1,   3006, 3007, 3008, 3009, 3010,
                                                        3014, 3015, 3016, 3018, 3019, 3020};
inline constexpr std::array<std::int64_t, 8> tau_sv = {3059, 3060, 3061, 3065, 3064, 3066, 3062, 3063};
inline constexpr auto tau_p = detail::pass_codes();

// ---- TACE16 ------------------------------------------------------------------------

inline constexpr std::array<Codes, 12> tac_u = {"e201", "e202", "e203", "e204", "e205", "e206",
                                                "e207", "e208", "e209", "e20a", "e20b", "e20c"};
inline constexpr std::array<Codes, 18> tac_c = {"e21", "e22", "e23", "e24", "e25", "e26",
                                                "e27", "e28", "e29", "e2a", "e2b", "e2c",
                                                "e2d", "e2e", "e2f", "e30", "e31", "e32"};
// sha (5) has no row text here; its row is tac_sha_row.
inline constexpr std::array<Codes, 6> tac_g = {"e36", "e35", "e33", "e37", "e38", ""};
// A vowel sign with no letter and the Tamil symbols have no TACE16 code:
// they are written as question marks.
inline constexpr std::array<Codes, 13> tac_m = {"003f", "003f", "003f", "003f", "003f", "003f", "003f",
                                                "003f", "003f", "003f", "003f", "003f", "003f"};
inline constexpr std::array<Codes, 8> tac_s = {"003f", "003f", "003f", "003f",
                                               "003f", "003f", "003f", "003f"};
inline constexpr auto tac_uv = detail::runs<12>({{0xE201, 0xE20C}});
inline constexpr std::array<std::int64_t, 18> tac_cv = {
    0xE210, 0xE220, 0xE230, 0xE240, 0xE250, 0xE260, 0xE270, 0xE280, 0xE290,
    0xE2A0, 0xE2B0, 0xE2C0, 0xE2D0, 0xE2E0, 0xE2F0, 0xE300, 0xE310, 0xE320};
inline constexpr std::array<std::int64_t, 5> tac_gv = {0xE360, 0xE350, 0xE330, 0xE370, 0xE380};
inline constexpr auto tac_p = detail::pass_codes();

// The TACE16 row of sha, U+E340 to U+E34C, which the grantha tables above
// leave out.
inline constexpr std::int64_t tac_sha_row = 0xE340;

}  // namespace tamil
