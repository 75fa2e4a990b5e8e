// Embedding of the used glyphs of each face, once per output document.

#include <hb-subset.h>
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <future>
#include <string>

#include "platform/pdf/font_engine.h"
#include "platform/pdf/font_face.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/pdf/work_pool.h"

namespace pdf {

using fontdetail::Face;

namespace {

// Records which glyphs of each face a document draws and at the end writes each requested face
// into the PDF as a Type0 font. The use() overloads and copy_face() mark glyphs in a byte array
// per face, font_ref() hands out an indirect font dictionary that content can refer to at once,
// and finish() completes those dictionaries. Glyphs must therefore be marked before finish() runs,
// and a face whose reference was never requested is skipped there. The font programs may be made
// on pool threads, but the PDF objects are filled in on the thread that calls finish().
constexpr uint8_t kUsed = 1;
constexpr uint8_t kOwnText = 2;  // used with its own text: ToUnicode maps it

// The state array stays empty until Impl::entry() sizes it to the face's glyph count.
struct Entry {
    QPDFObjectHandle ref;          // the Type0 font object (null until requested)
    std::vector<uint8_t> state;    // per glyph: kUsed | kOwnText
};

// A failed compression becomes an empty string, which packed_stream() takes as the sign to store
// the data uncompressed, so the font is not lost over it.
std::string deflate(const std::string& in) {
    try {
        return deflate_text(in.data(), in.size(), Z_BEST_COMPRESSION);
    } catch (const std::exception&) {
        return {};
    }
}

// A Flate-compressed stream of data compressed to `packed` (empty: could
// not be); extra keys go into its dictionary afterwards.
QPDFObjectHandle packed_stream(QPDF& pdf, const std::string& data, const std::string& packed) {
    QPDFObjectHandle s = QPDFObjectHandle::newStream(&pdf);
    if (packed.empty())
        s.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    else
        s.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return s;
}

QPDFObjectHandle flate_stream(QPDF& pdf, const std::string& data) { return packed_stream(pdf, data, deflate(data)); }

// Values within 1e-9 of a whole number are written as integers: 500.0 gives 500, while 512.3456 is
// written with at most three decimals. The 1e15 limit keeps the cast to long long in range.
QPDFObjectHandle number(double v) {
    const double r = std::round(v);
    if (std::abs(v - r) < 1e-9 && std::abs(r) < 1e15) return QPDFObjectHandle::newInteger((long long)r);
    return QPDFObjectHandle::newReal(v, 3, true);
}

// PDF name characters: printable ASCII without delimiters and '#'.
QString name_safe(const QString& s) {
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        // Characters outside the set are dropped, not escaped, so a name made up only of such
        // characters comes out empty and the caller must supply another.
        if (u > 32 && u < 127 && !QStringView(u"()<>[]{}/%#").contains(c)) out += c;
    }
    return out;
}

// Derives the six-letter tag from the PostScript name and the glyph ids in their order, with
// nothing random in it: the same subset of the same face gets the same tag each time.
QString subset_tag(const std::vector<uint32_t>& gids, const QString& ps) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (QChar c : ps) mix(c.unicode());
    for (uint32_t g : gids) mix(g);
    QString tag;
    for (int i = 0; i < 6; ++i) {
        // Base-26 digits, lowest first: a hash of 27 would give BBAAAA.
        tag += QChar(u'A' + int(h % 26));
        h /= 26;
    }
    return tag;
}

// Writes exactly four digits, as the two-byte codes of the CMap need: 0x41 gives 0041. Bits above
// the lowest 16 are dropped.
void append_hex16(std::string& out, uint32_t v) {
    static const char hex[] = "0123456789ABCDEF";
    out += hex[(v >> 12) & 0xF];
    out += hex[(v >> 8) & 0xF];
    out += hex[(v >> 4) & 0xF];
    out += hex[v & 0xF];
}

// codes: (code shown in the content, glyph id), sorted by code. A glyph
// used with its own text maps to that character; the text of every other
// use stands in the content.
std::string to_unicode_cmap(Face& f, const std::vector<std::pair<uint32_t, uint32_t>>& codes,
                            const std::vector<uint8_t>& state) {
    std::vector<std::pair<uint32_t, QString>> map;
    for (const auto& [code, gid] : codes) {
        // Glyphs without this flag get no mapping here, since a wrong one would compete with the
        // text given in the content.
        if (!(state[gid] & kOwnText)) continue;
        const char32_t c = f.own_char(gid);
        // A character above U+FFFF becomes a surrogate pair, so U+1F600 is later written as the
        // eight digits D83DDE00.
        if (c != 0) map.emplace_back(code, QString::fromUcs4(&c, 1));
    }
    std::string s =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries: 250 mappings give blocks of 100, 100 and 50.
    for (size_t i = 0; i < map.size(); i += 100) {
        const size_t n = std::min<size_t>(100, map.size() - i);
        s += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            s += '<';
            append_hex16(s, map[k].first);
            s += "> <";
            for (QChar c : map[k].second) append_hex16(s, c.unicode());
            s += ">\n";
        }
        s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
}

// /W: runs of consecutive codes with their glyphs' widths.
QPDFObjectHandle widths_array(Face& f, const std::vector<std::pair<uint32_t, uint32_t>>& codes) {
    QPDFObjectHandle w = QPDFObjectHandle::newArray();
    size_t i = 0;
    while (i < codes.size()) {
        size_t j = i;
        QPDFObjectHandle run = QPDFObjectHandle::newArray();
        // The codes 5, 6, 7 and 9 give [5 [w5 w6 w7] 9 [w9]]. The test j == i takes the first code
        // of a run unconditionally, so each pass moves forward; a repeated code starts a run of
        // its own.
        while (j < codes.size() && (j == i || codes[j].first == codes[j - 1].first + 1)) {
            run.appendItem(number(f.glyph_width(codes[j].second)));
            ++j;
        }
        w.appendItem(QPDFObjectHandle::newInteger(codes[i].first));
        w.appendItem(run);
        i = j;
    }
    return w;
}

// The subset program with unchanged glyph ids; empty on failure.
std::string subset_program(Face& f, const std::vector<uint32_t>& gids) {
    hb_subset_input_t* in = hb_subset_input_create_or_fail();
    if (!in) return {};
    hb_set_t* glyphs = hb_subset_input_glyph_set(in);
    // The list from make_program() starts at glyph 1, so .notdef is added here.
    hb_set_add(glyphs, 0);
    for (uint32_t g : gids) hb_set_add(glyphs, g);
    // The content's codes and the /Identity CIDToGIDMap address glyphs by their ids in the full
    // face; renumbered glyphs would show the wrong shapes.
    hb_subset_input_set_flags(in, HB_SUBSET_FLAGS_RETAIN_GIDS);
    // Layout, colour, bitmap and variation tables mean nothing inside a PDF;
    // dropping the layout tables also keeps their substitutions out of the subset.
    static const hb_tag_t drop[] = {
        HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
        HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'),
        HB_TAG('k', 'e', 'r', 'x'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('f', 'e', 'a', 't'), HB_TAG('t', 'r', 'a', 'k'),
        HB_TAG('D', 'S', 'I', 'G'), HB_TAG('E', 'B', 'D', 'T'), HB_TAG('E', 'B', 'L', 'C'), HB_TAG('E', 'B', 'S', 'C'),
        HB_TAG('C', 'B', 'D', 'T'), HB_TAG('C', 'B', 'L', 'C'), HB_TAG('s', 'b', 'i', 'x'), HB_TAG('S', 'V', 'G', ' '),
        HB_TAG('C', 'O', 'L', 'R'), HB_TAG('C', 'P', 'A', 'L'), HB_TAG('f', 'v', 'a', 'r'), HB_TAG('g', 'v', 'a', 'r'),
        HB_TAG('a', 'v', 'a', 'r'), HB_TAG('c', 'v', 'a', 'r'), HB_TAG('H', 'V', 'A', 'R'), HB_TAG('V', 'V', 'A', 'R'),
        HB_TAG('M', 'V', 'A', 'R'), HB_TAG('S', 'T', 'A', 'T'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('L', 'T', 'S', 'H'),
        HB_TAG('V', 'D', 'M', 'X'), HB_TAG('P', 'C', 'L', 'T'),
    };
    hb_set_t* drop_set = hb_subset_input_set(in, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t t : drop) hb_set_add(drop_set, t);
    hb_face_t* sub = hb_subset_or_fail(f.hb_face, in);
    hb_subset_input_destroy(in);
    if (!sub) return {};
    hb_blob_t* blob = hb_face_reference_blob(sub);
    unsigned int len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    // The bytes belong to the blob, so they are copied before it is released.
    std::string out(data ? data : "", data ? len : 0);
    hb_blob_destroy(blob);
    hb_face_destroy(sub);
    return out;
}

// The whole face as a standalone program (a collection's face taken out of
// it), for a face whose subset cannot be used.
std::string whole_program(Face& f) {
    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned int start = 0, count = 64;
    while (true) {
        // The count goes in as the room in tags and comes back as the number written, so it is set
        // again for each batch. A face with 70 tables gives 64, then 6, then 0, which ends the
        // loop.
        count = 64;
        hb_face_get_table_tags(f.hb_face, start, &count, tags);
        if (count == 0) break;
        for (unsigned int i = 0; i < count; ++i) {
            hb_blob_t* table = hb_face_reference_table(f.hb_face, tags[i]);
            hb_face_builder_add_table(builder, tags[i], table);
            // Releases only this function's reference; the builder keeps its own.
            hb_blob_destroy(table);
        }
        start += count;
    }
    hb_blob_t* blob = hb_face_reference_blob(builder);
    unsigned int len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    std::string out(data ? data : "", data ? len : 0);
    hb_blob_destroy(blob);
    hb_face_destroy(builder);
    return out;
}

// A CID-keyed subset must give every used glyph its original CID.
bool keeps_cids(const Face& f, const std::string& program, const std::vector<uint32_t>& gids) {
    // Without a CID list for the original face there is nothing to compare.
    if (f.cids.empty()) return true;
    // The blob points into the program's bytes without copying them, so the string must outlive
    // the blob and the face made on it.
    hb_blob_t* blob = hb_blob_create(program.data(), unsigned(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_t* cff = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
    unsigned int len = 0;
    const char* data = hb_blob_get_data(cff, &len);
    const std::vector<uint16_t> sub = fontdetail::cff_cids(reinterpret_cast<const uint8_t*>(data), len);
    hb_blob_destroy(cff);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    // A subset whose charset cannot be read has an empty list here and fails at its first used
    // glyph.
    for (uint32_t g : gids)
        if (g >= sub.size() || sub[g] != f.cid(g)) return false;
    return true;
}

// A face's font program for a document: the used glyphs, the program
// (subset, or whole) and its compression. Made on a thread of its own for
// each face; what it has to say is logged by the document's thread.
struct Program {
    // Ascending, and without glyph 0 even when the content draws it.
    std::vector<uint32_t> gids;
    std::string program, packed;
    bool renumbered = false;  // the subset renumbered CIDs: the whole face
    bool failed = false;      // subsetting failed: the whole face
    // Cleared only when subsetting failed; a whole face embedded because of renumbered CIDs still
    // counts as success.
    bool ok = true;
};

// Tries the subset first and falls back to the whole face when there is none or its CIDs differ.
// It makes no PDF objects and writes no log, leaving both to fill(), because it may run on a pool
// thread.
Program make_program(Face& f, const Entry& e) {
    Program p;
    for (uint32_t g = 1; g < e.state.size(); ++g)
        if (e.state[g] & kUsed) p.gids.push_back(g);
    p.program = subset_program(f, p.gids);
    if (!p.program.empty() && !keeps_cids(f, p.program, p.gids)) {
        p.renumbered = true;
        p.program = whole_program(f);
    } else if (p.program.empty()) {
        p.failed = true;
        p.program = whole_program(f);
        p.ok = false;
    }
    // Compressing here, not in fill(), lets the faces' compression run side by side too.
    if (!p.program.empty()) p.packed = deflate(p.program);
    return p;
}

}  // namespace

struct FontEmbedder::Impl {
    FontEngine& engine;
    std::vector<Entry> entries;  // by face id
    explicit Impl(FontEngine& e) : engine(e) {}

    // Finds or makes the record of a face; null when the engine does not know the id. The pointer
    // goes into a vector that grows with the highest id, so it holds only until a later call for
    // another face.
    Entry* entry(int64_t face) {
        Face* f = engine.d->face(face);
        if (!f) return nullptr;
        if (size_t(face) >= entries.size()) entries.resize(size_t(face) + 1);
        Entry& e = entries[size_t(face)];
        if (e.state.empty()) e.state.assign(f->num_glyphs, 0);
        return &e;
    }

    // Completes the dictionary behind e.ref from a finished program; the result is false when
    // subsetting had failed, though the font is filled in all the same.
    bool fill(QPDF& pdf, Face& f, Entry& e, Program p);
};

FontEmbedder::FontEmbedder(FontEngine& engine) : d(std::make_unique<Impl>(engine)) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
FontEmbedder::~FontEmbedder() = default;

void FontEmbedder::use(int64_t face, const ShapedText& run) {
    Entry* e = d->entry(face);
    if (!e) return;
    // Flags are only ever added: a glyph drawn once with its own text and once without keeps both
    // bits and stays in ToUnicode.
    for (const ShapedGlyph& g : run.glyphs)
        if (g.gid < e->state.size()) e->state[g.gid] |= g.own_text ? kUsed | kOwnText : kUsed;
}

// Takes uses packed into one number each, the glyph id above a lowest bit that says "own text": 85
// is glyph 42 with its own text, 84 the same glyph without.
void FontEmbedder::use(int64_t face, const std::vector<uint32_t>& uses) {
    Entry* e = d->entry(face);
    if (!e) return;
    for (const uint32_t u : uses)
        if ((u >> 1) < e->state.size()) e->state[u >> 1] |= (u & 1) ? kUsed | kOwnText : kUsed;
}

// Asks without creating a record, unlike the calls that go through entry().
bool FontEmbedder::uses(int64_t face) const {
    if (face < 0 || size_t(face) >= d->entries.size()) return false;
    const Entry& e = d->entries[size_t(face)];
    return std::any_of(e.state.begin(), e.state.end(), [](uint8_t st) { return st & kUsed; });
}

void FontEmbedder::copy_face(FontEmbedder& other, int64_t face) const {
    if (face < 0 || size_t(face) >= d->entries.size()) return;
    const Entry& e = d->entries[size_t(face)];
    Entry* o = other.d->entry(face);
    // Flags are carried over by glyph id, which makes sense only between tables of the same
    // length.
    if (!o || o->state.size() != e.state.size()) return;
    // Merges into what the other embedder already has. The font reference is not copied: the other
    // one must request its own through font_ref().
    for (size_t g = 0; g < e.state.size(); ++g) o->state[g] |= e.state[g];
}

QPDFObjectHandle FontEmbedder::font_ref(QPDF& pdf, int64_t face) {
    Entry* e = d->entry(face);
    if (!e) return QPDFObjectHandle::newNull();
    // Later calls return the same object whatever document is passed, so one embedder serves one
    // document.
    if (e->ref.isInitialized() && !e->ref.isNull()) return e->ref;
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    // Being indirect, the object has its identity now, and content can refer to it long before
    // fill() adds the descendant font, the widths and ToUnicode.
    e->ref = pdf.makeIndirectObject(dict);
    return e->ref;
}

bool FontEmbedder::finish(QPDF& pdf, WorkPool* pool) {
    std::vector<std::pair<Face*, Entry*>> used;
    bool ok = true;
    for (size_t id = 0; id < d->entries.size(); ++id) {
        Entry& e = d->entries[id];
        // No reference was requested, so nothing in the document can point at this font, even if
        // glyphs were marked.
        if (!e.ref.isInitialized() || e.ref.isNull()) continue;
        Face* f = d->engine.d->face(int64_t(id));
        if (f) used.emplace_back(f, &e);
        else ok = false;
    }
    // The faces' programs side by side on the pool, this thread making the
    // first; the objects are then made in face order.
    std::vector<Program> programs(used.size());
    std::vector<std::future<void>> others;
    if (pool)
        for (size_t i = 1; i < used.size(); ++i)
            others.push_back(pool->run([&programs, &used, i] { programs[i] = make_program(*used[i].first, *used[i].second); }));
    // An exception must not leave the function yet: the queued jobs hold references to programs
    // and used, which would be destroyed under them. It is kept until each job has been waited
    // for, and the first one caught is thrown on.
    std::exception_ptr error;
    try {
        // With a pool this thread makes only the first program, the rest being queued above;
        // without one it makes them all.
        const size_t here = pool ? std::min<size_t>(used.size(), 1) : used.size();
        for (size_t i = 0; i < here; ++i) programs[i] = make_program(*used[i].first, *used[i].second);
    } catch (...) {
        error = std::current_exception();
    }
    for (std::future<void>& f : others) {
        try {
            pool->wait_for(f);
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
    // A face that reports failure does not stop the loop, so the remaining fonts are still
    // completed.
    for (size_t i = 0; i < used.size(); ++i)
        if (!d->fill(pdf, *used[i].first, *used[i].second, std::move(programs[i]))) ok = false;
    return ok;
}

bool FontEmbedder::Impl::fill(QPDF& pdf, Face& f, Entry& e, Program p) {
    const std::vector<uint32_t>& gids = p.gids;

    // The codes the content shows: glyph ids, or a CID-keyed font's CIDs.
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    codes.reserve(gids.size());
    for (uint32_t g : gids) codes.emplace_back(f.cid(g), g);
    // CIDs need not rise with glyph ids: glyphs 7 and 8 with CIDs 90 and 12 become (12, 8), (90,
    // 7). widths_array() finds its runs only in ascending codes.
    std::sort(codes.begin(), codes.end());

    const bool ok = p.ok;
    const std::string& program = p.program;
    if (p.renumbered) {
        qCInfo(lcPdfFonts) << "the subset renumbers CIDs; embedding the whole face" << f.path << f.index;
    } else if (p.failed) {
        qCWarning(lcPdfFonts) << "font subsetting failed, embedding the whole face" << f.path << f.index;
        if (program.empty()) {
            qCWarning(lcPdfFonts) << "font could not be embedded" << f.path << f.index;
            // Still a valid font object: the document stays readable.
        }
    }

    const QString ps = name_safe(f.postscript_name).isEmpty() ? QStringLiteral("Font") : name_safe(f.postscript_name);
    // Gives a name such as ABCDEF+Name, used alike for /FontName and for /BaseFont in both font
    // dictionaries, which have to agree.
    const std::string base = "/" + (subset_tag(gids, ps) + u'+' + ps).toStdString();

    QPDFObjectHandle desc = QPDFObjectHandle::newDictionary();
    desc.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    desc.replaceKey("/FontName", QPDFObjectHandle::newName(base));
    int flags = 4;  // symbolic: glyphs are addressed by id, not by a standard encoding
    if (f.fixed_pitch) flags |= 1;
    if (f.serif) flags |= 2;
    // The flags are bits that add up: a fixed-pitch italic face without serifs gets 4 + 1 + 64 =
    // 69.
    if (f.italic || f.italic_angle != 0) flags |= 64;
    desc.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    QPDFObjectHandle bbox = QPDFObjectHandle::newArray();
    for (double v : f.bbox) bbox.appendItem(QPDFObjectHandle::newInteger((long long)std::lround(v)));
    desc.replaceKey("/FontBBox", bbox);
    desc.replaceKey("/ItalicAngle", number(f.italic_angle));
    desc.replaceKey("/Ascent", number(std::round(f.metrics.ascent)));
    // The metrics hold the descent as a positive depth, while the PDF key wants it below the
    // baseline: 212 is written as -212.
    desc.replaceKey("/Descent", number(-std::round(f.metrics.descent)));
    desc.replaceKey("/CapHeight", number(std::round(f.cap_height)));
    // The stem width is estimated from the weight: 400 gives 10 + 220 * 350 / 900, rounded to 96,
    // and 700 gives 169. Weights under 50 stay at 10.
    desc.replaceKey("/StemV", QPDFObjectHandle::newInteger(std::lround(10 + 220.0 * std::max(0, f.weight - 50) / 900.0)));
    if (!program.empty()) {
        QPDFObjectHandle file = packed_stream(pdf, program, p.packed);
        if (f.cff) {
            // The stream holds a complete OpenType file with its table directory, not a bare CFF
            // table, and the subtype says so.
            file.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/OpenType"));
            desc.replaceKey("/FontFile3", pdf.makeIndirectObject(file));
        } else {
            // The length before compression, which is why the size comes from program and not from
            // p.packed.
            file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger((long long)program.size()));
            desc.replaceKey("/FontFile2", pdf.makeIndirectObject(file));
        }
    }

    QPDFObjectHandle cid = QPDFObjectHandle::newDictionary();
    cid.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    cid.replaceKey("/Subtype", QPDFObjectHandle::newName(f.cff ? "/CIDFontType0" : "/CIDFontType2"));
    cid.replaceKey("/BaseFont", QPDFObjectHandle::newName(base));
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
    info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));
    cid.replaceKey("/CIDSystemInfo", info);
    cid.replaceKey("/FontDescriptor", pdf.makeIndirectObject(desc));
    cid.replaceKey("/DW", number(f.glyph_width(0)));
    QPDFObjectHandle widths = widths_array(f, codes);
    // Some readers take /DW only as a whole number and 1000 otherwise: a
    // .notdef the content draws has its own width in /W, so what follows it
    // stands where it was drawn.
    if (!e.state.empty() && (e.state[0] & kUsed)) {
        QPDFObjectHandle notdef = QPDFObjectHandle::newArray();
        notdef.appendItem(number(f.glyph_width(0)));
        // Both inserts go to the front, so the second lands before the first and the array begins
        // with the CID followed by its width list. As codes never contains glyph 0, this adds no
        // second entry for it.
        widths.insertItem(0, notdef);
        widths.insertItem(0, QPDFObjectHandle::newInteger(f.cid(0)));
    }
    if (widths.getArrayNItems() > 0) cid.replaceKey("/W", widths);
    // Holds because the program keeps its original glyph ids. Only a CIDFontType2 font takes this
    // key.
    if (!f.cff) cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

    // The handle shares the object font_ref() returned, so the keys set below appear in the font
    // that the content already refers to.
    QPDFObjectHandle font = e.ref;
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(base));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    QPDFObjectHandle desc_fonts = QPDFObjectHandle::newArray();
    desc_fonts.appendItem(pdf.makeIndirectObject(cid));
    font.replaceKey("/DescendantFonts", desc_fonts);
    font.replaceKey("/ToUnicode", pdf.makeIndirectObject(flate_stream(pdf, to_unicode_cmap(f, codes, e.state))));
    return ok;
}

}  // namespace pdf
