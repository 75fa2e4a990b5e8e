#include "sfnt_fixture.h"

#include <vector>

namespace fixture {

namespace {

uint32_t be32(const QByteArray& b, qsizetype at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint16_t be16(const QByteArray& b, qsizetype at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); }
void put16(QByteArray& b, uint16_t v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}
void put32(QByteArray& b, uint32_t v) {
    put16(b, uint16_t(v >> 16));
    put16(b, uint16_t(v & 0xFFFF));
}
void pad4(QByteArray& b) {
    while (b.size() % 4) b.append('\0');
}
uint32_t checksum(const QByteArray& t) {
    QByteArray p = t;
    pad4(p);
    uint32_t sum = 0;
    for (qsizetype i = 0; i < p.size(); i += 4) sum += be32(p, i);
    return sum;
}

// Table directory for tables placed at absolute offset `data_at`.
QByteArray directory(const Tables& tables, uint32_t version, uint32_t data_at, QByteArray& data) {
    QByteArray dir;
    const uint16_t n = uint16_t(tables.size());
    uint16_t pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    put32(dir, version);
    put16(dir, n);
    put16(dir, uint16_t(pow2 * 16));
    put16(dir, log2);
    put16(dir, uint16_t(n * 16 - pow2 * 16));
    for (const auto& [tag, body] : tables) {
        dir.append(tag.data(), 4);
        put32(dir, checksum(body));
        put32(dir, data_at + uint32_t(data.size()));
        put32(dir, uint32_t(body.size()));
        data.append(body);
        pad4(data);
    }
    return dir;
}

}  // namespace

Tables read_tables(const QByteArray& font) {
    Tables t;
    const uint16_t n = be16(font, 4);
    for (uint16_t i = 0; i < n; ++i) {
        const qsizetype rec = 12 + 16 * i;
        const std::string tag = font.mid(rec, 4).toStdString();
        t[tag] = font.mid(be32(font, rec + 8), be32(font, rec + 12));
    }
    return t;
}

QByteArray write_font(const Tables& tables, uint32_t version) {
    QByteArray data;
    const uint32_t header = 12 + 16 * uint32_t(tables.size());
    QByteArray dir = directory(tables, version, header, data);
    return dir + data;
}

QByteArray write_collection(const std::vector<QByteArray>& fonts) {
    std::vector<Tables> faces;
    for (const QByteArray& f : fonts) faces.push_back(read_tables(f));
    uint32_t at = 12 + 4 * uint32_t(faces.size());
    std::vector<uint32_t> dir_at;
    for (const Tables& t : faces) {
        dir_at.push_back(at);
        at += 12 + 16 * uint32_t(t.size());
    }
    QByteArray out("ttcf", 4);
    put32(out, 0x00010000);
    put32(out, uint32_t(faces.size()));
    for (uint32_t d : dir_at) put32(out, d);
    QByteArray data;
    QByteArray dirs;
    for (const Tables& t : faces) dirs += directory(t, 0x00010000, at, data);
    return out + dirs + data;
}

QByteArray make_variable(const QByteArray& font) {
    Tables t = read_tables(font);
    const uint16_t glyphs = be16(t.at("maxp"), 4);
    QByteArray fvar;
    put16(fvar, 1);
    put16(fvar, 0);
    put16(fvar, 16);  // axes array offset
    put16(fvar, 2);
    put16(fvar, 1);   // axis count
    put16(fvar, 20);  // axis size
    put16(fvar, 1);   // instance count
    put16(fvar, 8);   // instance size
    fvar.append("wght", 4);
    put32(fvar, 100u << 16);
    put32(fvar, 400u << 16);
    put32(fvar, 900u << 16);
    put16(fvar, 0);
    put16(fvar, 2);   // axis name: the subfamily name
    put16(fvar, 2);   // instance name
    put16(fvar, 0);
    put32(fvar, 700u << 16);
    QByteArray gvar;
    const uint32_t data_at = 20 + 2 * (uint32_t(glyphs) + 1);
    put16(gvar, 1);
    put16(gvar, 0);
    put16(gvar, 1);   // axis count
    put16(gvar, 0);   // shared tuples
    put32(gvar, data_at);
    put16(gvar, glyphs);
    put16(gvar, 0);   // short offsets
    put32(gvar, data_at);
    for (uint32_t i = 0; i <= glyphs; ++i) put16(gvar, 0);
    t["fvar"] = fvar;
    t["gvar"] = gvar;
    return write_font(t);
}

QByteArray with_family(const QByteArray& font, const QString& family) {
    Tables t = read_tables(font);
    QString ps = family;
    ps.remove(' ');
    const std::pair<uint16_t, QString> names[] = {{1, family}, {2, "Regular"}, {4, family}, {6, ps}};
    QByteArray strings;
    QByteArray name;
    put16(name, 0);
    put16(name, uint16_t(std::size(names)));
    put16(name, uint16_t(6 + 12 * std::size(names)));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text) put16(utf16, c.unicode());
        put16(name, 3);
        put16(name, 1);
        put16(name, 0x409);
        put16(name, id);
        put16(name, uint16_t(utf16.size()));
        put16(name, uint16_t(strings.size()));
        strings += utf16;
    }
    t["name"] = name + strings;
    return write_font(t);
}

QByteArray to_woff(const QByteArray& font) {
    const Tables t = read_tables(font);
    const uint32_t header = 44 + 20 * uint32_t(t.size());
    QByteArray dir, data;
    uint32_t sfnt_size = 12 + 16 * uint32_t(t.size());
    for (const auto& [tag, body] : t) {
        dir.append(tag.data(), 4);
        put32(dir, header + uint32_t(data.size()));
        put32(dir, uint32_t(body.size()));
        put32(dir, uint32_t(body.size()));
        put32(dir, checksum(body));
        data.append(body);
        pad4(data);
        sfnt_size += (uint32_t(body.size()) + 3) & ~3u;
    }
    QByteArray out("wOFF", 4);
    put32(out, 0x00010000);
    put32(out, header + uint32_t(data.size()));
    put16(out, uint16_t(t.size()));
    put16(out, 0);
    put32(out, sfnt_size);
    put16(out, 1);
    put16(out, 0);
    for (int i = 0; i < 5; ++i) put32(out, 0);  // no metadata, no private data
    return out + dir + data;
}

QByteArray with_fstype(const QByteArray& font, uint16_t fstype) {
    Tables t = read_tables(font);
    QByteArray& os2 = t.at("OS/2");
    os2[8] = char(fstype >> 8);
    os2[9] = char(fstype & 0xFF);
    return write_font(t);
}

QByteArray with_notdef_substituted(const QByteArray& font, uint16_t glyph) {
    Tables t = read_tables(font);
    // GSUB: script DFLT (its default language system) with one feature,
    // ccmp, of one lookup: a single substitution of glyph 0 by `glyph`.
    QByteArray g;
    put32(g, 0x00010000);
    put16(g, 10);  // script list
    put16(g, 30);  // feature list
    put16(g, 44);  // lookup list
    // Script list (at 10): one record, the script at 8 from it.
    put16(g, 1);
    g.append("DFLT", 4);
    put16(g, 8);
    put16(g, 4);       // script: default language system at 4
    put16(g, 0);       // no other language systems
    put16(g, 0);       // language system: no lookup order
    put16(g, 0xFFFF);  // no required feature
    put16(g, 1);
    put16(g, 0);  // feature 0
    // Feature list (at 30): one record, the feature at 8 from it.
    put16(g, 1);
    g.append("ccmp", 4);
    put16(g, 8);
    put16(g, 0);  // no parameters
    put16(g, 1);
    put16(g, 0);  // lookup 0
    // Lookup list (at 44): one lookup at 4 from it.
    put16(g, 1);
    put16(g, 4);
    put16(g, 1);  // single substitution
    put16(g, 0);  // no flags
    put16(g, 1);
    put16(g, 8);  // its subtable, at 8 from the lookup
    put16(g, 1);  // format 1: glyph + delta
    put16(g, 6);  // coverage at 6 from the subtable
    put16(g, glyph);
    put16(g, 1);  // coverage format 1: one glyph, 0
    put16(g, 1);
    put16(g, 0);
    t["GSUB"] = g;
    return write_font(t);
}

}  // namespace fixture
