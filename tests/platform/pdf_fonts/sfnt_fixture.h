#pragma once

// Builds font files for the tests from installed fonts: a collection, a
// variable font and a face whose licence forbids embedding.

#include <QByteArray>
#include <QString>
#include <map>
#include <string>

namespace fixture {

// Tables of a single-face sfnt file, by tag.
using Tables = std::map<std::string, QByteArray>;

Tables read_tables(const QByteArray& font);
// A single-face file from the tables (sorted by tag, 4-byte aligned).
QByteArray write_font(const Tables& tables, uint32_t version = 0x00010000);
// A TrueType collection of the given single-face files.
QByteArray write_collection(const std::vector<QByteArray>& fonts);
// The font with a one-axis (wght 100..900, default 400) variation: an fvar
// with one named instance at 700 and an empty gvar.
QByteArray make_variable(const QByteArray& font);
// The font renamed: family, subfamily "Regular", full and PostScript names
// (Windows Unicode records only).
QByteArray with_family(const QByteArray& font, const QString& family);
// The font wrapped as an uncompressed WOFF file.
QByteArray to_woff(const QByteArray& font);
// The font with its OS/2 fsType set.
QByteArray with_fstype(const QByteArray& font, uint16_t fstype);
// The font with a GSUB whose one feature (ccmp, for every script) draws
// the .notdef glyph as `glyph`.
QByteArray with_notdef_substituted(const QByteArray& font, uint16_t glyph);

}  // namespace fixture
