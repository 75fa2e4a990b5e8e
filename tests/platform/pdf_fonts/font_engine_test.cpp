// The font list, matching, metrics, shaping and glyph tests.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <QRegularExpression>
#include <QSet>

#include "platform/pdf/font_engine.h"
#include "sfnt_fixture.h"
#include "support/reference_shaper.h"
#include "support/test_support.h"

using pdf::FontEngine;

namespace {

const QString kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const QString kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int weight_of(int64_t style) { return int((style >> 20) & 0x3FF); }
int width_of(int64_t style) { return int((style >> 8) & 0xF); }

QString text_of(const pdf::ShapedText& s) {
    QString t;
    for (const auto& g : s.glyphs) t += s.text_of(g).toString();
    return t;
}

// Shapes with HarfBuzz's defaults (kerning and ligatures on), to show that
// the font really kerns or ligates what the engine must not.
std::vector<hb_glyph_position_t> default_shaping(const QString& file, const QString& text, unsigned* glyphs) {
    hb_blob_t* blob = hb_blob_create_from_file(file.toLocal8Bit().constData());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    std::vector<hb_glyph_position_t> out(pos, pos + n);
    *glyphs = n;
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

}  // namespace

TEST(FontList, FindsDejaVuSortedAndEmbeddableOnly) {
    FontEngine fonts;
    const QList<pdf::PdfSysFont> list = fonts.system_fonts();
    ASSERT_FALSE(list.isEmpty());

    bool dejavu = false;
    for (const auto& f : list) {
        if (f.FilePath == kDejaVu) {
            dejavu = true;
            EXPECT_EQ(f.FamilyName, "DejaVu Sans");
            EXPECT_EQ(f.FaceIndex, 0);
            EXPECT_EQ(weight_of(f.Style), 400);
            EXPECT_EQ(width_of(f.Style), 5);
            EXPECT_EQ(f.Style & 1, 0);
            EXPECT_FALSE(f.PostScriptName.isEmpty());
        }
        if (f.FilePath == kDejaVuBold) EXPECT_EQ(weight_of(f.Style), 700);
        // Type 1 and bitmap formats cannot be embedded as TrueType or CFF.
        const QString suffix = QFileInfo(f.FilePath).suffix().toLower();
        EXPECT_TRUE(suffix == "ttf" || suffix == "otf" || suffix == "ttc" || suffix == "otc") << f.FilePath.toStdString();
    }
    EXPECT_TRUE(dejavu);

    for (qsizetype i = 1; i < list.size(); ++i) {
        const auto& a = list[i - 1];
        const auto& b = list[i];
        const int c = QString::compare(a.FamilyName, b.FamilyName, Qt::CaseInsensitive);
        ASSERT_LE(c, 0) << a.FamilyName.toStdString() << " / " << b.FamilyName.toStdString();
        if (c == 0) {
            const auto key = [](int64_t s) { return std::make_tuple(weight_of(s), width_of(s), s & 1); };
            EXPECT_LE(key(a.Style), key(b.Style)) << a.FullName.toStdString() << " / " << b.FullName.toStdString();
        }
    }
    // The list is computed once.
    EXPECT_EQ(fonts.system_fonts().size(), list.size());
}

TEST(FontList, TypeOneFacesOfAListedFamilyStayOut) {
    // fontconfig knows Type 1 faces (the URW fonts when installed); none may be listed.
    QProcess fc;
    fc.start("fc-list", {":fontformat=Type 1", "file"});
    fc.waitForFinished(30000);
    const QStringList type1 = QString::fromUtf8(fc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (type1.isEmpty()) GTEST_SKIP() << "no Type 1 font installed";
    FontEngine fonts;
    for (const auto& f : fonts.system_fonts())
        for (const QString& line : type1) EXPECT_FALSE(line.startsWith(f.FilePath + ":")) << f.FilePath.toStdString();
}

TEST(FontList, CollectionsVariableFontsAndLicences) {
    QTemporaryDir dir;
    const QByteArray regular = testsupport::read_file(kDejaVu);
    const QByteArray bold = testsupport::read_file(kDejaVuBold);
    ASSERT_FALSE(regular.isEmpty());
    const QString ttc = dir.filePath("pair.ttc");
    const QString var = dir.filePath("variable.ttf");
    const QString locked = dir.filePath("locked.ttf");
    const QString printable = dir.filePath("printable.ttf");
    ASSERT_TRUE(testsupport::write_file(ttc, fixture::write_collection({regular, bold})));

    ASSERT_TRUE(testsupport::write_file(var, fixture::make_variable(regular)));
    ASSERT_TRUE(testsupport::write_file(locked, fixture::with_fstype(regular, 0x0002)));
    ASSERT_TRUE(testsupport::write_file(printable, fixture::with_fstype(regular, 0x0004)));

    // The fixture must really be variable with a named instance, or the case proves nothing.
    QProcess q;
    q.start("fc-query", {"--format=%{index} %{variable}\n", var});
    q.waitForFinished(30000);
    const QString query = QString::fromUtf8(q.readAllStandardOutput());
    ASSERT_TRUE(query.contains("65536")) << query.toStdString();

    FontEngine fonts({dir.path()});
    std::map<QString, std::vector<pdf::PdfSysFont>> by_file;
    for (const auto& f : fonts.system_fonts()) by_file[f.FilePath].push_back(f);

    ASSERT_EQ(by_file[ttc].size(), 2u);
    EXPECT_EQ(by_file[ttc][0].FaceIndex, 0);
    EXPECT_EQ(by_file[ttc][1].FaceIndex, 1);
    EXPECT_EQ(weight_of(by_file[ttc][1].Style), 700);

    ASSERT_EQ(by_file[var].size(), 1u) << "a variable font is listed once, by its default instance";
    EXPECT_EQ(by_file[var][0].FaceIndex, 0);
    EXPECT_EQ(weight_of(by_file[var][0].Style), 400);
    EXPECT_EQ(width_of(by_file[var][0].Style), 5);
    EXPECT_EQ(by_file[var][0].FamilyName, "DejaVu Sans");

    EXPECT_TRUE(by_file[locked].empty()) << "restricted licence: not embeddable";
    EXPECT_EQ(by_file[printable].size(), 1u);

    // Both faces of the collection open on their own.
    const int64_t a = fonts.open_face(ttc, 0), b = fonts.open_face(ttc, 1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(fonts.postscript_name(a), fonts.postscript_name(b));
    EXPECT_EQ(fonts.open_face(locked, 0), -1);
}

TEST(FontMatch, FamilyAndStyleFlagsPickTheFace) {
    FontEngine fonts;
    struct Case {
        const char* family;
        int64_t style;
        const char* file;
    } cases[] = {
        {"DejaVu Sans", 1280, "DejaVuSans.ttf"},
        {"DejaVu Sans", 0, "DejaVuSans.ttf"},
        {"dejavu sans", 419430400, "DejaVuSans.ttf"},
        {"DejaVu Sans", 734003200, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", 734003201, "DejaVuSans-BoldOblique.ttf"},
        {"DejaVu Sans", 1281, "DejaVuSans-Oblique.ttf"},
        {"DejaVu Sans", (200 << 20) | (5 << 8), "DejaVuSans-ExtraLight.ttf"},
        {"DejaVu Sans", (4 << 8), "DejaVuSansCondensed.ttf"},
        {"DejaVu Sans", (700 << 20) | (4 << 8), "DejaVuSansCondensed-Bold.ttf"},
        {"DejaVu Sans Mono", 734003200, "DejaVuSansMono-Bold.ttf"},
        {"DejaVu Serif", 1280, "DejaVuSerif.ttf"},
        // Underline and strike-out bits do not change the face.
        {"DejaVu Sans", 734003200 | 4 | 8, "DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        const int64_t id = fonts.select(c.family, c.style);
        ASSERT_GE(id, 0) << c.family << " " << c.style;
        EXPECT_EQ(QFileInfo(fonts.file_path(id)).fileName(), c.file) << c.family << " " << c.style;
    }
    // One face per file: the same face whatever the spelling.
    EXPECT_EQ(fonts.select("DejaVu Sans", 1280), fonts.select("DEJAVU SANS", 0));
}

TEST(FontMatch, AFaceThatMayNotBeEmbeddedIsNeverChosen) {
    QTemporaryDir dir;
    const QByteArray regular = testsupport::read_file(kDejaVu);
    const QString locked = dir.filePath("locked.ttf");
    const QString printable = dir.filePath("printable.ttf");
    ASSERT_TRUE(testsupport::write_file(locked, fixture::with_fstype(fixture::with_family(regular, "Kelvory Locked"), 0x0002)));
    ASSERT_TRUE(testsupport::write_file(printable, fixture::with_fstype(fixture::with_family(regular, "Kelvory Printable"), 0x0004)));
    const QString woff = dir.filePath("web.woff");
    ASSERT_TRUE(testsupport::write_file(woff, fixture::to_woff(fixture::with_family(regular, "Kelvory Web"))));
    QProcess q;
    q.start("fc-query", {"--format=%{family}\n", woff});
    q.waitForFinished(30000);
    ASSERT_TRUE(QString::fromUtf8(q.readAllStandardOutput()).contains("Kelvory Web")) << "fontconfig reads the WOFF fixture";

    FontEngine fonts({dir.path()});
    const int64_t w = fonts.select("Kelvory Web", 1280);
    ASSERT_GE(w, 0);
    EXPECT_NE(fonts.file_path(w), woff) << "a WOFF file is not embeddable as it stands";
    const int64_t p = fonts.select("Kelvory Printable", 1280);
    ASSERT_GE(p, 0);
    EXPECT_EQ(fonts.file_path(p), printable);
    const int64_t l = fonts.select("Kelvory Locked", 1280);
    ASSERT_GE(l, 0) << "a substitute";
    EXPECT_NE(fonts.file_path(l), locked);
    bool listed = false;
    for (const auto& f : fonts.system_fonts()) {
        EXPECT_NE(f.FamilyName, "Kelvory Locked");
        EXPECT_NE(f.FamilyName, "Kelvory Web");
        if (f.FamilyName == "Kelvory Printable") listed = true;
    }
    EXPECT_TRUE(listed);
}

TEST(FontMatch, MissingFamilyGetsAnEmbeddableSubstitute) {
    FontEngine fonts;
    const int64_t id = fonts.select("No Such Family Kelvory", 734003200);
    ASSERT_GE(id, 0);
    EXPECT_FALSE(fonts.file_path(id).isEmpty());
    EXPECT_GT((*fonts.shape(id, "Abc")).advance, 0);
    const int64_t empty = fonts.select("", 1280);
    EXPECT_GE(empty, 0);
}

// A character the family's face lacks comes from a face fontconfig lists
// for the family that holds it; the family's own face stays first for what
// it holds, and a character no face holds has none.
TEST(FontMatch, ACharacterTheFamilyLacksComesFromAFaceThatHoldsIt) {
    FontEngine fonts;
    const int64_t own = fonts.select("DejaVu Sans", 0);
    ASSERT_GE(own, 0);
    EXPECT_EQ(fonts.face_for_character("DejaVu Sans", 0, U'Ж'), own);
    EXPECT_EQ(fonts.face_for_character("DejaVu Sans", 0, U'ب'), own);
    EXPECT_FALSE(fonts.has_character(own, U'日'));
    const int64_t cjk = fonts.face_for_character("DejaVu Sans", 0, U'日');
    ASSERT_GE(cjk, 0);
    EXPECT_EQ(fonts.file_path(cjk), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    EXPECT_TRUE(fonts.has_character(cjk, U'語'));
    EXPECT_EQ(fonts.face_for_character("DejaVu Sans", 0, U'日'), cjk);  // asked again
    EXPECT_EQ(fonts.face_for_character("DejaVu Sans", 0, char32_t(0x10FFFD)), -1);  // a private-use character
}

// The messages of the font layer while the object lives.
class FontLog {
public:
    FontLog() {
        lines().clear();
        old_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            const std::lock_guard<std::mutex> lock(mutex());
            lines() << text;
        });
    }
    ~FontLog() { qInstallMessageHandler(old_); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    int count(const QString& part) const {
        const std::lock_guard<std::mutex> lock(mutex());
        return int(lines().filter(part).size());
    }

private:
    QtMessageHandler old_;
};

// Engines alive at once (a run's painters) ask fontconfig once for them
// all; what one engine found holds for another only with the same font
// folders and the same file, and each engine still tells its own
// substitutes.
TEST(FontMatch, EnginesAliveAtOnceShareLookupsButNotAFolderOrAChangedFile) {
    QTemporaryDir dir;
    const QByteArray regular = testsupport::read_file(kDejaVu);
    const QString own_file = dir.filePath("own.ttf");
    ASSERT_TRUE(testsupport::write_file(own_file, fixture::with_family(regular, "Kelvory Own")));

    FontEngine own({dir.path()});
    const int64_t o = own.select("Kelvory Own", 1280);
    ASSERT_GE(o, 0);
    EXPECT_EQ(own.file_path(o), own_file);
    EXPECT_TRUE(own.family_listed("Kelvory Own"));

    // The system's engines, while the folder's engine lives, do not have it.
    FontEngine first, second;
    {
        const FontLog log;
        const int64_t a = first.select("Kelvory Own", 1280);
        ASSERT_GE(a, 0);
        EXPECT_NE(first.file_path(a), own_file);
        EXPECT_FALSE(first.family_listed("Kelvory Own"));
        EXPECT_EQ(log.count("is not installed"), 1);
        const int64_t b = second.select("Kelvory Own", 1280);
        ASSERT_GE(b, 0);
        EXPECT_EQ(second.file_path(b), first.file_path(a));
        EXPECT_FALSE(second.family_listed("Kelvory Own"));
        EXPECT_EQ(log.count("is not installed"), 2) << "each engine tells its own substitute";
    }

    // The folder's file now may not be embedded (the same size, a later
    // time): an engine made now does not take the verdict on the file as it was.
    ASSERT_TRUE(testsupport::write_file(own_file, fixture::with_fstype(fixture::with_family(regular, "Kelvory Own"), 0x0002)));
    {
        QFile f(own_file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    FontEngine again({dir.path()});
    EXPECT_EQ(again.open_face(own_file, 0), -1);
    const int64_t c = again.select("Kelvory Own", 1280);
    ASSERT_GE(c, 0) << "a substitute";
    EXPECT_NE(again.file_path(c), own_file);
}

// Painters' engines made at once ask for the same faces at once: one finds
// each, the others wait for it, and every engine opens the same face and
// tells its own substitute.
TEST(FontMatch, EnginesAskingAtOnceGetOneAnswer) {
    constexpr int kEngines = 8;
    std::vector<std::unique_ptr<FontEngine>> engines;
    for (int i = 0; i < kEngines; ++i) engines.push_back(std::make_unique<FontEngine>());
    std::vector<QString> missing(kEngines), serif(kEngines);
    std::vector<char> listed(kEngines);  // not vector<bool>: each thread writes its own byte
    const FontLog log;
    std::vector<std::thread> threads;
    for (int i = 0; i < kEngines; ++i)
        threads.emplace_back([&, i] {
            FontEngine& e = *engines[size_t(i)];
            missing[size_t(i)] = e.file_path(e.select("No Such Family Kelvory At Once", 1280));
            serif[size_t(i)] = e.file_path(e.select("DejaVu Serif", 734003200));
            listed[size_t(i)] = e.family_listed("DejaVu Serif");
        });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kEngines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(missing[size_t(i)].isEmpty());
        EXPECT_EQ(missing[size_t(i)], missing[0]);
        EXPECT_EQ(QFileInfo(serif[size_t(i)]).fileName(), "DejaVuSerif-Bold.ttf");
        EXPECT_TRUE(listed[size_t(i)]);
    }
    EXPECT_EQ(log.count("No Such Family Kelvory At Once"), kEngines);
}

TEST(FontMetrics, AscentDescentAndDecorationsPerMille) {
    FontEngine fonts;
    const int64_t id = fonts.select("DejaVu Sans", 1280);
    const pdf::FaceMetrics m = fonts.metrics(id);
    // DejaVu Sans: upem 2048, ascender 1901, descender -483.
    EXPECT_NEAR(m.ascent, 1901 * 1000.0 / 2048, 1e-6);
    EXPECT_NEAR(m.descent, 483 * 1000.0 / 2048, 1e-6);
    EXPECT_LT(m.underline_position, 0);
    EXPECT_GT(m.underline_thickness, 0);
    EXPECT_GT(m.strikeout_position, 0);
    EXPECT_LT(m.strikeout_position, m.ascent);
    EXPECT_GT(m.strikeout_thickness, 0);
    const pdf::FaceMetrics none = fonts.metrics(9999);
    EXPECT_EQ(none.ascent, 0);
    EXPECT_EQ(none.descent, 0);
}

TEST(FontShaping, LatinIsNeitherKernedNorLigated) {
    FontEngine fonts;
    const int64_t id = fonts.select("DejaVu Sans", 1280);
    unsigned n = 0;

    // "AV": DejaVu kerns the pair; the engine does not.
    auto kerned = default_shaping(fonts.file_path(id), "AV", &n);
    const pdf::ShapedText av = (*fonts.shape(id, "AV"));
    ASSERT_EQ(av.glyphs.size(), 2u);
    const double unkerned = (*fonts.shape(id, "A")).advance + (*fonts.shape(id, "V")).advance;
    EXPECT_DOUBLE_EQ(av.advance, unkerned);
    EXPECT_LT((kerned[0].x_advance + kerned[1].x_advance) * 1000.0 / 2048, unkerned - 1) << "the font kerns AV";
    for (const auto& g : av.glyphs) EXPECT_DOUBLE_EQ(g.advance, g.width);

    // "fi": DejaVu has a ligature; the engine keeps two glyphs.
    default_shaping(fonts.file_path(id), "fi", &n);
    EXPECT_EQ(n, 1u) << "the font ligates fi";
    const pdf::ShapedText fi = (*fonts.shape(id, "fi"));
    ASSERT_EQ(fi.glyphs.size(), 2u);
    EXPECT_EQ(fi.text_of(fi.glyphs[0]).toString(), "f");
    EXPECT_EQ(fi.text_of(fi.glyphs[1]).toString(), "i");
    EXPECT_DOUBLE_EQ(fi.advance, (*fonts.shape(id, "f")).advance + (*fonts.shape(id, "i")).advance);

    // A line is the sum of its characters.
    const QString line = "Typesetting AVA ffi Wo.";
    double sum = 0;
    for (QChar c : line) sum += (*fonts.shape(id, QString(c))).advance;
    EXPECT_NEAR((*fonts.shape(id, line)).advance, sum, 1e-9);
}

TEST(FontShaping, ControlCharactersAreDropped) {
    FontEngine fonts;
    const int64_t id = fonts.select("DejaVu Sans", 1280);
    const pdf::ShapedText s = (*fonts.shape(id, QString("A\tB\r\nC") + QChar(0x01) + QChar(0x7F) + QChar(0x85) + "D"));
    ASSERT_EQ(s.glyphs.size(), 4u);
    EXPECT_EQ(text_of(s), "ABCD");
    EXPECT_DOUBLE_EQ(s.advance, (*fonts.shape(id, "ABCD")).advance);
    EXPECT_TRUE((*fonts.shape(id, "\r\n\t")).glyphs.empty());
    EXPECT_TRUE((*fonts.shape(id, "")).glyphs.empty());
    EXPECT_TRUE((*fonts.shape(-1, "abc")).glyphs.empty());
}

TEST(FontShaping, TamilKeepsItsConjunctsWithoutDottedCircles) {
    FontEngine fonts;
    const int64_t id = fonts.select("Lohit Tamil", 1280);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(fonts.file_path(id).contains("Lohit", Qt::CaseInsensitive)) << fonts.file_path(id).toStdString();

    // க்ஷ (ka + virama + ssa) is one conjunct glyph.
    const QString ksha = QString::fromUtf8("க்ஷ");
    const pdf::ShapedText k = (*fonts.shape(id, ksha));
    EXPECT_LT(k.glyphs.size(), 3u);
    EXPECT_EQ(text_of(k), ksha);

    // கொ: the two-part vowel sign is split around the consonant, one cluster.
    const QString ko = QString::fromUtf8("கொ");
    const pdf::ShapedText kos = (*fonts.shape(id, ko));
    ASSERT_GE(kos.glyphs.size(), 2u);
    EXPECT_EQ(kos.text_of(kos.glyphs[0]).toString(), ko);
    EXPECT_EQ(text_of(kos), ko);

    // A vowel sign with no consonant gets no dotted circle.
    const pdf::ShapedText circle = (*fonts.shape(id, QString(QChar(0x25CC))));
    ASSERT_EQ(circle.glyphs.size(), 1u);
    const uint32_t circle_gid = circle.glyphs[0].gid;
    ASSERT_NE(circle_gid, 0u) << "the font has a dotted circle";
    for (const QString& lone : {QString::fromUtf8("ி"), QString::fromUtf8("ொ"), QString::fromUtf8("்")}) {
        const pdf::ShapedText s = (*fonts.shape(id, lone));
        ASSERT_FALSE(s.glyphs.empty());
        for (const auto& g : s.glyphs) EXPECT_NE(g.gid, circle_gid) << lone.toStdString();
    }
    const QString word = QString::fromUtf8("தமிழ்நாடு");
    EXPECT_EQ(text_of((*fonts.shape(id, word))), word);
}

// A glyph extracts through ToUnicode only where it alone makes a cluster of
// the one character the face maps to it; every other cluster gets a span
// with its text, clusters that follow one another sharing one, except a
// cluster drawn with .notdef, which shows nothing and gets no text. A span
// that a glyph of the same word follows ends at the pen: one whose last
// glyph is a mark drawn away from it takes in the glyphs after it. Glyphs
// with their own text and spans together give back the text, once, less
// the clusters not shown.
TEST(FontShaping, ClustersNotGivenByTheirGlyphGetSpans) {
    FontEngine fonts;
    const int64_t sans = fonts.select("DejaVu Sans", 1280), tamil = fonts.select("Lohit Tamil", 1280);
    const int64_t deva = fonts.select("Lohit Devanagari", 1280), mono = fonts.select("DejaVu Sans Mono", 1280);
    ASSERT_GE(sans, 0);
    ASSERT_GE(tamil, 0);
    ASSERT_EQ(fonts.postscript_name(deva), "Lohit-Devanagari");
    ASSERT_EQ(fonts.postscript_name(mono), "DejaVuSansMono");
    struct Case {
        int64_t face;
        const char* text;
        std::vector<QString> spans;  // the texts of the spans, in order
        bool known = true;           // false: only the whole text is checked
        const char* shown = nullptr; // the text given back, when not all of it
    };
    const Case cases[] = {
        {sans, "Card 17, Straße", {}},
        {sans, "x\u0303", {QString::fromUtf8("x\u0303")}},
        {sans, "ax\u0303b", {QString::fromUtf8("x\u0303b")}},
        // Composed to the glyph of é, which stands for é, not for e + U+0301.
        {sans, "e\u0301 \u00e9", {QString::fromUtf8("e\u0301")}},
        {tamil, "க", {}},
        {tamil, "கா", {QString::fromUtf8("கா")}},
        {tamil, "கெ", {QString::fromUtf8("கெ")}},
        {tamil, "கோ சே", {QString::fromUtf8("கோ"), QString::fromUtf8("சே")}},
        {tamil, "கார்த்திகேயன்", {}, false},
        {tamil, "தமிழ்செல்வன்", {}, false},
        {tamil, "முருகன்", {}, false},
        // Vowel signs below, drawn back from the pen by their offsets.
        {deva, "कृत कुल", {QString::fromUtf8("कृत"), QString::fromUtf8("कुल")}},
        {deva, "संस्कृत", {QString::fromUtf8("संस्कृत")}},
        {deva, "कृ", {QString::fromUtf8("कृ")}},
        // Marks of no advance whose /W width is a whole cell.
        {mono, "Nguye\u0302\u0303n", {QString::fromUtf8("e\u0302\u0303n")}},
        {mono, "Nguy\u1ec5n Van", {QString::fromUtf8("\u1ec5n")}},
        // Drawn with .notdef: a Latin name in a Tamil face, Tamil in a Latin one.
        {tamil, "Müller Jean", {}, true, " "},
        {sans, "முருகன் x", {}, true, " x"},
        {sans, "a\u0b95\u0bbeb x\u0303", {QString::fromUtf8("x\u0303")}, true, "ab x\u0303"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const pdf::ShapedText run = *fonts.shape(c.face, text);
        std::vector<pdf::ActualTextSpan> spans;
        pdf::actual_text_spans(run, spans);
        if (run.all_own) EXPECT_TRUE(spans.empty());
        QString rebuilt;
        size_t k = 0;
        double pen = 0;
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            const pdf::ShapedGlyph& g = run.glyphs[i];
            if (k < spans.size() && spans[k].first == i) {
                rebuilt += spans[k].text;
                const pdf::ShapedGlyph& last = run.glyphs[spans[k].end - 1];
                for (; i < spans[k].end - 1; ++i) pen += run.glyphs[i].advance;
                const double end_of_last = pen + last.x_offset + last.width;
                pen += last.advance;
                if (i + 1 < run.glyphs.size() && !run.text_of(run.glyphs[i + 1]).startsWith(' '))
                    EXPECT_NEAR(end_of_last, pen, 0.5) << "span " << k;
                ++k;
                continue;
            }
            pen += g.advance;
            if (g.gid == 0 || (g.cluster_size == 0 && !g.own_text)) continue;  // not shown
            ASSERT_TRUE(g.own_text) << "glyph " << i << " outside the spans";
            ASSERT_EQ(g.cluster_size > 0 && (i + 1 == run.glyphs.size() || run.glyphs[i + 1].cluster_size > 0), true);
            rebuilt += run.text_of(g);
        }
        EXPECT_EQ(k, spans.size());
        EXPECT_EQ(rebuilt, c.shown ? QString::fromUtf8(c.shown) : text);
        if (c.known) {
            std::vector<QString> got;
            for (const auto& sp : spans) got.push_back(sp.text.toString());
            EXPECT_EQ(got, c.spans);
        }
    }
    // The span operator carries the text as UTF-16BE after its byte order mark.
    std::string op;
    pdf::append_span_begin(op, QString::fromUtf8("கா\U0001F600"));
    EXPECT_EQ(op, "/Span<</ActualText<FEFF0B950BBED83DDE00>>>BDC\n");
}

TEST(FontShaping, RepeatedShapingGivesEqualResults) {
    FontEngine fonts;
    const int64_t id = fonts.select("DejaVu Sans", 1280);
    const pdf::ShapedText a = (*fonts.shape(id, "Card 0042"));
    const pdf::ShapedText b = (*fonts.shape(id, "Card 0042"));
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        EXPECT_EQ(a.glyphs[i].gid, b.glyphs[i].gid);
        EXPECT_EQ(a.text_of(a.glyphs[i]).toString(), b.text_of(b.glyphs[i]));
    }
    // A long text (not cached) shapes the same as pieces of it.
    QString longer;
    for (int i = 0; i < 50; ++i) longer += "AVfi ";
    double sum = 0;
    for (int i = 0; i < 50; ++i) sum += (*fonts.shape(id, "AVfi ")).advance;
    EXPECT_NEAR((*fonts.shape(id, longer)).advance, sum, 1e-6);
}

// A line that mixes directions or scripts is laid out by the bidirectional
// algorithm and shaped run by run: its glyphs, in drawing order, are those
// of its runs each shaped alone, the runs in visual order, each glyph's
// cluster still pointing into the line as written; its clusters cover the
// line once.
TEST(FontShaping, MixedLinesAreShapedRunByRunInVisualOrder) {
    struct Case {
        const char* font;
        const char* line;
        std::vector<const char*> runs;  // left to right, each as written
    };
    const Case cases[] = {
        {"DejaVu Sans", "القاهرة · Karte 9", {"Karte 9", "القاهرة · "}},
        {"DejaVu Sans", "Karte 9 · القاهرة", {"Karte 9 · ", "القاهرة"}},
        {"DejaVu Sans", "القاهرة 12 مصر", {" مصر", "12", "القاهرة "}},
        {"DejaVu Sans", "Zoë שלום Москва 12", {"Zoë ", "שלום", " Москва 12"}},
        {"DejaVu Sans", "שלום Shalom 12", {"Shalom 12", "שלום "}},
        {"Lohit Devanagari", "Name: हिन्दी", {"Name: ", "हिन्दी"}},
        {"Lohit Devanagari", "हिन्दी Name", {"हिन्दी ", "Name"}},
        {"Lohit Tamil", "Name கொம்பு", {"Name ", "கொம்பு"}},
    };
    FontEngine fonts;
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        SCOPED_TRACE(line.toStdString());
        const int64_t id = fonts.select(c.font, 1280);
        ASSERT_GE(id, 0);
        const pdf::ShapedText shaped = *fonts.shape(id, line);
        EXPECT_EQ(shaped.source, line);
        std::vector<pdf::ShapedGlyph> expected;
        double advance = 0;
        for (const char* run : c.runs) {
            const QString text = QString::fromUtf8(run);
            const qsizetype at = line.indexOf(text);
            ASSERT_GE(at, 0) << run;
            const pdf::ShapedText alone = *fonts.shape(id, text);
            for (pdf::ShapedGlyph g : alone.glyphs) {
                g.cluster += uint32_t(at);
                expected.push_back(g);
            }
            advance += alone.advance;
        }
        ASSERT_EQ(shaped.glyphs.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const pdf::ShapedGlyph &g = shaped.glyphs[i], &e = expected[i];
            EXPECT_EQ(g.gid, e.gid) << "glyph " << i;
            EXPECT_EQ(g.advance, e.advance) << "glyph " << i;
            EXPECT_EQ(g.x_offset, e.x_offset) << "glyph " << i;
            EXPECT_EQ(g.y_offset, e.y_offset) << "glyph " << i;
            EXPECT_EQ(g.cluster_size, e.cluster_size) << "glyph " << i;
            if (g.cluster_size) EXPECT_EQ(g.cluster, e.cluster) << "glyph " << i;
            EXPECT_EQ(g.own_text, e.own_text) << "glyph " << i;
        }
        EXPECT_NEAR(shaped.advance, advance, 1e-9);
        std::vector<int> covered(size_t(line.size()), 0);
        for (const pdf::ShapedGlyph& g : shaped.glyphs)
            for (uint32_t k = g.cluster; k < g.cluster + g.cluster_size && k < covered.size(); ++k) ++covered[k];
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), line.size());
    }

    // A directional override turns Latin right to left; the controls
    // themselves draw nothing.
    const int64_t sans = fonts.select("DejaVu Sans", 1280);
    const pdf::ShapedText forward = *fonts.shape(sans, "abc");
    const pdf::ShapedText turned = *fonts.shape(sans, QString(QChar(0x202E)) + "abc" + QChar(0x202C));
    ASSERT_EQ(turned.glyphs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(turned.glyphs[i].gid, forward.glyphs[2 - i].gid);
}

// Lines of every mix of directions, scripts, digits, marks, brackets,
// directional controls and characters beyond the BMP: every character of
// the line is in one cluster and one only, the advance is that of the
// glyphs, and another engine shapes the line the same.
TEST(FontShaping, MixedLinesKeepEveryCharacterOnce) {
    const QStringList bits = {QStringLiteral("Karte"), QStringLiteral(" "), QStringLiteral("12"),
                              QString::fromUtf8("القاهرة"), QString::fromUtf8("שלום"), QString::fromUtf8("Москва"),
                              QString::fromUtf8("हिन्दी"), QStringLiteral("("), QStringLiteral(")"),
                              QString::fromUtf8("·"), QString::fromUtf8("\u0301"), QString::fromUtf8("\u200F"),
                              QString::fromUtf8("\u202B"), QString::fromUtf8("\u202C"), QString::fromUtf8("\u2067"),
                              QString::fromUtf8("\u2069"), QString::fromUtf8("١٢"), QString::fromUtf8("𝐀"),
                              QString::fromUtf8("\u2029"), QString::fromUtf8("ễ")};
    FontEngine fonts, other;
    const int64_t id = fonts.select("DejaVu Sans", 1280), other_id = other.select("DejaVu Sans", 1280);
    ASSERT_GE(id, 0);
    std::mt19937 random(67);
    for (int n = 0; n < 300; ++n) {
        QString line;
        const int parts = 1 + int(random() % 8);
        for (int k = 0; k < parts; ++k) line += bits[qsizetype(random() % bits.size())];
        SCOPED_TRACE(line.toStdString());
        const pdf::ShapedText shaped = *fonts.shape(id, line);
        ASSERT_EQ(shaped.source, line);
        std::vector<int> covered(size_t(line.size()), 0);
        double advance = 0;
        for (const pdf::ShapedGlyph& g : shaped.glyphs) {
            ASSERT_LE(g.cluster + g.cluster_size, uint32_t(line.size()));
            for (uint32_t k = g.cluster; k < g.cluster + g.cluster_size; ++k) ++covered[k];
            advance += g.advance;
        }
        // A line of directional controls alone draws nothing.
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), shaped.glyphs.empty() ? 0 : line.size());
        EXPECT_NEAR(shaped.advance, advance, 1e-6);
        const pdf::ShapedText again = *other.shape(other_id, line);
        ASSERT_EQ(again.glyphs.size(), shaped.glyphs.size());
        for (size_t i = 0; i < shaped.glyphs.size(); ++i) {
            EXPECT_EQ(again.glyphs[i].gid, shaped.glyphs[i].gid);
            EXPECT_EQ(again.glyphs[i].cluster, shaped.glyphs[i].cluster);
        }
    }
}

TEST(FontGlyphs, TestGlyphsReportsTheFirstMissingCodePoint) {
    FontEngine fonts;
    const int64_t id = fonts.select("DejaVu Sans", 1280);
    const QString emoji = QString::fromUcs4(U"\U00020000");
    struct Case {
        QString text;
        int64_t expected;
    } cases[] = {
        {QString::fromUtf8("Aβ€"), -1},
        {"A\rB", -1},
        {QString("A\nB") + QChar(0x01) + "C", -1},
        {"", -1},
        {QString::fromUtf8("ab中"), 2},
        {QString("a") + emoji + "b", 1},
        {QString("a") + emoji + QString::fromUtf8("中"), 1},
        {emoji + QString::fromUtf8("b中"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fonts.test_glyphs(id, c.text), c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(fonts.test_glyphs(12345, "A"), -2);
    EXPECT_EQ(fonts.test_glyphs(-1, "A"), -2);
}

TEST(FontEngineThreads, TwoEnginesShapeAtOnce) {
    // Each engine owns its faces and caches; two threads never share them.
    auto work = [](double* out) {
        FontEngine fonts;
        const int64_t id = fonts.select("DejaVu Sans", 734003200);
        double sum = 0;
        for (int i = 0; i < 2000; ++i) sum += (*fonts.shape(id, QString("Card %1").arg(i % 97))).advance;
        *out = sum;
    };
    double a = 0, b = 0;
    std::thread t1(work, &a), t2(work, &b);
    t1.join();
    t2.join();
    EXPECT_GT(a, 0);
    EXPECT_DOUBLE_EQ(a, b);
}

namespace {

// HarfBuzz run directly as the engine must shape (kern, liga, clig and
// calt off, no dotted circles, default ignorables removed): glyph ids,
// advances in font units, offsets and clusters.
struct Reference {
    std::vector<unsigned> glyphs, clusters;
    std::vector<int> advances, x_offsets, y_offsets;
};

// Characters [from, to) of a text shaped so, the text around them their
// context, in the script and direction given (none: those HarfBuzz
// guesses).
Reference shaped_by_harfbuzz(hb_font_t* font, const QString& text, qsizetype from, qsizetype to,
                             const hb_segment_properties_t* props) {
    static const hb_feature_t features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_buffer_t* buf = hb_buffer_create();
    unsigned flags = HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE | HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES;
    if (from == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (to == text.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buf, hb_buffer_flags_t(flags));
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), unsigned(from),
                        int(to - from));
    if (props) hb_buffer_set_segment_properties(buf, props);
    else hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, features, 4);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    Reference r;
    for (unsigned i = 0; i < n; ++i) {
        r.glyphs.push_back(info[i].codepoint);
        r.clusters.push_back(info[i].cluster);
        r.advances.push_back(pos[i].x_advance);
        r.x_offsets.push_back(pos[i].x_offset);
        r.y_offsets.push_back(pos[i].y_offset);
    }
    hb_buffer_destroy(buf);
    return r;
}

Reference shaped_by_harfbuzz(hb_font_t* font, const QString& text) {
    return shaped_by_harfbuzz(font, text, 0, text.size(), nullptr);
}

}  // namespace

// Latin texts shaped without a HarfBuzz run give exactly what HarfBuzz
// gives, in every listed face (fonts with and without GSUB/GPOS lookups on
// these characters), for single characters, every character at once and
// mixed lines.
TEST(FontShaping, PlainLatinTextsShapeAsHarfBuzzShapesThem) {
    FontEngine fonts;
    const QList<pdf::PdfSysFont> list = fonts.system_fonts();
    ASSERT_FALSE(list.isEmpty());
    QStringList texts;
    QString all;
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        if (c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
        texts << QString(QChar(c));
        all += QChar(c);
    }
    texts << all << "AV To. fi ffl Wa, 1/2" << "Anna977 Miller" << "10000 Springfield" << "Member M0000123"
          << QString::fromUtf8("Ærø Straße 12 – ünd ﬁ") << "x\u0301y" << QString::fromUtf8("caf\u00e9 naïve")
          << "Points: 1234 Smith, Springfield" << "i\u0301j\u0302 Ti\u0323 fi\u0308";
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        QString t;
        for (int k = 0; k < 12; ++k) t += QChar(char16_t(0x20 + random() % 0xE0));
        texts << t;
    }
    int faces = 0;
    for (const pdf::PdfSysFont& f : list) {
        if (faces >= 60) break;
        ++faces;
        const int64_t id = fonts.open_face(f.FilePath, f.FaceIndex);
        ASSERT_GE(id, 0) << f.FilePath.toStdString();
        hb_blob_t* blob = hb_blob_create_from_file(f.FilePath.toLocal8Bit().constData());
        hb_face_t* face = hb_face_create(blob, unsigned(f.FaceIndex));
        hb_font_t* font = hb_font_create(face);
        const unsigned upem = hb_face_get_upem(face);
        hb_font_set_scale(font, int(upem), int(upem));
        for (const QString& t : texts) {
            QString visible = t;
            visible.remove(QRegularExpression("[\\x00-\\x1F\\x7F-\\x9F]"));
            const Reference want = shaped_by_harfbuzz(font, visible);
            const pdf::ShapedText got = *fonts.shape(id, t);
            ASSERT_EQ(got.glyphs.size(), want.glyphs.size()) << f.FilePath.toStdString() << " " << t.toStdString();
            for (size_t i = 0; i < want.glyphs.size(); ++i) {
                SCOPED_TRACE(f.FilePath.toStdString() + " " + t.toStdString() + " glyph " + std::to_string(i));
                EXPECT_EQ(got.glyphs[i].gid, want.glyphs[i]);
                EXPECT_DOUBLE_EQ(got.glyphs[i].advance, std::round(want.advances[i] * 1000000.0 / upem) / 1000.0);
                EXPECT_EQ(got.glyphs[i].x_offset, std::round(want.x_offsets[i] * 1000000.0 / upem) / 1000.0);
                EXPECT_EQ(got.glyphs[i].y_offset, std::round(want.y_offsets[i] * 1000000.0 / upem) / 1000.0);
                if (got.glyphs[i].cluster_size) EXPECT_EQ(got.glyphs[i].cluster, want.clusters[i]);
            }
        }
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    EXPECT_GT(faces, 5);
}

// Lines of private-use characters, which most faces lack and some map,
// lay out in every listed face as HarfBuzz shapes them with the line
// around them as their context: alone (of no script), after Latin text in
// the same face (of its script) and between words; each glyph, advance,
// offset and cluster.
TEST(FontShaping, PrivateUseCharactersLayOutAsHarfBuzzShapesThem) {
    FontEngine fonts;
    const QList<pdf::PdfSysFont> list = fonts.system_fonts();
    ASSERT_FALSE(list.isEmpty());
    QString unheld, spread;
    for (int i = 0; i < 300; ++i) unheld += QChar(char16_t(0xE000 + (7 * i) % 6400));
    for (int i = 0; i < 200; ++i) spread += QChar(char16_t(0xE000 + (97 * i) % 6400));
    struct Line {
        QString latin, rest;  // two pieces of one face
    };
    const Line lines[] = {
        {QString(), unheld},
        {QStringLiteral("Name "), unheld},
        {QStringLiteral("x"), spread + QStringLiteral(" ok ") + unheld.left(40)},
        {QString(), QString(QChar(0xF8FF)) + QChar(0xE000) + QChar(0xF000) + QChar(0xF0A0) + QChar(0xE0FF)},
    };
    // Besides the listed faces, one whose lookup acts on its .notdef.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString substituted = dir.filePath("notdef-ccmp.ttf");
    {
        QFile in(kDejaVu), out(substituted);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(fixture::with_notdef_substituted(in.readAll(), 36));
    }
    std::vector<std::pair<QString, int>> files = {{substituted, 0}};
    for (const pdf::PdfSysFont& f : list)
        if (files.size() <= 60) files.emplace_back(f.FilePath, f.FaceIndex);
    int faces = 0;
    for (const auto& [file, index] : files) {
        ++faces;
        const int64_t id = fonts.open_face(file, index);
        ASSERT_GE(id, 0) << file.toStdString();
        hb_blob_t* blob = hb_blob_create_from_file(file.toLocal8Bit().constData());
        hb_face_t* face = hb_face_create(blob, unsigned(index));
        hb_font_t* font = hb_font_create(face);
        const unsigned upem = hb_face_get_upem(face);
        hb_font_set_scale(font, int(upem), int(upem));
        if (file == substituted) {  // HarfBuzz draws its .notdef so indeed
            const Reference r = shaped_by_harfbuzz(font, unheld);
            ASSERT_FALSE(r.glyphs.empty());
            EXPECT_EQ(r.glyphs[0], 36u);
        }
        for (const Line& line : lines) {
            const QString text = line.latin + line.rest;
            std::vector<pdf::LinePiece> pieces;
            if (!line.latin.isEmpty()) pieces.push_back({id, 10, line.latin.size()});
            pieces.push_back({id, 10, text.size()});
            const pdf::LaidLine laid = fonts.lay_out(text, pieces, pdf::Direction::LeftToRight);
            std::vector<pdf::ShapedGlyph> got;
            for (const pdf::LaidRun& run : laid.runs) got.insert(got.end(), run.glyphs.glyphs.begin(), run.glyphs.glyphs.end());
            // HarfBuzz run by run as the layout cuts the line: at the
            // pieces, the private-use characters in the script before them.
            Reference want;
            qsizetype from = 0;
            for (const pdf::LinePiece& p : pieces) {
                hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
                props.direction = HB_DIRECTION_LTR;
                props.script = line.latin.isEmpty() ? HB_SCRIPT_COMMON : HB_SCRIPT_LATIN;
                props.language = hb_language_get_default();
                const Reference part = shaped_by_harfbuzz(font, text, from, p.end, &props);
                want.glyphs.insert(want.glyphs.end(), part.glyphs.begin(), part.glyphs.end());
                want.clusters.insert(want.clusters.end(), part.clusters.begin(), part.clusters.end());
                want.advances.insert(want.advances.end(), part.advances.begin(), part.advances.end());
                want.x_offsets.insert(want.x_offsets.end(), part.x_offsets.begin(), part.x_offsets.end());
                want.y_offsets.insert(want.y_offsets.end(), part.y_offsets.begin(), part.y_offsets.end());
                from = p.end;
            }
            SCOPED_TRACE(file.toStdString() + " " + line.latin.toStdString());
            ASSERT_EQ(got.size(), want.glyphs.size());
            for (size_t i = 0; i < want.glyphs.size(); ++i) {
                SCOPED_TRACE("glyph " + std::to_string(i));
                EXPECT_EQ(got[i].gid, want.glyphs[i]);
                EXPECT_EQ(got[i].advance, std::round(want.advances[i] * 1000000.0 / upem) / 1000.0);
                EXPECT_EQ(got[i].x_offset, std::round(want.x_offsets[i] * 1000000.0 / upem) / 1000.0);
                EXPECT_EQ(got[i].y_offset, std::round(want.y_offsets[i] * 1000000.0 / upem) / 1000.0);
                if (got[i].cluster_size) EXPECT_EQ(got[i].cluster, want.clusters[i]);
            }
            // A run's advance is its glyphs' summed in order, as shaping sums them.
            for (const pdf::LaidRun& run : laid.runs) {
                double advance = 0;
                for (const pdf::ShapedGlyph& g : run.glyphs.glyphs) advance += g.advance;
                EXPECT_EQ(run.glyphs.advance, advance);
            }
        }
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    EXPECT_GT(faces, 5);
}

// What a face holds is its own, and the face found for a character that of
// the family and style asked, whatever was asked before: answers asked
// face after face and family after family in turn are those each gets
// asked alone, and those of the face's own map.
TEST(FontMatch, AnswersAboutCharactersAreThoseOfTheFaceAndFamilyAsked) {
    // Neighbours one face holds and not the other (U+0530, U+0531), and
    // one that the regular and the bold face of a family each find in
    // another face (U+0180).
    const char32_t chars[] = {U'A',  U'\u00e9', U'Ж',   U'ب',    U'\u05d0', U'\u0530', U'\u0531', U'\u0180', U'日',
                              U'\u2603', 0xE000,   0xE001, 0xF8FF, 0xFFFD,   0xFFFF,   0x1F600,  0x1D400,  0xF0000,
                              0x10FFFD};
    const struct Family {
        QString name;
        int64_t style;
    } families[] = {{"DejaVu Sans", 0}, {"DejaVu Serif", 0}, {"DejaVu Sans", int64_t(700) << 20}, {"Nimbus Sans", 0},
                    {"Nimbus Sans", int64_t(700) << 20}, {"DejaVu Sans Mono", 1}};
    FontEngine together;
    std::vector<int64_t> faces;
    for (const Family& f : families) faces.push_back(together.select(f.name, f.style));
    for (int64_t id : faces) ASSERT_GE(id, 0);
    // Every face and family for every character, in turn.
    std::map<std::pair<size_t, char32_t>, bool> held;
    std::map<std::pair<size_t, char32_t>, QString> found;
    for (int round = 0; round < 2; ++round)
        for (char32_t c : chars)
            for (size_t k = 0; k < std::size(families); ++k) {
                held[{k, c}] = together.has_character(faces[k], c);
                const int64_t face = together.face_for_character(families[k].name, families[k].style, c);
                found[{k, c}] = face < 0 ? QString() : together.file_path(face);
                EXPECT_EQ(together.any_face_holds(families[k].name, families[k].style, c) || face >= 0,
                          together.any_face_holds(families[k].name, families[k].style, c));
            }
    for (size_t k = 0; k < std::size(families); ++k) {
        SCOPED_TRACE(families[k].name.toStdString());
        FontEngine alone;
        const int64_t id = alone.select(families[k].name, families[k].style);
        ASSERT_GE(id, 0);
        EXPECT_EQ(alone.file_path(id), together.file_path(faces[k]));
        hb_blob_t* blob = hb_blob_create_from_file(alone.file_path(id).toLocal8Bit().constData());
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(face);
        for (auto c = std::rbegin(chars); c != std::rend(chars); ++c) {
            SCOPED_TRACE(std::to_string(uint32_t(*c)));
            hb_codepoint_t g = 0;
            const bool own = hb_font_get_nominal_glyph(font, *c, &g) && g != 0;
            EXPECT_EQ(alone.has_character(id, *c), own);
            EXPECT_EQ((held[{k, *c}]), own);
            const int64_t f = alone.face_for_character(families[k].name, families[k].style, *c);
            EXPECT_EQ((found[{k, *c}]), f < 0 ? QString() : alone.file_path(f));
        }
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    EXPECT_EQ(together.face_for_character("DejaVu Sans", 0, 0x10FFFD), -1);
    EXPECT_FALSE(together.any_face_holds("DejaVu Sans", 0, 0x10FFFD));
}

// Asking for one family answers as the whole list does, without reading it.
TEST(FontList, OneFamilyIsListedAsTheWholeListSays) {
    FontEngine one, all;
    const QList<pdf::PdfSysFont> list = all.system_fonts();
    ASSERT_FALSE(list.isEmpty());
    QSet<QString> families;
    for (const auto& f : list) families.insert(f.FamilyName);
    for (const QString& family : families) {
        EXPECT_TRUE(one.family_listed(family)) << family.toStdString();
        EXPECT_TRUE(one.family_listed(family.toUpper())) << family.toStdString();
    }
    for (const char* missing : {"No Such Family 1234", "DejaVuSans", ""})
        EXPECT_FALSE(one.family_listed(missing)) << missing;
    // And the same from the list once it is read.
    EXPECT_TRUE(all.family_listed("dejavu sans"));
    EXPECT_FALSE(all.family_listed("No Such Family 1234"));
}

namespace {

// The glyph ids of a laid line from left to right.
std::vector<uint32_t> laid_glyphs(const pdf::LaidLine& line) {
    std::vector<uint32_t> out;
    for (const pdf::LaidRun& run : line.runs)
        for (const pdf::ShapedGlyph& g : run.glyphs.glyphs) out.push_back(g.gid);
    return out;
}

// How many clusters of the laid line hold each character of its text.
std::vector<int> cluster_cover(const pdf::LaidLine& line) {
    std::vector<int> covered(size_t(line.text.size()), 0);
    for (const pdf::LaidCluster& c : line.clusters()) {
        const pdf::ShapedText glyphs = line.cluster_glyphs(c);
        for (const pdf::ShapedGlyph& g : glyphs.glyphs)
            for (uint32_t k = g.cluster; k < g.cluster + g.cluster_size && k < covered.size(); ++k) ++covered[k];
    }
    return covered;
}

}  // namespace

// Where each character of a line stands, from the left, as the Unicode
// bidirectional algorithm (ICU's) orders the line.
std::vector<int32_t> visual_places(const QString& line, bool rtl) {
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(line.utf16()), int32_t(line.size()), rtl ? 1 : 0, nullptr, &error);
    std::vector<int32_t> places(size_t(line.size()), -1);
    if (U_SUCCESS(error)) ubidi_getLogicalMap(bidi, places.data(), &error);
    ubidi_close(bidi);
    return places;
}

// Random lines of both directions, digits of three kinds, separators,
// marks, directional embeddings and isolates (closed or not), marks of
// direction and joiners, and characters beyond the BMP, laid out whole and
// in pieces (inline codes of the same font): every character is in exactly
// one cluster, and the clusters stand from left to right in the order the
// bidirectional algorithm gives their characters. Lines without
// embeddings or isolates, and with marks on letters, are drawn as the
// reference shaper draws them, glyph by glyph from left to right (it
// orders isolates, and marks on neutral characters, otherwise).
TEST(FontLayout, RandomMixedLinesStandAsTheReferenceDrawsThem) {
    const QStringList plain = {
        QStringLiteral("Karte"), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("12"),
        QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("+"), QStringLiteral(":"), QStringLiteral(","),
        QStringLiteral("("), QStringLiteral(")"), QString::fromUtf8("القاهرة"), QString::fromUtf8("مَرحبا"),
        QString::fromUtf8("שלום"), QString::fromUtf8("עוִלם"), QString::fromUtf8("Москва"), QString::fromUtf8("Αθήνα"),
        QString::fromUtf8("٠١٢"), QString::fromUtf8("۱۴۰۳"), QString::fromUtf8("Jose\u0301"),
        QString::fromUtf8("\u200E"), QString::fromUtf8("\u200F"), QString::fromUtf8("a\u200Db"),
        QString::fromUtf8("\u200C"), QString::fromUtf8("𝐀"), QString::fromUtf8("𐤀𐤁"), QString::fromUtf8("ễ"),
        QString::fromUtf8("!")};
    const QStringList controls = {
        QString::fromUtf8("\u202AKarte 9\u202C"), QString::fromUtf8("\u202Bשלום 12\u202C"),
        QString::fromUtf8("\u2066+20 123\u2069"), QString::fromUtf8("\u2067שלום Tel\u2069"),
        QString::fromUtf8("\u2068مرحبا 7\u2069"), QString::fromUtf8("\u202A"), QString::fromUtf8("\u202B"),
        QString::fromUtf8("\u202C"), QString::fromUtf8("\u2066"), QString::fromUtf8("\u2067"),
        QString::fromUtf8("\u2068"), QString::fromUtf8("\u2069"), QString::fromUtf8("\u0301"),
        QString::fromUtf8("\u064E")};
    FontEngine fonts;
    const int64_t id = fonts.select("DejaVu Sans", 1280);
    ASSERT_GE(id, 0);
    std::mt19937 random(75);
    int compared = 0;
    for (int n = 0; n < 600; ++n) {
        const bool referenced = n < 400;
        QString line;
        const int parts = 1 + int(random() % 9);
        for (int k = 0; k < parts; ++k)
            line += !referenced && random() % 3 == 0 ? controls[qsizetype(random() % controls.size())]
                                                     : plain[qsizetype(random() % plain.size())];
        SCOPED_TRACE(line.toStdString());
        // Whole, and cut into pieces at random clusters.
        const pdf::Paragraph clusters(line, pdf::Direction::FirstStrong);
        std::vector<pdf::LinePiece> pieces;
        for (qsizetype at = 1; at < line.size(); ++at)
            if (random() % 4 == 0 && clusters.cluster_start(at)) pieces.push_back({id, 10, at});
        pieces.push_back({id, 10, line.size()});
        const pdf::LaidLine whole = fonts.lay_out(line, {{id, 10, line.size()}}, pdf::Direction::FirstStrong);
        {
            // Drawn a glyph a character, it stands in the same order: every
            // character in one cluster, each cluster whole, the clusters
            // from left to right as the algorithm places their characters
            // (those that draw something).
            const std::vector<int32_t> places = visual_places(line, clusters.rtl());
            std::vector<int> cover(size_t(line.size()), 0);
            int32_t last = -1;
            for (const pdf::VisualCluster& c : pdf::visual_clusters(line, pdf::Direction::FirstStrong)) {
                EXPECT_TRUE(clusters.cluster_start(c.start)) << c.start;
                int32_t place = -1;
                for (qsizetype k = c.start; k < c.start + c.size; ++k) {
                    ++cover[size_t(k)];
                    const bool control = u_hasBinaryProperty(line.at(k).unicode(), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
                    if (!control && places[size_t(k)] >= 0 && (place < 0 || places[size_t(k)] < place))
                        place = places[size_t(k)];
                }
                if (place < 0) continue;
                EXPECT_GT(place, last) << "cluster at " << c.start;
                last = place;
            }
            EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), line.size());
        }
        for (bool in_pieces : {false, true}) {
            const std::vector<pdf::LinePiece> cut = in_pieces ? pieces : std::vector<pdf::LinePiece>{{id, 10, line.size()}};
            const pdf::LaidLine laid = fonts.lay_out(line, cut, pdf::Direction::FirstStrong);
            ASSERT_EQ(laid.text, line);
            EXPECT_EQ(laid.rtl, clusters.rtl());
            const std::vector<int> covered = cluster_cover(laid);
            // A line of directional controls alone draws nothing.
            if (!laid.runs.empty())
                EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), line.size()) << cut.size() << " pieces";
            // The clusters from left to right: each further right, by the
            // algorithm, than the one before it (by the characters of its
            // own that draw something).
            const std::vector<int32_t> places = visual_places(line, laid.rtl);
            int32_t last = -1;
            for (const pdf::LaidCluster& c : laid.clusters()) {
                const pdf::ShapedText glyphs = laid.cluster_glyphs(c);
                int32_t place = -1;
                for (const pdf::ShapedGlyph& g : glyphs.glyphs)
                    for (uint32_t k = g.cluster; k < g.cluster + g.cluster_size; ++k) {
                        const bool control =
                            u_hasBinaryProperty(line.at(qsizetype(k)).unicode(), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
                        if (!control && places[k] >= 0 && (place < 0 || places[k] < place)) place = places[k];
                    }
                if (place < 0) continue;
                EXPECT_GT(place, last) << "cluster at " << glyphs.glyphs.front().cluster;
                last = place;
            }
            if (in_pieces) {
                // Pieces of one font cut between clusters change nothing a
                // reader sees (a piece shapes its letters with the line
                // around them): the same glyphs.
                EXPECT_EQ(laid_glyphs(laid), laid_glyphs(whole));
            } else if (referenced) {
                EXPECT_EQ(laid_glyphs(laid), testsupport::reference_glyphs("DejaVu Sans", 10, line));
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 400);
}

namespace {

// Run [from, to) of a line shaped by HarfBuzz as the layout shapes a run:
// the line around it its context, in the given script and direction.
Reference shaped_run_by_harfbuzz(hb_font_t* font, const QString& line, qsizetype from, qsizetype to,
                                 hb_script_t script, bool rtl) {
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    props.script = script;
    props.language = hb_language_get_default();
    return shaped_by_harfbuzz(font, line, from, to, &props);
}

// The script the layout gives each character of a line: its own, or for
// one of no script of its own, that of the last letter before it, at the
// start that of the first letter.
std::vector<hb_script_t> assigned_scripts(const QString& line) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> out(size_t(line.size()), HB_SCRIPT_INVALID);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const hb_script_t s = hb_unicode_script(unicode, line.at(i).unicode());
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) last = s;
        out[size_t(i)] = last;
    }
    const auto first = std::find_if(out.begin(), out.end(), [](hb_script_t s) { return s != HB_SCRIPT_INVALID; });
    std::fill(out.begin(), first, first != out.end() ? *first : HB_SCRIPT_COMMON);
    return out;
}

}  // namespace

// Hebrew runs from right to left, and the numbers and punctuation of a
// Hebrew or Arabic text from left to right, laid out without a HarfBuzz run
// give exactly what HarfBuzz gives for the run, in every face that holds
// Hebrew or Arabic letters.
TEST(FontShaping, PlainHebrewRunsAndNumbersShapeAsHarfBuzzShapesThem) {
    const char* const texts[] = {
        "שלום עולם", "דודודו Millerberg", "10001 מימי Fairview", "מרחב (12) א, 3-4 [ב]", "شارع 12345 نور",
        "محمد 2024/05/12 - القاهرة", "שלום: 12/05/2024 - תל אביב!", "א״ב ג׳ ד־ה", "ﭏ שׁ", "עוִלם 7", "«שלום» <א>",
        "مرحبا 1.5% و 2,000", "Karte 9 שלום 10 Tel", "٠١٢ 345 محمد",
    };
    FontEngine fonts;
    const QList<pdf::PdfSysFont> list = fonts.system_fonts();
    int faces = 0, parts = 0;
    for (const pdf::PdfSysFont& f : list) {
        const int64_t id = fonts.open_face(f.FilePath, f.FaceIndex);
        if (id < 0 || !(fonts.has_character(id, 0x5D0) || fonts.has_character(id, 0x627))) continue;
        ++faces;
        hb_blob_t* blob = hb_blob_create_from_file(f.FilePath.toLocal8Bit().constData());
        hb_face_t* face = hb_face_create(blob, unsigned(f.FaceIndex));
        hb_font_t* font = hb_font_create(face);
        const unsigned upem = hb_face_get_upem(face);
        hb_font_set_scale(font, int(upem), int(upem));
        for (const char* t : texts) {
            const QString text = QString::fromUtf8(t);
            // In the direction of its first strong character, given: the
            // line's runs as they are laid out, each with its direction.
            const pdf::Direction direction =
                pdf::right_to_left(text) ? pdf::Direction::RightToLeft : pdf::Direction::LeftToRight;
            const pdf::LaidLine laid = fonts.lay_out(text, {{id, 10, text.size()}}, direction);
            const std::vector<hb_script_t> scripts = assigned_scripts(text);
            // The clusters from left to right where the algorithm puts them.
            const std::vector<int32_t> places = visual_places(text, laid.rtl);
            int32_t last = -1;
            for (const pdf::LaidRun& run : laid.runs)
                for (const pdf::ShapedGlyph& g : run.glyphs.glyphs) {
                    if (!g.cluster_size) continue;
                    int32_t place = places[g.cluster];
                    for (uint32_t k = g.cluster; k < g.cluster + g.cluster_size; ++k) place = std::min(place, places[k]);
                    EXPECT_GT(place, last) << f.FilePath.toStdString() << " " << t << " cluster at " << g.cluster;
                    last = place;
                }
            for (const pdf::LaidRun& run : laid.runs) {
                // The run in parts of one script whose characters follow
                // one another (runs of a direction side by side are joined
                // into one), each against HarfBuzz's shaping of the part.
                const std::vector<pdf::ShapedGlyph>& glyphs = run.glyphs.glyphs;
                for (size_t first = 0; first < glyphs.size();) {
                    qsizetype from = glyphs[first].cluster, to = from + glyphs[first].cluster_size;
                    size_t end = first + 1;
                    for (; end < glyphs.size(); ++end) {
                        const pdf::ShapedGlyph& g = glyphs[end];
                        if (!g.cluster_size) continue;
                        const qsizetype at = g.cluster, after = at + g.cluster_size;
                        if (scripts[size_t(at)] != scripts[size_t(from)]) break;
                        if (run.rtl ? after == from : at == to) {
                            from = std::min(from, at);
                            to = std::max(to, after);
                        } else {
                            break;
                        }
                    }
                    ++parts;
                    const Reference want = shaped_run_by_harfbuzz(font, text, from, to, scripts[size_t(from)], run.rtl);
                    const std::string where = f.FilePath.toStdString() + " " + t + " part at " + std::to_string(from);
                    EXPECT_EQ(end - first, want.glyphs.size()) << where;
                    for (size_t i = 0; i < want.glyphs.size() && first + i < end; ++i) {
                        SCOPED_TRACE(where + " glyph " + std::to_string(i));
                        const pdf::ShapedGlyph& g = glyphs[first + i];
                        EXPECT_EQ(g.gid, want.glyphs[i]);
                        EXPECT_DOUBLE_EQ(g.advance, std::round(want.advances[i] * 1000000.0 / upem) / 1000.0);
                        EXPECT_EQ(g.x_offset, std::round(want.x_offsets[i] * 1000000.0 / upem) / 1000.0);
                        EXPECT_EQ(g.y_offset, std::round(want.y_offsets[i] * 1000000.0 / upem) / 1000.0);
                        if (g.cluster_size) EXPECT_EQ(g.cluster, want.clusters[i]);
                    }
                    first = end;
                }
            }
        }
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    EXPECT_GT(faces, 3);
    EXPECT_GT(parts, 100);
}

// A paragraph breaks after its spaces and, inside text of a script written
// without spaces, where the line breaking rules allow; never inside a
// cluster of characters.
TEST(FontLayout, AParagraphBreaksWhereItsScriptAllows) {
    struct Case {
        const char* text;
        std::vector<int> breaks;  // where a line may begin (UTF-16 offsets)
    };
    const Case cases[] = {
        {"Karte 9 Wolf", {6, 8}},
        {"Jean-Pierre 12", {12}},
        {"北京市朝阳", {1, 2, 3, 4}},
        {"東京都。", {1, 2}},
        {"ถนนสุขุมวิท", {3}},
        {"e\u0301 x\u0308y", {3}},
    };
    for (const Case& c : cases) {
        const pdf::Paragraph p(QString::fromUtf8(c.text), pdf::Direction::FirstStrong);
        std::vector<int> breaks;
        for (qsizetype i = 1; i < p.text().size(); ++i)
            if (p.may_break(i)) breaks.push_back(int(i));
        EXPECT_EQ(breaks, c.breaks) << c.text;
    }
    const pdf::Paragraph marks(QString::fromUtf8("e\u0301 x\u0308y"), pdf::Direction::FirstStrong);
    EXPECT_FALSE(marks.cluster_start(1));
    EXPECT_TRUE(marks.cluster_start(2));
    EXPECT_FALSE(marks.cluster_start(4));
}
