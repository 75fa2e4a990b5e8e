#pragma once

// Internals shared by the font engine and the font embedder: one loaded face
// and the engine's private state. Not part of the layer's interface.

#include <QHash>
#include <QSet>
#include <QLoggingCategory>
#include <array>
#include <QString>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "platform/pdf/font_engine.h"

Q_DECLARE_LOGGING_CATEGORY(lcPdfFonts)

namespace pdf::fontdetail {

// Converts font units to 1/1000 em, rounded to 3 decimals, so that equal
// unit values always give bit-equal results (shaped advance == /W width).
inline double to_milli_em(double units, unsigned upem) {
    return std::round(units * 1000000.0 / upem) / 1000.0;
}

// Control characters are neither drawn, measured nor tested.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The CID of every glyph (by glyph id) of a CID-keyed CFF table; empty for
// a name-keyed or unreadable one.
std::vector<uint16_t> cff_cids(const uint8_t* data, size_t size);

// The runs shaped without HarfBuzz besides Latin ones, each under its
// script's plan: Greek and Cyrillic from left to right (their letters), the
// characters of no script of their own in a Hebrew or an Arabic text from
// left to right (a number), and Hebrew from right to left (its letters).
enum ScriptPlainTable { kPlainGreek, kPlainCyrillic, kPlainHebrewLtr, kPlainArabicLtr, kPlainHebrewRtl, kScriptPlainTables };

struct Face {
    QString path;
    int index = 0;
    hb_blob_t* blob = nullptr;   // the whole file (memory mapped)
    std::shared_ptr<void> mapped;  // keeps the mapping shared with other engines' faces
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    hb_buffer_t* buffer = nullptr;
    unsigned upem = 1000;
    unsigned num_glyphs = 0;
    bool cff = false;             // CFF outlines (else TrueType glyf)
    std::vector<uint16_t> cids;   // CID-keyed CFF: the CID of each glyph; else empty
    bool fixed_pitch = false;
    bool serif = false;
    bool italic = false;
    int weight = 400;             // OS/2 usWeightClass
    int width_class = 5;          // OS/2 usWidthClass
    double italic_angle = 0;
    double bbox[4] = {0, 0, 0, 0};  // 1/1000 em
    double cap_height = 0;          // 1/1000 em
    QString postscript_name;
    FaceMetrics metrics;
    std::vector<double> widths;    // hmtx advance per glyph (1/1000 em), NaN = not yet read
    // has_character's answers for the characters below U+10000, two bits a
    // character (asked, held), each found in the cmap when first asked:
    // a text asks for the same characters of a few faces again and again.
    std::vector<uint8_t> held_bmp;
    // Shaped texts: the newer and the older generation, and the last one.
    QHash<QString, std::shared_ptr<const ShapedText>> shape_cache, shape_cache_old;
    QString last_text;
    std::shared_ptr<const ShapedText> last_shape;
    // Runs of lines shaped through HarfBuzz, by their text, its context (the
    // characters HarfBuzz looks at around it), script, direction and ends
    // of the text: a word met again in another line (a name of a long run)
    // is shaped once. Their clusters count from the run's start. Two
    // generations of a bounded size, as shape_cache.
    QHash<QString, std::shared_ptr<const ShapedText>> run_cache, run_cache_old;
    // Hashes of texts shaped once: a text enters the cache when it comes a
    // second time, so texts met only once (a run's names and numbers) never
    // push out those in use.
    std::vector<uint32_t> seen_once;
    // Characters of U+0020 to U+00FF that shape to their nominal glyph at
    // its advance: no lookup of the shaping plan (GSUB or GPOS, for the
    // Latin and the common script) can act on the glyph in a text of such
    // characters. A text made only of them needs no HarfBuzz run, and gives
    // exactly what HarfBuzz gives. Glyph 0: the character needs HarfBuzz.
    bool plain_ready = false;
    std::array<uint32_t, 256> plain_glyph{};
    std::array<int32_t, 256> plain_advance{};
    // The same for a run under another script's plan (kScriptPlainTables):
    // the first 256 entries U+0020 to U+00FF, then the script's own block
    // where its run may hold it.
    std::array<std::array<uint32_t, 0x200>, kScriptPlainTables> script_plain_glyph{};
    std::array<std::array<int32_t, 0x200>, kScriptPlainTables> script_plain_advance{};
    // Which of them are worked out (each when a run first needs it).
    std::array<bool, kScriptPlainTables> script_plain_ready{};
    // By script (as asked), the glyphs some lookup of its plan from left
    // to right acts on in a text of private-use characters (null: every
    // glyph).
    std::vector<std::pair<hb_script_t, std::shared_ptr<hb_set_t>>> acted_on;

    // The character each glyph stands for: the lowest code point (control
    // characters left out) the face's cmap maps to it; 0 for none. Read at
    // the first use.
    std::shared_ptr<const std::vector<char32_t>> own_chars;

    // What the plain tables and the characters of the glyphs come from,
    // worked out once for every engine of the process that has this face
    // open (each painter of a run has an engine of its own).
    std::shared_ptr<struct SharedFaceFacts> facts;

    ~Face();
    double glyph_width(uint32_t gid);
    char32_t own_char(uint32_t gid) {
        if (!own_chars) read_own_chars();
        return gid < own_chars->size() ? (*own_chars)[gid] : 0;
    }
    void read_own_chars();
    uint32_t cid(uint32_t gid) const { return cids.empty() ? gid : (gid < cids.size() ? cids[gid] : 0); }
};

// The facts of one font face's file that every engine works out alike:
// shared by the faces of all engines that have the same file open (the
// same path, face index, size and head table), for as long as one has.
struct SharedFaceFacts {
    std::once_flag own_once;
    std::shared_ptr<const std::vector<char32_t>> own_chars;
    std::once_flag plain_once;
    std::array<uint32_t, 256> plain_glyph{};
    std::array<int32_t, 256> plain_advance{};
    std::array<std::array<uint32_t, 0x200>, kScriptPlainTables> script_plain_glyph{};
    std::array<std::array<int32_t, 0x200>, kScriptPlainTables> script_plain_advance{};
    std::array<std::once_flag, kScriptPlainTables> script_plain_once;
};
std::shared_ptr<SharedFaceFacts> shared_face_facts(const Face& face);

// What fontconfig and the font files answered to the engines of one font
// folder set (the system's, or a job's own folders) that are alive at once:
// the face a family and style select, whether a family is listed, whether a
// file's face can be embedded. A painter's engine made while the run's
// engines live asks fontconfig nothing they asked already, and engines that
// ask the same at once wait for the one that finds it.
template <class V>
struct SharedAnswers {
    QHash<QString, V> done;
    QSet<QString> asking;  // being found by an engine
};
struct SharedLookups {
    struct Match {
        QString file;  // empty: no font at all
        int index = 0;
        bool family_found = false;
    };
    static constexpr qsizetype kEntries = 4096;  // family names may come from job data
    std::mutex mutex;
    std::condition_variable answered;
    SharedAnswers<Match> select;     // as EngineState::select_cache
    SharedAnswers<bool> families;    // family (folded) -> listed
    SharedAnswers<bool> embeddable;  // "index:path\nsize\ntime" -> usable

    // The answer to `key`, found by `find` when no engine found it yet.
    template <class V, class F>
    V answer(SharedAnswers<V>& a, const QString& key, F&& find)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                const auto it = a.done.constFind(key);
                if (it != a.done.constEnd()) return *it;
                if (!a.asking.contains(key)) break;
                answered.wait(lock);
            }
            a.asking.insert(key);
        }
        const auto settle = [&](const V* v) {
            std::lock_guard<std::mutex> lock(mutex);
            a.asking.remove(key);
            if (v) {
                if (a.done.size() >= kEntries) a.done.clear();
                a.done.insert(key, *v);
            }
            answered.notify_all();
        };
        V v;
        try {
            v = find();
        } catch (...) {
            settle(nullptr);
            throw;
        }
        settle(&v);
        return v;
    }
};
std::shared_ptr<SharedLookups> shared_lookups(const QStringList& extra_font_dirs);

struct EngineState {
    FT_Library ft = nullptr;
    FcConfig* config = nullptr;
    std::shared_ptr<SharedLookups> lookups;
    std::vector<std::unique_ptr<Face>> faces;
    QHash<QString, int64_t> face_by_file;          // "index:path" -> face id
    QHash<QString, int64_t> select_cache;          // "style:family (folded)" -> face id
    QHash<QString, bool> embeddable_cache;         // "index:path" -> usable
    std::optional<QList<PdfSysFont>> fonts;
    // face_for_character: fontconfig's faces for a family and style, best
    // match first, with every character any of them holds, and the face
    // found for each character asked.
    struct SortedFaces {
        FcFontSet* set = nullptr;
        FcCharSet* held = nullptr;
        // `held` below U+10000, a bit a character (2,048 words).
        std::shared_ptr<const std::vector<uint32_t>> held_bmp;
    };
    QHash<QString, SortedFaces> sorted_faces;  // "style:family (folded)"
    QHash<QString, int64_t> character_faces;  // "style:family (folded):character"
    // The family and style asked last, its key and faces: a text asks for
    // one family character after character.
    QString last_sorted_family, last_sorted_key;
    int64_t last_sorted_style = 0;
    SortedFaces last_sorted;  // no set: none asked yet
    QString last_select_family;
    int64_t last_select_style = 0;
    int64_t last_select_id = -2;  // -2: nothing selected yet

    ~EngineState();
    static void destroy(const SortedFaces& faces) {
        if (faces.set) FcFontSetDestroy(faces.set);
        if (faces.held) FcCharSetDestroy(faces.held);
    }
    Face* face(int64_t id) const {
        return id >= 0 && id < int64_t(faces.size()) ? faces[size_t(id)].get() : nullptr;
    }
    int64_t load(const QString& path, int index);
    bool embeddable(const QString& path, int index);
    // The face of a fontconfig pattern when it can be embedded and opened
    // (its file and index in *file and *index); -1 when not.
    int64_t load_pattern(FcPattern* pattern, QString* file = nullptr, int* index = nullptr);
};

}  // namespace pdf::fontdetail

namespace pdf {
struct FontEngine::Impl : fontdetail::EngineState {};
}  // namespace pdf
