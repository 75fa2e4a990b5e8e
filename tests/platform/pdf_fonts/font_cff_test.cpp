// The CIDs of CID-keyed CFF programs, which the content shows instead of glyph ids.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/pdf/font_engine.h"
#include "platform/pdf/font_face.h"

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

// A minimal CFF with four glyphs and the given charset bytes; with cid_keyed
// false the Top DICT has no ROS.
std::vector<uint8_t> cff(const std::vector<uint8_t>& charset, bool cid_keyed) {
    std::vector<uint8_t> dict;
    if (cid_keyed) dict = {139, 139, 139, 12, 30};
    const uint32_t dict_len = uint32_t(dict.size()) + 12;
    const uint32_t charset_at = 4 + 6 + 5 + dict_len + 2 + 2;
    const uint32_t charstrings_at = charset_at + uint32_t(charset.size());
    dict.push_back(29);
    put32(dict, charset_at);
    dict.push_back(15);
    dict.push_back(29);
    put32(dict, charstrings_at);
    dict.push_back(17);
    std::vector<uint8_t> v = {1, 0, 4, 1};
    v.insert(v.end(), {0, 1, 1, 1, 2, 'A'});                     // Name INDEX
    v.insert(v.end(), {0, 1, 1, 1, uint8_t(1 + dict.size())});  // Top DICT INDEX
    v.insert(v.end(), dict.begin(), dict.end());
    v.insert(v.end(), {0, 0, 0, 0});                             // String and global subroutine INDEXes
    v.insert(v.end(), charset.begin(), charset.end());
    v.insert(v.end(), {0, 4, 1, 1, 2, 3, 4, 5, 14, 14, 14, 14});  // CharStrings INDEX
    return v;
}

}  // namespace

TEST(CffCids, CharsetFormatsOfCidKeyedFonts) {
    using pdf::fontdetail::cff_cids;
    struct Case {
        std::vector<uint8_t> charset;
        std::vector<uint16_t> cids;
    } cases[] = {
        {{0, 0, 7, 0, 9, 0, 200}, {0, 7, 9, 200}},
        {{1, 0, 50, 2}, {0, 50, 51, 52}},
        {{1, 0, 50, 0, 0x10, 0x00, 1}, {0, 50, 0x1000, 0x1001}},
        {{2, 0, 100, 0, 2}, {0, 100, 101, 102}},
    };
    for (const Case& c : cases) {
        const auto bytes = cff(c.charset, true);
        EXPECT_EQ(cff_cids(bytes.data(), bytes.size()), c.cids);
    }
    // Name-keyed programs keep glyph ids.
    const auto named = cff({2, 0, 100, 0, 2}, false);
    EXPECT_TRUE(cff_cids(named.data(), named.size()).empty());
    // Truncated or broken data reads as nothing, never out of bounds.
    const auto full = cff({0, 0, 7, 0, 9, 0, 200}, true);
    for (size_t cut = 0; cut < full.size() - 12; ++cut) EXPECT_TRUE(cff_cids(full.data(), cut).empty()) << cut;
    std::vector<uint8_t> broken = full;
    broken[4 + 6 + 5 + 5] = 255;  // an invalid operand byte in the Top DICT
    EXPECT_TRUE(cff_cids(broken.data(), broken.size()).empty());
}

TEST(CffCids, NameKeyedOpenTypeFontsShowGlyphIds) {
    pdf::FontEngine fonts;
    for (const auto& f : fonts.system_fonts()) {
        if (!f.FilePath.endsWith(".otf", Qt::CaseInsensitive)) continue;
        const int64_t id = fonts.open_face(f.FilePath, f.FaceIndex);
        ASSERT_GE(id, 0);
        for (const auto& g : (*fonts.shape(id, "Abc")).glyphs) EXPECT_EQ(g.cid, g.gid) << f.FilePath.toStdString();
        return;
    }
    GTEST_SKIP() << "no CFF OpenType font installed";
}
