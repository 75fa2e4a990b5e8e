#include "platform/pdf/font_face.h"

#include <hb-aat.h>
#include <hb-ot.h>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

Q_LOGGING_CATEGORY(lcPdfFonts, "kelvory.pdf")

namespace pdf {

using fontdetail::Face;
using fontdetail::is_control;
using fontdetail::to_milli_em;

namespace fontdetail {

namespace {

QString file_key(const QString& path, int index) { return QString::number(index) + u':' + path; }

// Plain sfnt files and collections only: FreeType also opens WOFF and
// resource-fork files, which cannot be subset or embedded as they stand.
bool plain_sfnt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("\x00\x01\x00\x00", 4) || head == "OTTO" || head == "true" || head == "ttcf";
}

bool has_table(FT_Face f, FT_ULong tag) {
    FT_ULong len = 0;
    return FT_Load_Sfnt_Table(f, tag, 0, nullptr, &len) == 0 && len > 0;
}

}  // namespace

Face::~Face() {
    if (buffer) hb_buffer_destroy(buffer);
    if (hb_font) hb_font_destroy(hb_font);
    if (hb_face) hb_face_destroy(hb_face);
    if (blob) hb_blob_destroy(blob);
}

double Face::glyph_width(uint32_t gid) {
    if (gid >= widths.size()) return 0;
    double& w = widths[gid];
    if (std::isnan(w)) w = to_milli_em(hb_font_get_glyph_h_advance(hb_font, gid), upem);
    return w;
}

void Face::read_own_chars() {
    const auto read = [this] {
        auto own = std::make_shared<std::vector<char32_t>>(num_glyphs, 0);
        hb_set_t* chars = hb_set_create();
        hb_face_collect_unicodes(hb_face, chars);
        // A symbol font's cmap lists its characters at U+F020 and up, and
        // HarfBuzz finds the Latin range there too: those stand first.
        hb_set_add_range(chars, 0x20, 0xFF);
        hb_codepoint_t c = HB_SET_VALUE_INVALID;
        while (hb_set_next(chars, &c)) {
            hb_codepoint_t g = 0;
            if (is_control(c) || !hb_font_get_nominal_glyph(hb_font, c, &g) || g == 0 || g >= own->size()) continue;
            if ((*own)[g] == 0) (*own)[g] = char32_t(c);
        }
        hb_set_destroy(chars);
        return own;
    };
    if (!facts) {
        own_chars = read();
        return;
    }
    std::call_once(facts->own_once, [&] { facts->own_chars = read(); });
    own_chars = facts->own_chars;
}

namespace {

// A font file mapped once for the engines that have it open at once (each
// painter of a run has an engine of its own): its pages are in memory once.
struct MappedFile {
    hb_blob_t* blob = nullptr;
    ~MappedFile() {
        if (blob) hb_blob_destroy(blob);
    }
};

// The mapping of the file as it stands (its path, size and time), shared
// for as long as a face has it; null when it cannot be read.
std::shared_ptr<MappedFile> shared_font_file(const QString& path) {
    const QFileInfo info(path);
    const std::string key = QFile::encodeName(path).toStdString() + '\n' + std::to_string(info.size()) + '\n' +
                            std::to_string(info.lastModified().toMSecsSinceEpoch());
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<MappedFile>> all;
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(all, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<MappedFile> file = all[key].lock();
    if (!file) {
        file = std::make_shared<MappedFile>();
        file->blob = hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData());
        if (!file->blob) {
            all.erase(key);
            return nullptr;
        }
        all[key] = file;
    }
    return file;
}

}  // namespace

std::shared_ptr<SharedFaceFacts> shared_face_facts(const Face& face) {
    // The file's identity: its path, face index and size, and its head
    // table (the checksum of the whole file and the date it was made).
    hb_blob_t* head = hb_face_reference_table(face.hb_face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned head_len = 0;
    const char* head_data = hb_blob_get_data(head, &head_len);
    std::string key = file_key(face.path, face.index).toStdString();
    key += '\n';
    key += std::to_string(hb_blob_get_length(face.blob));
    key += '\n';
    key.append(head_data ? head_data : "", head_data ? head_len : 0);
    hb_blob_destroy(head);
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<SharedFaceFacts>> all;
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(all, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<SharedFaceFacts>& slot = all[key];
    std::shared_ptr<SharedFaceFacts> facts = slot.lock();
    if (!facts) {
        facts = std::make_shared<SharedFaceFacts>();
        slot = facts;
    }
    return facts;
}

EngineState::~EngineState() {
    faces.clear();
    for (const SortedFaces& s : sorted_faces) destroy(s);
    if (ft) FT_Done_FreeType(ft);
    if (config) FcConfigDestroy(config);
}

std::shared_ptr<SharedLookups> shared_lookups(const QStringList& extra_font_dirs) {
    const QString key = extra_font_dirs.join(u'\n');
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<SharedLookups>> all;
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(all, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<SharedLookups>& slot = all[key.toStdString()];
    std::shared_ptr<SharedLookups> lookups = slot.lock();
    if (!lookups) {
        lookups = std::make_shared<SharedLookups>();
        slot = lookups;
    }
    return lookups;
}

bool EngineState::embeddable(const QString& path, int index) {
    const QString key = file_key(path, index);
    auto it = embeddable_cache.constFind(key);
    if (it != embeddable_cache.constEnd()) return *it;
    // The file as it stands: another engine's verdict on it holds.
    const QFileInfo info(path);
    const QString shared_key = key + u'\n' + QString::number(info.size()) + u'\n' +
                               QString::number(info.lastModified().toMSecsSinceEpoch());
    const auto verdict = [&] {
        bool ok = false;
        FT_Face f = nullptr;
        if (ft && plain_sfnt(path) && FT_New_Face(ft, QFile::encodeName(path).constData(), index, &f) == 0) {
            const FT_UShort fs = FT_Get_FSType_Flags(f);
            // Restricted licence (and not also print/edit): no embedding at all;
            // bitmap-only embedding is no use for outlines either.
            const bool restricted = (fs & FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING) &&
                                    !(fs & (FT_FSTYPE_PREVIEW_AND_PRINT_EMBEDDING | FT_FSTYPE_EDITABLE_EMBEDDING));
            const bool bitmap_only = fs & FT_FSTYPE_BITMAP_EMBEDDING_ONLY;
            const bool outlines = has_table(f, TTAG_glyf) || has_table(f, TTAG_CFF);
            ok = FT_IS_SFNT(f) && FT_IS_SCALABLE(f) && FT_HAS_HORIZONTAL(f) && outlines &&
                 !has_table(f, TTAG_CFF2) && !restricted && !bitmap_only && f->num_glyphs > 0;
            FT_Done_Face(f);
        }
        return ok;
    };
    const bool ok = lookups ? lookups->answer(lookups->embeddable, shared_key, verdict) : verdict();
    embeddable_cache.insert(key, ok);
    return ok;
}

int64_t EngineState::load(const QString& path, int index) {
    const QString key = file_key(path, index);
    auto it = face_by_file.constFind(key);
    if (it != face_by_file.constEnd()) return *it;

    auto face = std::make_unique<Face>();
    face->path = path;
    face->index = index;
    const std::shared_ptr<MappedFile> file = shared_font_file(path);
    face->mapped = file;
    face->blob = file ? hb_blob_reference(file->blob) : nullptr;
    if (!face->blob) {
        qCWarning(lcPdfFonts) << "cannot read font file" << path;
        return -1;
    }
    unsigned int len = 0;
    const char* data = hb_blob_get_data(face->blob, &len);
    FT_Face f = nullptr;
    if (!ft || FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(data), FT_Long(len), index, &f) != 0) {
        qCWarning(lcPdfFonts) << "cannot open font face" << path << index;
        return -1;
    }
    face->upem = f->units_per_EM ? f->units_per_EM : 1000;
    const unsigned upem = face->upem;
    auto milli = [upem](double v) { return v * 1000.0 / upem; };
    face->metrics.ascent = milli(f->ascender);
    face->metrics.descent = -milli(f->descender);
    face->metrics.underline_position = milli(f->underline_position);
    face->metrics.underline_thickness = milli(f->underline_thickness);
    face->bbox[0] = milli(f->bbox.xMin);
    face->bbox[1] = milli(f->bbox.yMin);
    face->bbox[2] = milli(f->bbox.xMax);
    face->bbox[3] = milli(f->bbox.yMax);
    face->fixed_pitch = FT_IS_FIXED_WIDTH(f);
    face->italic = f->style_flags & FT_STYLE_FLAG_ITALIC;
    if (const char* ps = FT_Get_Postscript_Name(f)) face->postscript_name = QString::fromLatin1(ps);
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST)))
        face->italic_angle = double(post->italicAngle) / 65536.0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        face->metrics.strikeout_position = milli(os2->yStrikeoutPosition);
        face->metrics.strikeout_thickness = milli(os2->yStrikeoutSize);
        if (os2->version >= 2 && os2->sCapHeight > 0) face->cap_height = milli(os2->sCapHeight);
        if (os2->usWeightClass > 0) face->weight = os2->usWeightClass;
        if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) face->width_class = os2->usWidthClass;
        const int family_class = os2->sFamilyClass >> 8;
        face->serif = family_class >= 1 && family_class <= 7;
    }
    if (face->cap_height <= 0) {
        const FT_UInt h = FT_Get_Char_Index(f, 'H');
        if (h && FT_Load_Glyph(f, h, FT_LOAD_NO_SCALE) == 0) face->cap_height = milli(f->glyph->metrics.horiBearingY);
        else face->cap_height = face->metrics.ascent;
    }
    if (face->metrics.underline_thickness <= 0) face->metrics.underline_thickness = 50;
    if (face->metrics.underline_position == 0) face->metrics.underline_position = -100;
    if (face->metrics.strikeout_thickness <= 0) face->metrics.strikeout_thickness = face->metrics.underline_thickness;
    if (face->metrics.strikeout_position <= 0) face->metrics.strikeout_position = face->metrics.ascent * 0.3;
    FT_Done_Face(f);

    face->hb_face = hb_face_create(face->blob, unsigned(index));
    face->hb_font = hb_font_create(face->hb_face);
    hb_font_set_scale(face->hb_font, int(upem), int(upem));
    face->num_glyphs = hb_face_get_glyph_count(face->hb_face);
    hb_blob_t* cff = hb_face_reference_table(face->hb_face, HB_TAG('C', 'F', 'F', ' '));
    face->cff = hb_blob_get_length(cff) > 0;
    if (face->cff) {
        unsigned int cff_len = 0;
        const char* cff_data = hb_blob_get_data(cff, &cff_len);
        face->cids = fontdetail::cff_cids(reinterpret_cast<const uint8_t*>(cff_data), cff_len);
    }
    hb_blob_destroy(cff);
    face->widths.assign(face->num_glyphs, std::numeric_limits<double>::quiet_NaN());
    face->buffer = hb_buffer_create();
    if (face->num_glyphs == 0) {
        qCWarning(lcPdfFonts) << "font face has no glyphs" << path << index;
        return -1;
    }
    face->facts = shared_face_facts(*face);
    const int64_t id = int64_t(faces.size());
    faces.push_back(std::move(face));
    face_by_file.insert(key, id);
    return id;
}

}  // namespace fontdetail

namespace {

// OpenType width classes 1..9 as fontconfig percentages.
constexpr double kWidthPercent[9] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};

int width_class_from_percent(double pct) {
    int best = 5;
    double dist = 1e9;
    for (int i = 0; i < 9; ++i) {
        if (std::abs(kWidthPercent[i] - pct) < dist) {
            dist = std::abs(kWidthPercent[i] - pct);
            best = i + 1;
        }
    }
    return best;
}

QString fc_string(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return QString::fromUtf8(reinterpret_cast<const char*>(s));
    return {};
}

struct ListedFace {
    PdfSysFont font;
    int weight = 400, width = 5, italic = 0;
};

}  // namespace

FontEngine::FontEngine() : FontEngine(QStringList{}) {}

FontEngine::FontEngine(const QStringList& extra_font_dirs) : d(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&d->ft) != 0) {
        d->ft = nullptr;
        qCWarning(lcPdfFonts) << "FreeType could not be initialised";
    }
    d->lookups = fontdetail::shared_lookups(extra_font_dirs);
    if (extra_font_dirs.isEmpty()) {
        d->config = FcConfigReference(nullptr);
    } else {
        d->config = FcInitLoadConfigAndFonts();
        for (const QString& dir : extra_font_dirs)
            if (d->config && !FcConfigAppFontAddDir(d->config, reinterpret_cast<const FcChar8*>(QFile::encodeName(dir).constData())))
                qCWarning(lcPdfFonts) << "cannot add font folder" << dir;
    }
    if (!d->config) qCWarning(lcPdfFonts) << "fontconfig could not be initialised";
}

FontEngine::~FontEngine() = default;

bool FontEngine::family_listed(const QString& family) {
    if (d->fonts) {
        for (const PdfSysFont& f : *d->fonts)
            if (f.FamilyName.compare(family, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    if (!d->config || family.isEmpty()) return false;
    return d->lookups->answer(d->lookups->families, family.toCaseFolded(), [&] {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        const QByteArray name = family.toUtf8();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
        FcFontSet* set = FcFontList(d->config, pat, os);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        bool found = false;
        // The faces system_fonts() would list: the same tests, family by its
        // first name.
        for (int i = 0; set && i < set->nfont && !found; ++i) {
            FcPattern* p = set->fonts[i];
            const QString format = fc_string(p, FC_FONTFORMAT);
            if (format != u"TrueType" && format != u"CFF") continue;
            int index = 0;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            if (index >> 16) continue;
            const QString file = fc_string(p, FC_FILE);
            if (file.isEmpty() || fc_string(p, FC_FAMILY).compare(family, Qt::CaseInsensitive) != 0) continue;
            found = d->embeddable(file, index);
        }
        if (set) FcFontSetDestroy(set);
        return found;
    });
}

QList<PdfSysFont> FontEngine::system_fonts() {
    if (d->fonts) return *d->fonts;
    QList<PdfSysFont> result;
    if (!d->config) return result;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, FC_WEIGHT, FC_WIDTH,
                                       FC_SLANT, FC_FONTFORMAT, FC_VARIABLE, nullptr);
    FcFontSet* set = FcFontList(d->config, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);

    std::vector<ListedFace> listed;
    QSet<QString> seen;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        const QString format = fc_string(p, FC_FONTFORMAT);
        if (format != u"TrueType" && format != u"CFF") continue;
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        if (index >> 16) continue;  // a named instance of a variable font: listed by its default instance
        const QString file = fc_string(p, FC_FILE);
        if (file.isEmpty()) continue;
        const QString key = QString::number(index) + u':' + file;
        if (seen.contains(key)) continue;
        seen.insert(key);
        if (!d->embeddable(file, index)) continue;

        ListedFace lf;
        lf.font.FamilyName = fc_string(p, FC_FAMILY);
        lf.font.FullName = fc_string(p, FC_FULLNAME);
        lf.font.PostScriptName = fc_string(p, FC_POSTSCRIPT_NAME);
        lf.font.FilePath = file;
        lf.font.FaceIndex = index;
        double v = 0;
        // A variable font carries ranges here; its default instance is read from the face.
        const bool weight_known = FcPatternGetDouble(p, FC_WEIGHT, 0, &v) == FcResultMatch;
        if (weight_known) lf.weight = int(std::lround(FcWeightToOpenTypeDouble(v)));
        const bool width_known = FcPatternGetDouble(p, FC_WIDTH, 0, &v) == FcResultMatch;
        if (width_known) lf.width = width_class_from_percent(v);
        int slant = 0;
        if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch) lf.italic = slant > 0 ? 1 : 0;
        FcBool variable = FcFalse;
        FcPatternGetBool(p, FC_VARIABLE, 0, &variable);
        if (!weight_known || !width_known || variable) {
            const int64_t id = d->load(file, index);
            if (Face* f = d->face(id)) {
                lf.weight = f->weight;
                lf.width = f->width_class;
                lf.italic = f->italic ? 1 : 0;
            }
        }
        lf.weight = std::clamp(lf.weight, 1, 1000);
        if (lf.font.FullName.isEmpty()) lf.font.FullName = lf.font.FamilyName;
        lf.font.Style = (int64_t(lf.weight) << 20) | (int64_t(lf.width) << 8) | lf.italic;
        listed.push_back(std::move(lf));
    }
    if (set) FcFontSetDestroy(set);

    std::sort(listed.begin(), listed.end(), [](const ListedFace& a, const ListedFace& b) {
        if (int c = QString::compare(a.font.FamilyName, b.font.FamilyName, Qt::CaseInsensitive)) return c < 0;
        if (a.weight != b.weight) return a.weight < b.weight;
        if (a.width != b.width) return a.width < b.width;
        if (a.italic != b.italic) return a.italic < b.italic;
        if (int c = QString::compare(a.font.FilePath, b.font.FilePath)) return c < 0;
        return a.font.FaceIndex < b.font.FaceIndex;
    });
    result.reserve(qsizetype(listed.size()));
    for (auto& lf : listed) result.push_back(std::move(lf.font));
    d->fonts = result;
    return result;
}

int64_t FontEngine::select(const QString& family, int64_t style) {
    // The same font is selected again and again in a run: remember the last one.
    if (d->last_select_id >= -1 && style == d->last_select_style && family == d->last_select_family)
        return d->last_select_id;
    const int64_t id = select_uncached(family, style);
    d->last_select_family = family;
    d->last_select_style = style;
    d->last_select_id = id;
    return id;
}

int64_t fontdetail::EngineState::load_pattern(FcPattern* pattern, QString* file, int* index) {
    int i = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &i);
    if (i >> 16) return -1;
    const QString path = fc_string(pattern, FC_FILE);
    if (path.isEmpty() || !embeddable(path, i)) return -1;
    if (file) *file = path;
    if (index) *index = i;
    return load(path, i);
}

namespace {

// fontconfig's faces for a family and style flags (weight, width, italic
// bits), best match first; null when it has none.
FcFontSet* sorted_faces(FcConfig* config, const QString& family, int64_t style) {
    int weight = int((style >> 20) & 0x3FF);
    if (weight == 0) weight = 400;
    int width = int((style >> 8) & 0xF);
    if (width == 0) width = 5;
    width = std::clamp(width, 1, 9);
    const bool italic = style & 1;
    FcPattern* p = FcPatternCreate();
    const QByteArray fam = family.trimmed().toUtf8();
    if (!fam.isEmpty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.constData()));
    FcPatternAddDouble(p, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::min(weight, 1000)));
    FcPatternAddDouble(p, FC_WIDTH, kWidthPercent[width - 1]);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res = FcResultNoMatch;
    FcFontSet* set = FcFontSort(config, p, FcFalse, nullptr, &res);
    FcPatternDestroy(p);
    return set;
}

}  // namespace

int64_t FontEngine::select_uncached(const QString& family, int64_t style) {
    const QString key = QString::number(style) + u':' + family.trimmed().toCaseFolded();
    auto cached = d->select_cache.constFind(key);
    if (cached != d->select_cache.constEnd()) return *cached;
    if (!d->config) return -1;

    // fontconfig's faces for the family, best first: the first this engine
    // can embed and open.
    int64_t id = -1;
    const auto search = [&] {
        FcFontSet* set = sorted_faces(d->config, family, style);

        fontdetail::SharedLookups::Match match;
        id = -1;
        for (int i = 0; set && i < set->nfont && id < 0; ++i) {
            FcPattern* f = set->fonts[i];
            QString file;
            int index = 0;
            id = d->load_pattern(f, &file, &index);
            if (id < 0) continue;
            match.file = file;
            match.index = index;
            FcChar8* s = nullptr;
            for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &s) == FcResultMatch; ++k)
                if (QString::compare(QString::fromUtf8(reinterpret_cast<const char*>(s)), family.trimmed(), Qt::CaseInsensitive) == 0)
                    match.family_found = true;
        }
        if (set) FcFontSetDestroy(set);
        return match;
    };
    // What fontconfig chose for another engine, this engine opens too; a
    // face it cannot open (its file changed) is searched for again.
    bool searched = false;
    fontdetail::SharedLookups::Match match = d->lookups->answer(d->lookups->select, key, [&] {
        searched = true;
        return search();
    });
    if (!searched && !match.file.isEmpty()) {
        id = d->embeddable(match.file, match.index) ? d->load(match.file, match.index) : -1;
        if (id < 0) match = search();
    }
    if (id < 0) qCWarning(lcPdfFonts) << "no embeddable font at all for" << family;
    else if (!match.family_found && !family.trimmed().isEmpty())
        qCInfo(lcPdfFonts) << "font family" << family << "is not installed; using" << d->face(id)->postscript_name;
    if (d->select_cache.size() >= fontdetail::SharedLookups::kEntries) d->select_cache.clear();
    d->select_cache.insert(key, id);
    return id;
}

namespace {

// Whether the face maps the character to a glyph of its own (not the
// .notdef).
bool maps(Face& f, char32_t c) {
    hb_codepoint_t g = 0;
    if (c >= 0x10000) return hb_font_get_nominal_glyph(f.hb_font, c, &g) && g != 0;
    if (f.held_bmp.empty()) f.held_bmp.assign(0x10000 / 4, 0);
    uint8_t& cell = f.held_bmp[c >> 2];
    const unsigned shift = (c & 3) * 2;
    if (const unsigned known = (cell >> shift) & 3) return known == 3;
    const bool held = hb_font_get_nominal_glyph(f.hb_font, c, &g) && g != 0;
    cell = uint8_t(cell | (held ? 3u : 1u) << shift);
    return held;
}

}  // namespace

bool FontEngine::has_character(int64_t face, char32_t c) {
    Face* f = d->face(face);
    return f && maps(*f, c);
}

namespace {

// fontconfig's faces for the family and style, with every character they
// hold (the last asked kept at hand): null when there are none.
const fontdetail::EngineState::SortedFaces* sorted_for(fontdetail::EngineState& d, const QString& family,
                                                        int64_t style) {
    if (!d.config) return nullptr;
    // The same family string as the last time (a text asks character after
    // character) is known equal without comparing it.
    bool same_family = family.constData() == d.last_sorted_family.constData() &&
                       family.size() == d.last_sorted_family.size();
    if (!same_family && family == d.last_sorted_family) {
        d.last_sorted_family = family;
        same_family = true;
    }
    if (!d.last_sorted.set || style != d.last_sorted_style || !same_family) {
        const QString key = QString::number(style) + u':' + family.trimmed().toCaseFolded();
        auto found = d.sorted_faces.constFind(key);
        if (found == d.sorted_faces.constEnd()) {
            fontdetail::EngineState::SortedFaces faces{sorted_faces(d.config, family, style), FcCharSetCreate(), nullptr};
            if (!faces.set || !faces.held) {
                fontdetail::EngineState::destroy(faces);
                return nullptr;
            }
            for (int i = 0; i < faces.set->nfont; ++i) {
                FcCharSet* chars = nullptr;
                if (FcPatternGetCharSet(faces.set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch)
                    FcCharSetMerge(faces.held, chars, nullptr);
            }
            auto bmp = std::make_shared<std::vector<uint32_t>>(0x10000 / 32, 0);
            FcChar32 page[FC_CHARSET_MAP_SIZE], next = 0;
            for (FcChar32 base = FcCharSetFirstPage(faces.held, page, &next); base != FC_CHARSET_DONE && base < 0x10000;
                 base = FcCharSetNextPage(faces.held, page, &next))
                for (int w = 0; w < FC_CHARSET_MAP_SIZE; ++w) (*bmp)[base / 32 + size_t(w)] = page[w];
            faces.held_bmp = std::move(bmp);
            // Family names may come from files: a long job keeps a few sets.
            if (d.sorted_faces.size() >= 64) {
                for (const fontdetail::EngineState::SortedFaces& old : d.sorted_faces)
                    fontdetail::EngineState::destroy(old);
                d.sorted_faces.clear();
            }
            found = d.sorted_faces.insert(key, faces);
        }
        d.last_sorted_family = family;
        d.last_sorted_style = style;
        d.last_sorted_key = key;
        d.last_sorted = *found;
    }
    return &d.last_sorted;
}

// Whether one of the faces holds the character.
bool any_holds(const fontdetail::EngineState::SortedFaces& faces, char32_t c) {
    return c < 0x10000 ? ((*faces.held_bmp)[c / 32] >> (c % 32) & 1) : FcCharSetHasChar(faces.held, c);
}

}  // namespace

bool FontEngine::any_face_holds(const QString& family, int64_t style, char32_t c) {
    const fontdetail::EngineState::SortedFaces* found = sorted_for(*d, family, style);
    return found && any_holds(*found, c);
}

std::shared_ptr<const std::vector<uint32_t>> FontEngine::listed_below_10000(const QString& family, int64_t style) {
    const fontdetail::EngineState::SortedFaces* found = sorted_for(*d, family, style);
    return found ? found->held_bmp : nullptr;
}

int64_t FontEngine::face_for_character(const QString& family, int64_t style, char32_t c, bool own_lacks) {
    if (!own_lacks)
        if (const int64_t own = select(family, style); own >= 0 && has_character(own, c)) return own;
    const fontdetail::EngineState::SortedFaces* found = sorted_for(*d, family, style);
    if (!found) return -1;
    const QString& key = d->last_sorted_key;
    // A character none of them holds (private use, a script no font of
    // the system has) is answered at once, however many such characters
    // a text holds: no cache of characters is filled with them.
    if (!any_holds(*found, c)) return -1;
    const QString char_key = key + u':' + QString::number(uint32_t(c));
    if (auto it = d->character_faces.constFind(char_key); it != d->character_faces.constEnd()) return *it;
    FcFontSet* set = found->set;
    int64_t id = -1;
    for (int i = 0; i < set->nfont && id < 0; ++i) {
        FcPattern* f = set->fonts[i];
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(f, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c)) continue;
        id = d->load_pattern(f);
        if (id >= 0 && !has_character(id, c)) id = -1;
    }
    if (d->character_faces.size() >= fontdetail::SharedLookups::kEntries) d->character_faces.clear();
    d->character_faces.insert(char_key, id);
    return id;
}

int64_t FontEngine::open_face(const QString& file, int face_index) {
    if (file.isEmpty() || face_index < 0 || !d->embeddable(file, face_index)) return -1;
    return d->load(file, face_index);
}

FaceMetrics FontEngine::metrics(int64_t face) const {
    const Face* f = d->face(face);
    return f ? f->metrics : FaceMetrics{};
}

QString FontEngine::postscript_name(int64_t face) const {
    const Face* f = d->face(face);
    return f ? f->postscript_name : QString();
}

QString FontEngine::file_path(int64_t face) const {
    const Face* f = d->face(face);
    return f ? f->path : QString();
}

int FontEngine::face_index(int64_t face) const {
    const Face* f = d->face(face);
    return f ? f->index : -1;
}

namespace {

// The features shaping turns off (D8): kerning, ligatures and contextual
// alternates, so that a Latin advance never depends on its neighbours.
const hb_feature_t kShapeFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

bool plain_range(char16_t c) { return c >= 0x20 && c <= 0xFF && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0xAD; }

// A table read big-endian, every offset checked against its end.
struct TableReader {
    const unsigned char* data = nullptr;
    size_t size = 0;
    bool u16(size_t at, unsigned& v) const
    {
        if (at + 2 > size) return false;
        v = (unsigned(data[at]) << 8) | data[at + 1];
        return true;
    }
    bool u32(size_t at, uint32_t& v) const
    {
        unsigned hi = 0, lo = 0;
        if (!u16(at, hi) || !u16(at + 2, lo)) return false;
        v = (uint32_t(hi) << 16) | lo;
        return true;
    }
};

// Adds the glyphs of the coverage table at `at`; false when it cannot be read.
bool add_coverage(const TableReader& t, size_t at, hb_set_t* out)
{
    unsigned format = 0, count = 0;
    if (!t.u16(at, format) || !t.u16(at + 2, count)) return false;
    if (format == 1) {
        for (unsigned i = 0; i < count; ++i) {
            unsigned g = 0;
            if (!t.u16(at + 4 + 2 * size_t(i), g)) return false;
            hb_set_add(out, g);
        }
        return true;
    }
    if (format == 2) {
        for (unsigned i = 0; i < count; ++i) {
            unsigned first = 0, last = 0;
            const size_t range = at + 4 + 6 * size_t(i);
            if (!t.u16(range, first) || !t.u16(range + 2, last)) return false;
            if (first <= last) hb_set_add_range(out, first, last);
        }
        return true;
    }
    return false;
}

// Whether the coverage table at `at` holds a glyph of `glyphs`; true when it
// cannot be read.
bool coverage_meets(const TableReader& t, size_t at, const hb_set_t* glyphs)
{
    hb_set_t* covered = hb_set_create();
    const bool read = add_coverage(t, at, covered);
    hb_set_intersect(covered, glyphs);
    const bool meets = !read || !hb_set_is_empty(covered);
    hb_set_destroy(covered);
    return meets;
}

// The class the class definition at `at` gives glyph g (0 for a glyph it
// does not list); -1 when it cannot be read. An absent definition (offset 0)
// gives every glyph class 0.
int glyph_class(const TableReader& t, size_t at, bool absent, unsigned g)
{
    if (absent) return 0;
    unsigned format = 0;
    if (!t.u16(at, format)) return -1;
    if (format == 1) {
        unsigned start = 0, count = 0, value = 0;
        if (!t.u16(at + 2, start) || !t.u16(at + 4, count)) return -1;
        if (g < start || g >= start + count) return 0;
        return t.u16(at + 6 + 2 * size_t(g - start), value) ? int(value) : -1;
    }
    if (format == 2) {
        unsigned count = 0;
        if (!t.u16(at + 2, count)) return -1;
        for (unsigned i = 0; i < count; ++i) {
            unsigned first = 0, last = 0, value = 0;
            const size_t range = at + 4 + 6 * size_t(i);
            if (!t.u16(range, first) || !t.u16(range + 2, last) || !t.u16(range + 4, value)) return -1;
            if (g >= first && g <= last) return int(value);
        }
        return 0;
    }
    return -1;
}

// For a class-based chained context subtable (format 2) at `sub`: adds to
// `out` the glyphs of `glyphs` that some rule which a text of `glyphs` alone
// can match takes as input. False when it cannot be read.
bool class_chain_input(const TableReader& t, size_t sub, const hb_set_t* glyphs, hb_set_t* out)
{
    unsigned coverage = 0, back_cd = 0, input_cd = 0, ahead_cd = 0, sets = 0;
    if (!t.u16(sub + 2, coverage) || !t.u16(sub + 4, back_cd) || !t.u16(sub + 6, input_cd) ||
        !t.u16(sub + 8, ahead_cd) || !t.u16(sub + 10, sets))
        return false;
    // The classes the text's glyphs can take, in each definition.
    std::vector<unsigned> list;
    hb_codepoint_t g = HB_SET_VALUE_INVALID;
    while (hb_set_next(glyphs, &g)) list.push_back(g);
    std::vector<int> input_class(list.size());
    std::vector<char> can_back, can_input, can_ahead;
    const auto note = [](std::vector<char>& can, int c) {
        if (size_t(c) >= can.size()) can.resize(size_t(c) + 1, 0);
        can[size_t(c)] = 1;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const int b = glyph_class(t, sub + back_cd, back_cd == 0, list[i]);
        const int c = glyph_class(t, sub + input_cd, input_cd == 0, list[i]);
        const int a = glyph_class(t, sub + ahead_cd, ahead_cd == 0, list[i]);
        if (b < 0 || c < 0 || a < 0) return false;
        note(can_back, b);
        note(can_input, c);
        note(can_ahead, a);
        input_class[i] = c;
    }
    const auto can = [](const std::vector<char>& v, unsigned c) { return c < v.size() && v[c]; };
    hb_set_t* covered = hb_set_create();
    const bool covered_read = add_coverage(t, sub + coverage, covered);
    std::vector<char> taken_class;
    bool ok = covered_read;
    for (size_t i = 0; i < list.size() && ok; ++i) {
        if (!hb_set_has(covered, list[i])) continue;
        const unsigned k = unsigned(input_class[i]);
        unsigned set_offset = 0;
        if (k >= sets) continue;
        ok = t.u16(sub + 12 + 2 * size_t(k), set_offset);
        if (!ok || set_offset == 0) continue;
        const size_t set = sub + set_offset;
        unsigned rules = 0;
        ok = t.u16(set, rules);
        for (unsigned r = 0; r < rules && ok; ++r) {
            unsigned rule_offset = 0;
            ok = t.u16(set + 2 + 2 * size_t(r), rule_offset);
            size_t at = set + rule_offset;
            bool matches = true;
            std::vector<unsigned> inputs;
            for (int part = 0; part < 3 && ok; ++part) {
                unsigned n = 0;
                ok = t.u16(at, n);
                const unsigned entries = part == 1 ? (n > 0 ? n - 1 : 0) : n;
                ok = ok && (part != 1 || n > 0);
                for (unsigned e = 0; e < entries && ok; ++e) {
                    unsigned c = 0;
                    ok = t.u16(at + 2 + 2 * size_t(e), c);
                    if (!ok) break;
                    const std::vector<char>& v = part == 0 ? can_back : part == 1 ? can_input : can_ahead;
                    matches = matches && can(v, c);
                    if (part == 1) inputs.push_back(c);
                }
                at += 2 + 2 * size_t(entries);
            }
            if (!ok || !matches) continue;
            hb_set_add(out, list[i]);
            for (unsigned c : inputs) {
                if (c >= taken_class.size()) taken_class.resize(size_t(c) + 1, 0);
                taken_class[c] = 1;
            }
        }
    }
    for (size_t i = 0; i < list.size() && ok; ++i)
        if (size_t(input_class[i]) < taken_class.size() && taken_class[size_t(input_class[i])]) hb_set_add(out, list[i]);
    hb_set_destroy(covered);
    return ok;
}

// Calls each(type, offset) for every subtable of a GSUB or GPOS table's
// lookup, an extension (type `extension`) followed to the subtable it holds.
// False when the lookup cannot be read or `each` answers false for one.
template <class Each>
bool each_subtable(const TableReader& t, unsigned lookup, unsigned extension, Each&& each)
{
    unsigned major = 0, list_offset = 0, count = 0;
    if (!t.u16(0, major) || major != 1 || !t.u16(8, list_offset) || !t.u16(list_offset, count) || lookup >= count)
        return false;
    unsigned lookup_offset = 0;
    if (!t.u16(list_offset + 2 + 2 * size_t(lookup), lookup_offset)) return false;
    const size_t at = size_t(list_offset) + lookup_offset;
    unsigned type = 0, subtables = 0;
    if (!t.u16(at, type) || !t.u16(at + 4, subtables) || subtables == 0) return false;
    for (unsigned i = 0; i < subtables; ++i) {
        unsigned sub_offset = 0;
        if (!t.u16(at + 6 + 2 * size_t(i), sub_offset)) return false;
        size_t sub = at + sub_offset;
        unsigned sub_type = type;
        if (type == extension) {
            unsigned format = 0;
            uint32_t ext = 0;
            if (!t.u16(sub, format) || format != 1 || !t.u16(sub + 2, sub_type) || !t.u32(sub + 4, ext)) return false;
            sub += ext;
        }
        if (!each(sub_type, sub)) return false;
    }
    return true;
}

// For a chained context subtable of coverages (format 3) at `sub`: adds
// to `out` the glyphs of `glyphs` its rule takes as input, when a text of
// `glyphs` alone can meet each of its coverages. False when it cannot be
// read.
bool coverage_chain_input(const TableReader& t, size_t sub, const hb_set_t* glyphs, hb_set_t* out)
{
    // Backtrack, input and lookahead coverages, each a count and offsets.
    size_t list = sub + 2;
    size_t input_list = 0;
    unsigned input_count = 0;
    bool can_match = true;
    for (int part = 0; part < 3; ++part) {
        unsigned n = 0;
        if (!t.u16(list, n) || (part == 1 && n == 0)) return false;
        if (part == 1) {
            input_list = list + 2;
            input_count = n;
        }
        for (unsigned k = 0; k < n; ++k) {
            unsigned offset = 0;
            if (!t.u16(list + 2 + 2 * size_t(k), offset)) return false;
            if (can_match) can_match = coverage_meets(t, sub + offset, glyphs);
        }
        list += 2 + 2 * size_t(n);
    }
    if (!can_match) return true;
    hb_set_t* input = hb_set_create();
    bool ok = true;
    for (unsigned k = 0; k < input_count && ok; ++k) {
        unsigned offset = 0;
        ok = t.u16(input_list + 2 * size_t(k), offset) && add_coverage(t, sub + offset, input);
    }
    hb_set_intersect(input, glyphs);
    hb_set_union(out, input);
    hb_set_destroy(input);
    return ok;
}

// The glyphs of `glyphs` that a chained context lookup (GSUB 6, GPOS 8, or
// an extension of one) acts on in a text of those glyphs alone: the input
// of each rule such a text can match, rules of coverages (format 3) or of
// classes (format 2). False when the lookup is of another kind or cannot be
// read.
bool chain_context_input(const TableReader& t, unsigned lookup, bool gpos, const hb_set_t* glyphs, hb_set_t* out)
{
    const unsigned chain = gpos ? 8 : 6;
    hb_set_t* input = hb_set_create();
    const bool ok = each_subtable(t, lookup, gpos ? 9 : 7, [&](unsigned type, size_t sub) {
        unsigned format = 0;
        if (type != chain || !t.u16(sub, format)) return false;
        if (format == 2) return class_chain_input(t, sub, glyphs, input);
        return format == 3 && coverage_chain_input(t, sub, glyphs, input);
    });
    if (ok) hb_set_union(out, input);
    hb_set_destroy(input);
    return ok;
}

// The marks a GPOS mark attachment lookup (MarkBase 4, MarkLig 5,
// MarkMark 6, or an extension of one) attaches: such a lookup acts only on
// them, the bases, ligatures and marks it attaches to being its context.
// False when the lookup is of another type or cannot be read.
bool mark_attachment_marks(const TableReader& gpos, unsigned lookup, hb_set_t* out)
{
    hb_set_t* marks = hb_set_create();
    const bool ok = each_subtable(gpos, lookup, 9, [&](unsigned type, size_t sub) {
        unsigned format = 0, coverage = 0;
        return type >= 4 && type <= 6 && gpos.u16(sub, format) && format == 1 && gpos.u16(sub + 2, coverage) &&
               add_coverage(gpos, sub + coverage, marks);
    });
    if (ok) hb_set_union(out, marks);
    hb_set_destroy(marks);
    return ok;
}

// The script, direction and own characters (none: 0) of a plain table.
struct ScriptBlock {
    hb_script_t script;
    hb_direction_t direction;
    char32_t first, last;
};
ScriptBlock script_block(int table) {
    switch (table) {
    case fontdetail::kPlainGreek: return {HB_SCRIPT_GREEK, HB_DIRECTION_LTR, 0x370, 0x3FF};
    case fontdetail::kPlainCyrillic: return {HB_SCRIPT_CYRILLIC, HB_DIRECTION_LTR, 0x400, 0x4FF};
    case fontdetail::kPlainHebrewLtr: return {HB_SCRIPT_HEBREW, HB_DIRECTION_LTR, 0, 0};
    case fontdetail::kPlainArabicLtr: return {HB_SCRIPT_ARABIC, HB_DIRECTION_LTR, 0, 0};
    default: return {HB_SCRIPT_HEBREW, HB_DIRECTION_RTL, 0x590, 0x5FF};
    }
}

// Which characters of the Latin range shape as their nominal glyph: those
// whose glyph none of the plan's lookups can act on in a text of such
// characters, for the plans a Latin or a script-neutral text gets. Worked
// out once for all engines with the face open.
void read_plain(Face* f);
// The same for the characters of a run under another script's plan (a
// ScriptPlainTable); each worked out when a run first needs it.
void read_script_plain(Face* f, int table);

void prepare_plain(Face* f) {
    f->plain_ready = true;
    if (!f->facts) {
        read_plain(f);
        return;
    }
    fontdetail::SharedFaceFacts& facts = *f->facts;
    std::call_once(facts.plain_once, [&] {
        read_plain(f);
        facts.plain_glyph = f->plain_glyph;
        facts.plain_advance = f->plain_advance;
    });
    f->plain_glyph = facts.plain_glyph;
    f->plain_advance = facts.plain_advance;
}

void prepare_script_plain(Face* f, int table) {
    const size_t t = size_t(table);
    f->script_plain_ready[t] = true;
    if (!f->facts) {
        read_script_plain(f, table);
        return;
    }
    fontdetail::SharedFaceFacts& facts = *f->facts;
    std::call_once(facts.script_plain_once[t], [&] {
        read_script_plain(f, table);
        facts.script_plain_glyph[t] = f->script_plain_glyph[t];
        facts.script_plain_advance[t] = f->script_plain_advance[t];
    });
    f->script_plain_glyph[t] = facts.script_plain_glyph[t];
    f->script_plain_advance[t] = facts.script_plain_advance[t];
}

// The characters of `chars` that shape as their nominal glyph under the
// plans of `scripts` (none of their lookups can act on the glyph in a text
// of such characters): their glyphs and advances, by the index `at` gives.
// The glyphs some lookup of the plans of `scripts` acts on (into `named`),
// in a text whose glyphs are among `nominal`. A lookup acts at a glyph of
// its input (the glyphs before and after a context are only looked at), and
// a mark attachment only at its marks, HarfBuzz's input set of one naming
// its bases too. What cannot be read counts every glyph it names. A chained
// context rule none of whose coverages can be met by these glyphs acts on
// none of them. False for a face shaped through its AAT tables (morx,
// kerx, trak): those tables are not read here.
bool glyphs_acted_on(Face* f, std::initializer_list<hb_script_t> scripts, hb_direction_t direction,
                     const hb_set_t* nominal, hb_set_t* named) {
    if (hb_aat_layout_has_substitution(f->hb_face) || hb_aat_layout_has_positioning(f->hb_face) ||
        hb_aat_layout_has_tracking(f->hb_face))
        return false;
    hb_set_t* gsub = hb_set_create();
    hb_set_t* gpos = hb_set_create();
    for (hb_script_t script : scripts) {
        hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
        props.direction = direction;
        props.script = script;
        props.language = hb_language_get_default();
        hb_shape_plan_t* plan = hb_shape_plan_create_cached(f->hb_face, &props, kShapeFeatures, 4, nullptr);
        hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, gsub);
        hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, gpos);
        hb_shape_plan_destroy(plan);
    }
    hb_set_t* context = hb_set_create();
    for (auto [table, lookups] : {std::pair{HB_OT_TAG_GSUB, gsub}, std::pair{HB_OT_TAG_GPOS, gpos}}) {
        const bool is_gpos = table == HB_OT_TAG_GPOS;
        hb_blob_t* blob = hb_face_reference_table(f->hb_face, table);
        unsigned size = 0;
        const char* data = hb_blob_get_data(blob, &size);
        const TableReader reader{reinterpret_cast<const unsigned char*>(data), data ? size : 0};
        hb_codepoint_t index = HB_SET_VALUE_INVALID;
        while (hb_set_next(lookups, &index)) {
            if (is_gpos && mark_attachment_marks(reader, index, named)) continue;
            if (chain_context_input(reader, index, is_gpos, nominal, named)) continue;
            hb_ot_layout_lookup_collect_glyphs(f->hb_face, table, index, context, named, context, context);
        }
        hb_blob_destroy(blob);
    }
    hb_set_destroy(context);
    hb_set_destroy(gpos);
    hb_set_destroy(gsub);
    return true;
}

// The characters of `chars` that shape as their nominal glyph under the
// plans of `scripts` (none of their lookups can act on the glyph in a text
// of such characters): their glyphs and advances, by the index `at` gives.
template <class At>
void read_plain_table(Face* f, std::initializer_list<hb_script_t> scripts, const std::vector<char32_t>& chars,
                      const At& at, uint32_t* glyphs, int32_t* advances, hb_direction_t direction = HB_DIRECTION_LTR) {
    hb_set_t* nominal = hb_set_create();
    for (char32_t c : chars) {
        hb_codepoint_t g = 0;
        if (hb_font_get_nominal_glyph(f->hb_font, c, &g) && g != 0) hb_set_add(nominal, g);
    }
    hb_set_t* named = hb_set_create();
    const bool read = glyphs_acted_on(f, scripts, direction, nominal, named);
    hb_set_destroy(nominal);
    if (!read) {
        hb_set_destroy(named);
        return;
    }
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (char32_t c : chars) {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(f->hb_font, c, &g) || g == 0 || hb_set_has(named, g)) continue;
        // A glyph the face classes as a mark gets its advance zeroed, and a
        // mark of the text may be composed with the letter before it.
        if (hb_ot_layout_get_glyph_class(f->hb_face, g) == HB_OT_LAYOUT_GLYPH_CLASS_MARK) continue;
        const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
        if (category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
            category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
            category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || category == HB_UNICODE_GENERAL_CATEGORY_FORMAT)
            continue;
        // From right to left a character with a mirrored form is drawn as
        // that form.
        if (HB_DIRECTION_IS_BACKWARD(direction) && hb_unicode_mirroring(unicode, c) != c) continue;
        glyphs[at(c)] = g;
        advances[at(c)] = hb_font_get_glyph_h_advance(f->hb_font, g);
    }
    hb_set_destroy(named);
}

// The glyphs some lookup of the script's plan from left to right acts on
// in a text of private-use characters below U+F900 (their glyphs, the
// .notdef where the face maps none); null where the face's tables are not
// read.
const hb_set_t* acted_on_private(Face& f, hb_script_t script) {
    for (const auto& [known, glyphs] : f.acted_on)
        if (known == script) return glyphs.get();
    hb_set_t* nominal = hb_set_create();
    hb_set_add(nominal, 0);
    for (hb_codepoint_t c = 0xE000; c < 0xF900; ++c) {
        hb_codepoint_t g = 0;
        if (hb_font_get_nominal_glyph(f.hb_font, c, &g)) hb_set_add(nominal, g);
    }
    std::shared_ptr<hb_set_t> named(hb_set_create(), hb_set_destroy);
    if (!glyphs_acted_on(&f, {script}, HB_DIRECTION_LTR, nominal, named.get())) named.reset();
    hb_set_destroy(nominal);
    if (f.acted_on.size() >= 16) f.acted_on.clear();
    f.acted_on.emplace_back(script, named);
    return named.get();
}

// A text of private-use characters below U+F900 shaped from left to right
// under the script's plan as HarfBuzz shapes it, without running it: each
// character its glyph (the .notdef where the face maps none) at its
// advance, in a cluster of its own, where no lookup can act on these glyphs
// and none is a mark (no such character is decomposed, ignored, a mark or
// a space). False where that cannot be told.
bool shape_private(Face& f, hb_script_t script, const QString& s, qsizetype from, qsizetype to, ShapedText& out) {
    for (qsizetype i = from; i < to; ++i)
        if (s.at(i).unicode() < 0xE000 || s.at(i).unicode() >= 0xF900) return false;
    const hb_set_t* named = acted_on_private(f, script);
    if (!named) return false;
    const auto acted_on = [&](hb_codepoint_t g) {
        return hb_set_has(named, g) || hb_ot_layout_get_glyph_class(f.hb_face, g) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
    };
    const bool notdef_acted_on = acted_on(0);
    thread_local std::vector<hb_codepoint_t> glyphs;
    glyphs.assign(size_t(to - from), 0);
    for (qsizetype i = from; i < to; ++i) {
        hb_codepoint_t& g = glyphs[size_t(i - from)];
        if (maps(f, s.at(i).unicode())) hb_font_get_nominal_glyph(f.hb_font, s.at(i).unicode(), &g);
        if (g == 0 ? notdef_acted_on : acted_on(g)) return false;
    }
    const size_t first = out.glyphs.size();
    out.glyphs.resize(first + glyphs.size());
    const double notdef_advance = to_milli_em(hb_font_get_glyph_h_advance(f.hb_font, 0), f.upem);
    double total = 0;  // summed as HarfBuzz's advances are
    for (size_t k = 0; k < glyphs.size(); ++k) {
        ShapedGlyph& g = out.glyphs[first + k];
        g.gid = glyphs[k];
        g.cid = f.cid(g.gid);
        g.advance = g.gid == 0 ? notdef_advance : to_milli_em(hb_font_get_glyph_h_advance(f.hb_font, g.gid), f.upem);
        g.width = f.glyph_width(g.gid);
        g.cluster = uint32_t(from + qsizetype(k));
        g.cluster_size = 1;
        total += g.advance;
    }
    out.advance += total;
    return true;
}

void read_plain(Face* f) {
    std::vector<char32_t> latin;
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (plain_range(c)) latin.push_back(c);
    read_plain_table(f, {HB_SCRIPT_LATIN, HB_SCRIPT_COMMON}, latin, [](char32_t c) { return size_t(c); },
                     f->plain_glyph.data(), f->plain_advance.data());
}

void read_script_plain(Face* f, int table) {
    // The script's run, with the characters of no script of their own that
    // it holds, under its own plan.
    std::vector<char32_t> chars;
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (plain_range(c)) chars.push_back(c);
    const ScriptBlock block = script_block(table);
    for (char32_t c = block.first; block.first && c <= block.last; ++c) chars.push_back(c);
    read_plain_table(f, {block.script}, chars,
                     [first = block.first](char32_t c) { return c < 0x100 ? size_t(c) : 0x100 + size_t(c - first); },
                     f->script_plain_glyph[size_t(table)].data(), f->script_plain_advance[size_t(table)].data(),
                     block.direction);
}

}  // namespace

namespace {

// Whether every character of the text shapes to its nominal glyph alone.
bool all_plain(const Face& f, QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [&f](QChar c) { return c.unicode() <= 0xFF && f.plain_glyph[c.unicode()] != 0; });
}

// The plain table of a run of the script in the direction, -1 for none.
int script_table(hb_script_t script, bool rtl) {
    if (rtl) return script == HB_SCRIPT_HEBREW ? fontdetail::kPlainHebrewRtl : -1;
    switch (script) {
    case HB_SCRIPT_GREEK: return fontdetail::kPlainGreek;
    case HB_SCRIPT_CYRILLIC: return fontdetail::kPlainCyrillic;
    case HB_SCRIPT_HEBREW: return fontdetail::kPlainHebrewLtr;
    case HB_SCRIPT_ARABIC: return fontdetail::kPlainArabicLtr;
    default: return -1;
    }
}

// The index of a character in a script's plain table; -1 outside it.
int script_index(const ScriptBlock& block, char16_t c) {
    if (c < 0x100) return c;
    return block.first && c >= block.first && c <= block.last ? 0x100 + int(c - block.first) : -1;
}

// Whether every character of a run of the script shapes to its nominal
// glyph alone under the plan of the script and the run's direction.
bool all_script_plain(Face& f, int table, QStringView text) {
    if (table < 0) return false;
    if (!f.script_plain_ready[size_t(table)]) prepare_script_plain(&f, table);
    const ScriptBlock block = script_block(table);
    return std::all_of(text.begin(), text.end(), [&](QChar c) {
        const int k = script_index(block, c.unicode());
        return k >= 0 && f.script_plain_glyph[size_t(table)][size_t(k)] != 0;
    });
}

// A script that a character of none of its own (a space, a digit,
// punctuation, a mark) has: it takes that of the text it stands in.
bool neutral_script(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

char32_t code_point_at(QStringView s, qsizetype i, qsizetype* length) {
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

// A character of a right-to-left class, an Arabic number (which orders
// the neutral characters beside it as a right-to-left one does), or a
// directional control.
bool turns_direction(char32_t c) {
    switch (u_charDirection(UChar32(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE: return true;
    default: return false;
    }
}

// Whether the line needs the bidirectional layout and runs of one script:
// it holds a right-to-left character (or a directional control), or
// letters of more than one script. Any other line is shaped whole, with
// the script and direction of its first letters.
bool needs_runs(QStringView s) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t seen = HB_SCRIPT_INVALID;
    for (qsizetype i = 0, length = 1; i < s.size(); i += length) {
        const char32_t c = code_point_at(s, i, &length);
        hb_script_t script = HB_SCRIPT_COMMON;
        if (c < 0x80) {
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') script = HB_SCRIPT_LATIN;
        } else {
            if (turns_direction(c)) return true;
            script = hb_unicode_script(unicode, c);
        }
        if (neutral_script(script)) continue;
        if (seen != HB_SCRIPT_INVALID && script != seen) return true;
        seen = script;
    }
    return false;
}

// Whether the line holds a character that turns the direction (a
// right-to-left letter, an Arabic number, a directional control): only
// such a line needs the bidirectional algorithm.
bool turns_any(QStringView s) {
    for (qsizetype i = 0, length = 1; i < s.size(); i += length) {
        const QChar c = s[i];
        // Below U+0590 only the controls of U+0080 to U+009F could; none is
        // a direction's.
        if (c.unicode() < 0x590 || (c.unicode() >= 0xE000 && c.unicode() < 0xF900)) {  // and private use
            length = 1;
            continue;
        }
        if (turns_direction(code_point_at(s, i, &length))) return true;
    }
    return false;
}

// Shapes s[from, to) as one run, with the given script and direction (null:
// those HarfBuzz guesses from the text), the text around it as its
// context, and appends its glyphs in drawing order to out. Each cluster's
// text runs to the start of the next in the text, the last to `to`.
void shape_item(Face& f, const QString& s, qsizetype from, qsizetype to, const hb_segment_properties_t* props,
                ShapedText& out) {
    hb_buffer_t* buf = f.buffer;
    hb_buffer_clear_contents(buf);
    unsigned flags = HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE | HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES;
    if (from == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (to == s.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buf, hb_buffer_flags_t(flags));
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(s.utf16()), int(s.size()), unsigned(from),
                        int(to - from));
    if (props) hb_buffer_set_segment_properties(buf, props);
    else hb_buffer_guess_segment_properties(buf);
    hb_shape(f.hb_font, buf, kShapeFeatures, 4);

    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);

    // Cluster starts in text order: each cluster's text runs to the next start.
    std::vector<uint32_t> starts(n);
    for (unsigned i = 0; i < n; ++i) starts[i] = info[i].cluster;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<bool> given(starts.size(), false);

    const size_t first = out.glyphs.size();
    out.glyphs.resize(first + n);
    double total = 0;
    for (unsigned i = 0; i < n; ++i) {
        ShapedGlyph& g = out.glyphs[first + i];
        g.gid = info[i].codepoint;
        g.cid = f.cid(g.gid);
        g.advance = to_milli_em(pos[i].x_advance, f.upem);
        g.width = f.glyph_width(g.gid);
        g.x_offset = to_milli_em(pos[i].x_offset, f.upem);
        g.y_offset = to_milli_em(pos[i].y_offset, f.upem);
        const size_t k = size_t(std::lower_bound(starts.begin(), starts.end(), info[i].cluster) - starts.begin());
        if (!given[k]) {
            given[k] = true;
            const uint32_t end = k + 1 < starts.size() ? starts[k + 1] : uint32_t(to);
            g.cluster = starts[k];
            g.cluster_size = end - starts[k];
        }
        total += g.advance;
    }
    out.advance += total;
}

// The characters around a run as shaping looks at them: their joining
// types (a letter of a script that joins takes the form its neighbours
// leave it; nothing else of the text around a run changes its glyphs).
void add_context(QString& key, QStringView context) {
    for (qsizetype i = 0, length = 1; i < context.size(); i += length) {
        const char32_t c = code_point_at(context, i, &length);
        key += QChar(char16_t(0x20 + u_getIntPropertyValue(UChar32(c), UCHAR_JOINING_TYPE)));
    }
}

// shape_item() for a run of a line, kept: the same run in the same context
// comes out of the face's cache of runs.
void shape_run(Face& f, const QString& s, qsizetype from, qsizetype to, const hb_segment_properties_t& props,
               ShapedText& out) {
    constexpr qsizetype kContext = 5;  // the characters HarfBuzz looks at on either side
    constexpr qsizetype kLongest = 64;
    constexpr qsizetype kGeneration = 2048;
    if (to - from > kLongest) {
        shape_item(f, s, from, to, &props, out);
        return;
    }
    const qsizetype before = std::max<qsizetype>(0, from - kContext), after = std::min(s.size(), to + kContext);
    QString key;
    key.reserve(after - before + 6);
    key += QChar(char16_t(props.direction));
    key += QChar(char16_t(uint32_t(props.script) >> 16));
    key += QChar(char16_t(uint32_t(props.script) & 0xFFFF));
    key += QChar(char16_t((from == 0 ? 1 : 0) | (to == s.size() ? 2 : 0)));
    add_context(key, QStringView(s).mid(before, from - before));
    key += QChar(0xFFFF);
    key += QStringView(s).mid(from, to - from);
    key += QChar(0xFFFF);
    add_context(key, QStringView(s).mid(to, after - to));
    std::shared_ptr<const ShapedText> kept;
    if (auto it = f.run_cache.constFind(key); it != f.run_cache.constEnd()) {
        kept = *it;
    } else if (auto old = f.run_cache_old.constFind(key); old != f.run_cache_old.constEnd()) {
        kept = *old;
        if (f.run_cache.size() >= kGeneration) f.run_cache_old = std::exchange(f.run_cache, {});
        f.run_cache.insert(key, kept);
    } else {
        auto shaped = std::make_shared<ShapedText>();
        shape_item(f, s, from, to, &props, *shaped);
        for (ShapedGlyph& g : shaped->glyphs)
            if (g.cluster_size != 0) g.cluster -= uint32_t(from);
        if (f.run_cache.size() >= kGeneration) f.run_cache_old = std::exchange(f.run_cache, {});
        f.run_cache.insert(key, shaped);
        kept = std::move(shaped);
    }
    const size_t first = out.glyphs.size();
    out.glyphs.insert(out.glyphs.end(), kept->glyphs.begin(), kept->glyphs.end());
    for (size_t i = first; i < out.glyphs.size(); ++i)
        if (out.glyphs[i].cluster_size != 0) out.glyphs[i].cluster += uint32_t(from);
    out.advance += kept->advance;
}

// The bidirectional layout of a text as one paragraph of the given level
// (UBIDI_DEFAULT_LTR: that of its first strong character); null when it
// cannot be had. The layout is the thread's own, valid until its next use.
UBiDi* bidi_layout(QStringView s, UBiDiLevel level) {
    struct BidiClose {
        void operator()(UBiDi* b) const { ubidi_close(b); }
    };
    thread_local std::unique_ptr<UBiDi, BidiClose> bidi{ubidi_open()};
    if (!bidi || s.size() > std::numeric_limits<int32_t>::max()) return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()), level, nullptr, &error);
    return U_SUCCESS(error) ? bidi.get() : nullptr;
}

// A piece of a line as the layout takes it: its face and where it ends.
struct PieceFace {
    Face* face = nullptr;
    int64_t id = -1;
    double size = 0;
    qsizetype end = 0;
};

// Lays out the line s, whose bidirectional layout `bidi` holds (a paragraph
// of its own, or one of a paragraph's lines), in runs of one level, one
// script and one piece, shaped each with the whole line as its context, the
// runs in visual order. A character of no script of its own takes that of
// the text before it, or at the start, of the first letters after it. A
// left-to-right run of Latin or common characters that all shape plainly is
// taken from `plain` (such a run shaped alone, as HarfBuzz shapes it).
// False when the layout cannot be had.
bool lay_out_runs(UBiDi* bidi, const QString& s, const std::vector<PieceFace>& pieces, std::vector<LaidRun>& out) {
    UErrorCode error = U_ZERO_ERROR;
    const int32_t runs = bidi ? ubidi_countRuns(bidi, &error) : 1;
    if (U_FAILURE(error)) return false;

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    thread_local std::vector<hb_script_t> scripts;
    scripts.assign(size_t(s.size()), HB_SCRIPT_INVALID);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (qsizetype i = 0, length = 1; i < s.size(); i += length) {
        const char16_t u = s.at(i).unicode();
        hb_script_t script = HB_SCRIPT_COMMON;
        if (u < 0x80) {
            length = 1;
            if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') script = HB_SCRIPT_LATIN;
        } else {
            script = hb_unicode_script(unicode, code_point_at(s, i, &length));
        }
        if (!neutral_script(script)) last = script;
        std::fill_n(scripts.begin() + i, length, last);
    }
    const auto first_known = std::find_if(scripts.begin(), scripts.end(),
                                          [](hb_script_t script) { return script != HB_SCRIPT_INVALID; });
    std::fill(scripts.begin(), first_known, first_known != scripts.end() ? *first_known : HB_SCRIPT_COMMON);
    // The piece of each character.
    thread_local std::vector<uint32_t> piece_of;
    piece_of.assign(size_t(s.size()), 0);
    for (size_t p = 0, i = 0; i < piece_of.size(); ++i) {
        while (p + 1 < pieces.size() && qsizetype(i) >= pieces[p].end) ++p;
        piece_of[i] = uint32_t(p);
    }

    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.language = hb_language_get_default();
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (int32_t r = 0; r < runs; ++r) {
        // Without a layout, the line is one run from left to right.
        int32_t start = 0, length = int32_t(s.size());
        const UBiDiDirection direction = bidi ? ubidi_getVisualRun(bidi, r, &start, &length) : UBIDI_LTR;
        parts.clear();
        for (qsizetype i = start, end = qsizetype(start) + length; i < end;) {
            qsizetype j = i + 1;
            while (j < end && scripts[size_t(j)] == scripts[size_t(i)] && piece_of[size_t(j)] == piece_of[size_t(i)]) ++j;
            parts.emplace_back(i, j);
            i = j;
        }
        const bool rtl = direction == UBIDI_RTL;
        if (rtl) std::reverse(parts.begin(), parts.end());
        props.direction = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        for (const auto& [from, to] : parts) {
            const PieceFace& piece = pieces[piece_of[size_t(from)]];
            if (!piece.face) continue;
            LaidRun run;
            run.piece = piece_of[size_t(from)];
            run.face = piece.id;
            run.size = piece.size;
            run.rtl = rtl;
            props.script = scripts[size_t(from)];
            const QStringView text = QStringView(s).mid(from, to - from);
            if (!rtl && (props.script == HB_SCRIPT_LATIN || props.script == HB_SCRIPT_COMMON) &&
                all_plain(*piece.face, text)) {
                // What HarfBuzz gives for these characters shaped alone, as
                // shape() makes it without running it.
                Face& f = *piece.face;
                run.glyphs.glyphs.resize(size_t(text.size()));
                for (qsizetype i = 0; i < text.size(); ++i) {
                    const char16_t c = text[i].unicode();
                    ShapedGlyph& g = run.glyphs.glyphs[size_t(i)];
                    g.gid = f.plain_glyph[c];
                    g.cid = f.cid(g.gid);
                    g.advance = to_milli_em(f.plain_advance[c], f.upem);
                    g.width = f.glyph_width(g.gid);
                    g.cluster = uint32_t(from + i);
                    g.cluster_size = 1;
                    run.glyphs.advance += g.advance;
                }
            } else if (const int table = script_table(props.script, rtl); all_script_plain(*piece.face, table, text)) {
                // What HarfBuzz gives for these characters, without running
                // it: from right to left the last character first.
                Face& f = *piece.face;
                const ScriptBlock block = script_block(table);
                const qsizetype n = text.size();
                run.glyphs.glyphs.resize(size_t(n));
                for (qsizetype i = 0; i < n; ++i) {
                    const qsizetype at = rtl ? n - 1 - i : i;
                    const size_t k = size_t(script_index(block, text[at].unicode()));
                    ShapedGlyph& g = run.glyphs.glyphs[size_t(i)];
                    g.gid = f.script_plain_glyph[size_t(table)][k];
                    g.cid = f.cid(g.gid);
                    g.advance = to_milli_em(f.script_plain_advance[size_t(table)][k], f.upem);
                    g.width = f.glyph_width(g.gid);
                    g.cluster = uint32_t(from + at);
                    g.cluster_size = 1;
                    run.glyphs.advance += g.advance;
                }
            } else if (!rtl &&
                       (props.script == HB_SCRIPT_LATIN || props.script == HB_SCRIPT_COMMON ||
                        props.script == HB_SCRIPT_UNKNOWN) &&
                       shape_private(*piece.face, props.script, s, from, to, run.glyphs)) {
                // Private-use characters laid out as HarfBuzz lays them out.
            } else {
                shape_run(*piece.face, s, from, to, props, run.glyphs);
            }
            if (!run.glyphs.glyphs.empty()) out.push_back(std::move(run));
        }
    }
    // The text of a run that draws nothing (a directional control of its
    // own) joins the cluster before it in the text, else the one after it.
    thread_local std::vector<std::pair<int32_t, int32_t>> owner;
    owner.assign(size_t(s.size()), {-1, -1});
    for (size_t r = 0; r < out.size(); ++r)
        for (size_t i = 0; i < out[r].glyphs.glyphs.size(); ++i) {
            const ShapedGlyph& g = out[r].glyphs.glyphs[i];
            for (uint32_t k = g.cluster; k < g.cluster + g.cluster_size; ++k) owner[k] = {int32_t(r), int32_t(i)};
        }
    for (size_t k = 0; k < owner.size();) {
        if (owner[k].first >= 0) {
            ++k;
            continue;
        }
        size_t end = k + 1;
        while (end < owner.size() && owner[end].first < 0) ++end;
        if (k > 0) {
            out[size_t(owner[k - 1].first)].glyphs.glyphs[size_t(owner[k - 1].second)].cluster_size += uint32_t(end - k);
        } else if (end < owner.size()) {
            ShapedGlyph& g = out[size_t(owner[end].first)].glyphs.glyphs[size_t(owner[end].second)];
            g.cluster_size += uint32_t(end - k);
            g.cluster = uint32_t(k);
        }
        k = end;
    }
    return true;
}

// A glyph that alone makes its cluster of one character, the character the
// face maps to it, extracts through ToUnicode.
void find_own_text(Face& f, ShapedText& out) {
    const size_t n = out.glyphs.size();
    for (size_t i = 0; i < n; ++i) {
        ShapedGlyph& g = out.glyphs[i];
        const bool alone = g.cluster_size != 0 && (i + 1 == n || out.glyphs[i + 1].cluster_size != 0);
        if (alone && g.gid != 0) {
            const QStringView text = QStringView(out.source).mid(qsizetype(g.cluster), qsizetype(g.cluster_size));
            char32_t c = 0;
            if (text.size() == 1 && !text[0].isSurrogate()) c = text[0].unicode();
            else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
                c = QChar::surrogateToUcs4(text[0], text[1]);
            g.own_text = c != 0 && f.own_char(g.gid) == c;
        }
        out.all_own = out.all_own && g.own_text;
    }
}

}  // namespace

bool right_to_left(QStringView paragraph) {
    if (!turns_any(paragraph)) return false;
    // The first strong character outside isolates, as the layout finds it.
    UBiDi* bidi = bidi_layout(paragraph, UBIDI_DEFAULT_LTR);
    return bidi && (ubidi_getParaLevel(bidi) & 1);
}

namespace {

UBiDiLevel level_of(Direction direction) {
    switch (direction) {
    case Direction::LeftToRight: return 0;
    case Direction::RightToLeft: return 1;
    default: return UBIDI_DEFAULT_LTR;
    }
}

// A script whose words are written without spaces between them: its lines
// break where the Unicode line breaking rules allow.
bool unspaced_script(UScriptCode script) {
    switch (script) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_KATAKANA_OR_HIRAGANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_YI:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
    case USCRIPT_LANNA:
    case USCRIPT_TAI_VIET:
    case USCRIPT_NEW_TAI_LUE: return true;
    default: return false;
    }
}

// A break iterator of the thread, on a text until its next use.
UBreakIterator* breaker(UBreakIteratorType type, QStringView text) {
    struct Close {
        void operator()(UBreakIterator* b) const { ubrk_close(b); }
    };
    thread_local std::unique_ptr<UBreakIterator, Close> line, character;
    std::unique_ptr<UBreakIterator, Close>& it = type == UBRK_LINE ? line : character;
    UErrorCode error = U_ZERO_ERROR;
    if (!it) it.reset(ubrk_open(type, "", nullptr, 0, &error));
    if (!it || U_FAILURE(error)) return nullptr;
    ubrk_setText(it.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &error);
    return U_SUCCESS(error) ? it.get() : nullptr;
}

}  // namespace

bool unspaced_character(char32_t c) {
    if (c < 0xE00 || (c >= 0xF00 && c < 0x1000) || (c >= 0xE000 && c < 0xF900)) return false;  // private use: none
    UErrorCode e = U_ZERO_ERROR;
    return unspaced_script(uscript_getScript(UChar32(c), &e));
}

bool alone_in_cluster(char32_t c) {
    return c < 0x300 || (c >= 0xE000 && c < 0xF900) || u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
}

Paragraph::Paragraph(QString text, Direction direction) : text_(std::move(text)) {
    const qsizetype n = text_.size();
    breaks_.assign(size_t(n) + 1, 0);
    if (n > std::numeric_limits<int32_t>::max() / 2) return;
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(n), 0, &error);
    if (bidi && U_SUCCESS(error)) {
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text_.utf16()), int32_t(n), level_of(direction), nullptr,
                      &error);
        if (U_SUCCESS(error)) {
            bidi_ = bidi;
            rtl_ = ubidi_getParaLevel(bidi) & 1;
        } else {
            ubidi_close(bidi);
        }
    }
    breaks_ = break_flags(text_);
}

std::vector<unsigned char> break_flags(const QString& text) {
    const qsizetype n = text.size();
    std::vector<unsigned char> out(size_t(n) + 1, 0);
    if (n > std::numeric_limits<int32_t>::max() / 2) return out;
    // Clusters: every character of plain text begins one.
    bool plain = true, unspaced = false;
    for (qsizetype i = 0, length = 1; i < n; i += length) {
        const char32_t c = code_point_at(text, i, &length);
        if (!alone_in_cluster(c)) plain = false;
        if (unspaced_character(c)) unspaced = true;
    }
    if (plain) {
        for (qsizetype i = 0; i <= n; ++i)
            if (i == 0 || i == n || !text.at(i).isLowSurrogate() || !text.at(i - 1).isHighSurrogate())
                out[size_t(i)] |= 2;
    } else if (UBreakIterator* it = breaker(UBRK_CHARACTER, text)) {
        for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it)) out[size_t(b)] |= 2;
    }
    for (qsizetype i = 1; i < n; ++i)
        if (text.at(i - 1) == u' ' && (out[size_t(i)] & 2)) out[size_t(i)] |= 1;
    if (!unspaced) return out;
    // Inside text of a script written without spaces: where the rules allow.
    UBreakIterator* it = breaker(UBRK_LINE, text);
    if (!it) return out;
    const auto unspaced_at = [&](qsizetype i) {
        if (i < 0 || i >= n) return false;
        qsizetype length = 1;
        UErrorCode e = U_ZERO_ERROR;
        return unspaced_script(uscript_getScript(UChar32(code_point_at(text, i, &length)), &e));
    };
    for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it)) {
        if (b <= 0 || b >= n || !(out[size_t(b)] & 2)) continue;
        qsizetype before = b - 1;
        if (before > 0 && text.at(before).isLowSurrogate()) --before;
        if (unspaced_at(b) || unspaced_at(before)) out[size_t(b)] |= 1;
    }
    return out;
}

std::vector<VisualCluster> visual_clusters(const QString& line, Direction direction) {
    std::vector<VisualCluster> out;
    const qsizetype n = line.size();
    if (n == 0) return out;
    // Where clusters begin: every character of plain text begins one.
    thread_local std::vector<unsigned char> starts;
    starts.assign(size_t(n) + 1, 0);
    const bool plain = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x300; });
    UBreakIterator* it = plain ? nullptr : breaker(UBRK_CHARACTER, line);
    if (it) {
        for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it)) starts[size_t(b)] = 1;
    } else {
        for (qsizetype i = 0; i <= n; ++i) starts[size_t(i)] = i == n || !line.at(i).isLowSurrogate();
    }
    // The clusters that begin in [from, to), from left to right: a cluster
    // whose characters the algorithm puts in two runs (a letter and the
    // joiner after it) stands whole in the run of its first.
    const auto add = [&](qsizetype from, qsizetype to, bool rtl) {
        const size_t first = out.size();
        for (qsizetype i = from; i < to; ++i) {
            if (!starts[size_t(i)]) continue;
            qsizetype e = i + 1;
            while (e < n && !starts[size_t(e)]) ++e;
            out.push_back({i, e - i, rtl});
        }
        if (rtl) std::reverse(out.begin() + std::ptrdiff_t(first), out.end());
    };
    UBiDi* bidi = direction == Direction::RightToLeft || turns_any(line) ? bidi_layout(line, level_of(direction)) : nullptr;
    UErrorCode error = U_ZERO_ERROR;
    const int32_t runs = bidi ? ubidi_countRuns(bidi, &error) : 0;
    if (!bidi || U_FAILURE(error)) {
        add(0, n, false);
        return out;
    }
    for (int32_t r = 0; r < runs; ++r) {
        int32_t start = 0, length = 0;
        const bool rtl = ubidi_getVisualRun(bidi, r, &start, &length) == UBIDI_RTL;
        add(start, start + length, rtl);
    }
    return out;
}

Paragraph::~Paragraph() {
    if (bidi_) ubidi_close(static_cast<UBiDi*>(bidi_));
}

bool Paragraph::may_break(qsizetype i) const { return i > 0 && i < text_.size() && (breaks_[size_t(i)] & 1); }

bool Paragraph::cluster_start(qsizetype i) const { return i >= 0 && i <= text_.size() && (breaks_[size_t(i)] & 2); }

std::vector<LaidCluster> LaidLine::clusters() const {
    std::vector<LaidCluster> out;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::vector<ShapedGlyph>& glyphs = runs[r].glyphs.glyphs;
        for (size_t i = 0; i < glyphs.size();) {
            size_t e = i + 1;
            while (e < glyphs.size() && glyphs[e].cluster_size == 0) ++e;
            LaidCluster c{r, i, e, 0};
            for (size_t k = i; k < e; ++k) c.advance += glyphs[k].advance;
            out.push_back(c);
            i = e;
        }
    }
    return out;
}

ShapedText LaidLine::cluster_glyphs(const LaidCluster& c) const {
    ShapedText out;
    if (c.run >= runs.size()) return out;
    const ShapedText& run = runs[c.run].glyphs;
    out.source = run.source;
    out.glyphs.assign(run.glyphs.begin() + std::ptrdiff_t(c.first), run.glyphs.begin() + std::ptrdiff_t(c.end));
    for (const ShapedGlyph& g : out.glyphs) out.all_own = out.all_own && g.own_text;
    out.advance = c.advance;
    return out;
}

namespace {

// The text without its control characters, and the pieces' ends moved
// with it.
QString without_controls(const QString& text, std::vector<LinePiece>& pieces) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return is_control(c.unicode()); })) return text;
    QString out;
    out.reserve(text.size());
    size_t p = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        while (p < pieces.size() && pieces[p].end <= i) pieces[p++].end = out.size();
        if (!is_control(text.at(i).unicode())) out += text.at(i);
    }
    for (; p < pieces.size(); ++p) pieces[p].end = out.size();
    return out;
}

}  // namespace

namespace {
std::atomic<int64_t> g_laid_out{0};
}  // namespace

int64_t FontEngine::laid_out_characters() { return g_laid_out.load(); }

LaidLine FontEngine::lay_out(const QString& text, const std::vector<LinePiece>& given, Direction direction) {
    g_laid_out += text.size();
    LaidLine out;
    std::vector<LinePiece> pieces = given;
    const QString s = without_controls(text, pieces);
    if (s.isEmpty() || pieces.empty()) return out;
    out.text = s;
    // A line of one face in the direction of its first strong character is
    // the one shape() lays out (and keeps).
    if (pieces.size() == 1 && direction == Direction::FirstStrong) {
        LaidRun run;
        run.face = pieces[0].face;
        run.size = pieces[0].size;
        run.glyphs = *shape(run.face, s);
        run.width = run.glyphs.advance * run.size / 1000;
        out.rtl = needs_runs(s) && right_to_left(s);
        out.width = run.width;
        if (!run.glyphs.glyphs.empty()) out.runs.push_back(std::move(run));
        return out;
    }
    // A line that turns no direction in a paragraph that does not run right
    // to left is one run from left to right.
    const bool ordered = direction == Direction::RightToLeft || turns_any(s);
    UBiDi* bidi = ordered ? bidi_layout(s, level_of(direction)) : nullptr;
    if (bidi) out.rtl = ubidi_getParaLevel(bidi) & 1;
    else if (ordered) return out;
    lay_out_pieces(bidi, s, pieces, out);
    return out;
}

LaidLine FontEngine::lay_out(const Paragraph& paragraph, qsizetype from, qsizetype to,
                             const std::vector<LinePiece>& given) {
    g_laid_out += std::max<qsizetype>(0, std::min(to, paragraph.text().size()) - std::max<qsizetype>(from, 0));
    LaidLine out;
    out.rtl = paragraph.rtl();
    from = std::clamp<qsizetype>(from, 0, paragraph.text().size());
    to = std::clamp<qsizetype>(to, from, paragraph.text().size());
    if (from == to || !paragraph.bidi_) return out;
    struct Close {
        void operator()(UBiDi* b) const { ubidi_close(b); }
    };
    thread_local std::unique_ptr<UBiDi, Close> line{ubidi_open()};
    UErrorCode error = U_ZERO_ERROR;
    ubidi_setLine(static_cast<UBiDi*>(paragraph.bidi_), int32_t(from), int32_t(to), line.get(), &error);
    if (U_FAILURE(error)) return out;
    out.text = paragraph.text().mid(from, to - from);
    std::vector<LinePiece> pieces = given;
    for (LinePiece& p : pieces) p.end = std::clamp<qsizetype>(p.end - from, 0, to - from);
    lay_out_pieces(line.get(), out.text, pieces, out);
    return out;
}

void FontEngine::lay_out_pieces(void* bidi, const QString& s, const std::vector<LinePiece>& pieces, LaidLine& out) {
    std::vector<PieceFace> faces;
    faces.reserve(pieces.size());
    for (const LinePiece& p : pieces) {
        Face* f = d->face(p.face);
        if (f && !f->plain_ready) prepare_plain(f);
        faces.push_back({f, p.face, p.size, p.end});
    }
    if (!lay_out_runs(static_cast<UBiDi*>(bidi), s, faces, out.runs)) out.runs.clear();
    // Runs of one piece and one direction side by side are one run (a
    // piece of two scripts is written as one).
    size_t kept = 0;
    for (size_t r = 0; r < out.runs.size(); ++r) {
        if (kept > 0 && out.runs[kept - 1].piece == out.runs[r].piece && out.runs[kept - 1].rtl == out.runs[r].rtl) {
            std::vector<ShapedGlyph>& into = out.runs[kept - 1].glyphs.glyphs;
            const std::vector<ShapedGlyph>& from = out.runs[r].glyphs.glyphs;
            into.insert(into.end(), from.begin(), from.end());
            continue;
        }
        if (kept != r) out.runs[kept] = std::move(out.runs[r]);
        ++kept;
    }
    out.runs.resize(kept);
    double x = 0;
    for (LaidRun& run : out.runs) {
        run.glyphs.source = s;
        double advance = 0;
        for (const ShapedGlyph& g : run.glyphs.glyphs) advance += g.advance;
        run.glyphs.advance = advance;
        if (Face* f = d->face(run.face)) find_own_text(*f, run.glyphs);
        run.x = x;
        run.width = advance * run.size / 1000;
        x += run.width;
    }
    out.width = x;
}

std::shared_ptr<const ShapedText> FontEngine::shape(int64_t id, const QString& t) {
    static const std::shared_ptr<const ShapedText> kNothing = std::make_shared<const ShapedText>();
    Face* f = d->face(id);
    if (!f || t.isEmpty()) return kNothing;
    if (f->last_shape && t == f->last_text) return f->last_shape;

    constexpr qsizetype kCachedLength = 256;
    constexpr qsizetype kGeneration = 1024;  // entries of one generation: a long run stays flat
    if (!f->plain_ready) prepare_plain(f);
    // A text of plain characters alone is shaped below for about what looking
    // it up costs: such texts are not kept (the names and numbers of a long
    // run would fill the cache of every painter).
    const bool plain_text = all_plain(*f, t);  // no control characters either
    const bool cached = !plain_text && t.size() <= kCachedLength;
    if (cached) {
        auto it = f->shape_cache.constFind(t);
        if (it != f->shape_cache.constEnd()) {
            f->last_text = t;
            f->last_shape = *it;
            return *it;
        }
        auto old = f->shape_cache_old.constFind(t);
        if (old != f->shape_cache_old.constEnd()) {
            std::shared_ptr<const ShapedText> found = *old;
            if (f->shape_cache.size() >= kGeneration) f->shape_cache_old = std::exchange(f->shape_cache, {});
            f->shape_cache.insert(t, found);
            f->last_text = t;
            f->last_shape = found;
            return found;
        }
    }

    QString s = t;
    for (qsizetype i = 0; !plain_text && i < s.size();) {
        if (is_control(s.at(i).unicode())) s.remove(i, 1);
        else ++i;
    }
    auto out = std::make_shared<ShapedText>();
    const bool plain = plain_text || (!s.isEmpty() && all_plain(*f, s));
    if (plain) {
        // What HarfBuzz gives for these characters, without running it.
        out->glyphs.resize(size_t(s.size()));
        double total = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s.at(i).unicode();
            ShapedGlyph& g = out->glyphs[size_t(i)];
            g.gid = f->plain_glyph[c];
            g.cid = f->cid(g.gid);
            g.advance = to_milli_em(f->plain_advance[c], f->upem);
            g.width = f->glyph_width(g.gid);
            g.cluster = uint32_t(i);
            g.cluster_size = 1;
            g.own_text = f->own_char(g.gid) == c;
            out->all_own = out->all_own && g.own_text;
            total += g.advance;
        }
        out->advance = total;
        out->source = std::move(s);
    } else if (!s.isEmpty()) {
        out->source = std::move(s);
        const QString& line = out->source;
        std::vector<LaidRun> runs;
        // A line that turns no direction is one run from left to right,
        // cut at its scripts.
        const bool turns = turns_any(line);
        UBiDi* bidi = turns ? bidi_layout(line, UBIDI_DEFAULT_LTR) : nullptr;
        if ((turns ? bidi != nullptr : needs_runs(line)) &&
            lay_out_runs(bidi, line, {PieceFace{f, id, 0, line.size()}}, runs)) {
            for (const LaidRun& run : runs) {
                out->glyphs.insert(out->glyphs.end(), run.glyphs.glyphs.begin(), run.glyphs.glyphs.end());
                out->advance += run.glyphs.advance;
            }
        } else {
            // One script, no right-to-left character: left to right, as the
            // bidirectional algorithm lays out such a line (a number in
            // Arabic-Indic digits among them).
            hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
            hb_buffer_clear_contents(f->buffer);
            hb_buffer_add_utf16(f->buffer, reinterpret_cast<const uint16_t*>(line.utf16()), int(line.size()), 0,
                                int(line.size()));
            hb_buffer_guess_segment_properties(f->buffer);
            hb_buffer_get_segment_properties(f->buffer, &props);
            props.direction = HB_DIRECTION_LTR;
            shape_item(*f, line, 0, line.size(), &props, *out);
        }
        find_own_text(*f, *out);
    }
    std::shared_ptr<const ShapedText> result = std::move(out);
    if (cached) {
        constexpr size_t kSeenSlots = 4096;
        if (f->seen_once.empty()) f->seen_once.assign(kSeenSlots, 0);
        const uint32_t h = uint32_t(qHash(t)) | 1u;
        uint32_t& slot = f->seen_once[h & (kSeenSlots - 1)];
        if (slot == h) {
            if (f->shape_cache.size() >= kGeneration) f->shape_cache_old = std::exchange(f->shape_cache, {});
            f->shape_cache.insert(t, result);
        } else {
            slot = h;
        }
    }
    f->last_text = t;
    f->last_shape = result;
    return result;
}

void actual_text_spans(const ShapedText& run, std::vector<ActualTextSpan>& out) {
    if (run.all_own) return;
    const std::vector<ShapedGlyph>& glyphs = run.glyphs;
    const size_t n = glyphs.size();
    // The glyphs of the cluster that glyph i begins: it and the glyphs after
    // it without a cluster start.
    auto cluster_end = [&](size_t i) {
        size_t e = i + 1;
        while (e < n && glyphs[e].cluster_size == 0) ++e;
        return e;
    };
    // A cluster drawn with .notdef shows nothing of its text: none is given.
    auto blank = [&](size_t i, size_t e) {
        for (; i < e; ++i)
            if (glyphs[i].gid == 0) return true;
        return false;
    };
    // Readers place a span's text between the start of its first glyph and
    // the end (position plus /W width) of its last, and break the word
    // where that end and the next glyph's start differ. A span that ends on
    // a mark drawn away from the pen takes in the clusters after it until it
    // ends at the pen (a space ends the word anyway).
    constexpr double kAtThePen = 0.5;  // 1/1000 em, far below a word break
    double pen = 0, end_of_last = 0;
    size_t i = 0;
    auto take = [&](size_t e) {
        for (; i < e; ++i) {
            const ShapedGlyph& g = glyphs[i];
            end_of_last = pen + g.x_offset + g.width;
            pen += g.advance;
        }
    };
    while (i < n) {
        const ShapedGlyph& g = glyphs[i];
        size_t e = cluster_end(i);
        // A glyph without a cluster start belongs to the cluster before it.
        if (g.own_text || g.cluster_size == 0 || blank(i, e)) {
            take(e);
            continue;
        }
        const size_t first = i;
        const uint32_t from = g.cluster;
        uint32_t to = g.cluster + g.cluster_size;
        take(e);
        // Clusters that follow one another in the text share the span.
        while (i < n) {
            const ShapedGlyph& h = glyphs[i];
            if (h.cluster != to) break;
            if (h.own_text && (std::fabs(end_of_last - pen) <= kAtThePen ||
                               run.text_of(h).front().isSpace()))
                break;
            e = cluster_end(i);
            if (blank(i, e)) break;
            to += h.cluster_size;
            take(e);
        }
        out.push_back({first, i, QStringView(run.source).mid(qsizetype(from), qsizetype(to - from))});
    }
}

void append_span_begin(std::string& out, QStringView text) {
    static const char* const hex = "0123456789ABCDEF";
    out += "/Span<</ActualText<FEFF";
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char code[4] = {hex[(u >> 12) & 15], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
        out.append(code, 4);
    }
    out += ">>>BDC\n";
}

namespace {

// A character that draws nothing of its own where no font shows it (a
// joiner, a directional control, a variation selector).
bool draws_nothing(char32_t c) {
    return is_control(c) || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Calls each(from, size) for every cluster of a run that draws .notdef, by
// where its text starts in the run's source.
template <class Each>
void notdef_clusters(const ShapedText& run, Each&& each) {
    const std::vector<ShapedGlyph>& glyphs = run.glyphs;
    std::vector<std::pair<uint32_t, uint32_t>> clusters;
    for (size_t i = 0; i < glyphs.size();) {
        size_t e = i + 1;
        while (e < glyphs.size() && glyphs[e].cluster_size == 0) ++e;
        const bool blank = std::any_of(glyphs.begin() + std::ptrdiff_t(i), glyphs.begin() + std::ptrdiff_t(e),
                                       [](const ShapedGlyph& g) { return g.gid == 0; });
        if (blank && glyphs[i].cluster_size != 0) clusters.emplace_back(glyphs[i].cluster, glyphs[i].cluster_size);
        i = e;
    }
    std::sort(clusters.begin(), clusters.end());
    for (const auto& [from, size] : clusters) each(from, size);
}

}  // namespace

void FontEngine::missing_characters(int64_t face, const ShapedText& run, std::vector<char32_t>& out) {
    // A .notdef glyph never has its own text.
    if (run.all_own) return;
    // Of each cluster drawn with .notdef, the characters the face lacks
    // (those that draw nothing of their own left out), else its first.
    notdef_clusters(run, [&](uint32_t from, uint32_t size) {
        const QList<uint> codes = QStringView(run.source).mid(qsizetype(from), qsizetype(size)).toUcs4();
        const size_t before = out.size();
        for (uint c : codes)
            if (!draws_nothing(char32_t(c)) && !has_character(face, char32_t(c))) out.push_back(char32_t(c));
        if (out.size() == before)
            for (uint c : codes)
                if (!draws_nothing(char32_t(c))) {
                    out.push_back(char32_t(c));
                    break;
                }
    });
}

int64_t FontEngine::test_glyphs(int64_t face, const QString& t) {
    Face* f = d->face(face);
    if (!f) return -2;
    // Every character has a glyph of its own: nothing is missing.
    bool all_there = true;
    for (qsizetype i = 0, length = 1; i < t.size() && all_there; i += length) {
        const char32_t c = code_point_at(t, i, &length);
        hb_codepoint_t g = 0;
        if (!is_control(c) && (!hb_font_get_nominal_glyph(f->hb_font, c, &g) || g == 0)) all_there = false;
    }
    if (all_there) return -1;
    // Else the text as it is drawn, line by line: the first character of a
    // cluster drawn with .notdef that the face lacks (its first, when the
    // face has each of them). A letter and its marks the face composes, and
    // characters that draw nothing, are not missing.
    int64_t first = -1;
    int64_t index = 0;
    for (qsizetype start = 0; start < t.size();) {
        qsizetype end = start;
        while (end < t.size() && t.at(end) != u'\r' && t.at(end) != u'\n') ++end;
        QString line;
        std::vector<int64_t> point_of;  // the code point index in t of each unit of line
        for (qsizetype i = start, length = 1; i < end; i += length) {
            const char32_t c = code_point_at(t, i, &length);
            if (!is_control(c)) {
                line += t.mid(i, length);
                point_of.insert(point_of.end(), size_t(length), index);
            }
            ++index;
        }
        const std::shared_ptr<const ShapedText> run = shape(face, line);
        notdef_clusters(*run, [&](uint32_t from, uint32_t size) {
            int64_t found = -1, any = -1;
            for (qsizetype i = qsizetype(from), length = 1; i < qsizetype(from + size); i += length) {
                const char32_t c = code_point_at(run->source, i, &length);
                if (draws_nothing(c)) continue;
                if (any < 0) any = point_of[size_t(i)];
                if (!has_character(face, c)) {
                    found = point_of[size_t(i)];
                    break;
                }
            }
            if (found < 0) found = any;
            if (found >= 0 && (first < 0 || found < first)) first = found;
        });
        if (first >= 0) return first;
        if (end >= t.size()) break;
        ++index;  // the line break
        start = end + 1;
    }
    return first;
}

}  // namespace pdf
