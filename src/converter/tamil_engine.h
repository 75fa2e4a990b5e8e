#pragma once

// The Tamil encoding conversions between TAM (8-bit glyph bytes of TAM fonts,
// in visual order), Unicode Tamil (logical order) and TACE16 (one
// private-use code per syllable), and the hex code texts of the code tables.
//
// Every conversion is a walk over its input: one pass per character (a TAM
// input per byte), each pass classifying the character by the code tables
// (tamil_tables.h) and appending what its rule writes. The functions keep
// no state and touch no widget: safe on any thread.
//
// Progress: a conversion of n characters calls progress(done) before the
// passes that start at a multiple of n / 100 (whole part), or before every
// pass when n is below 100; a multiple that a pass of several characters
// jumps over is not reported. The callback may yield to the event loop.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <variant>

namespace tamil {

// The value of a code text: the first, second and third characters and the
// last one taken as hex digits (letter case ignored; a missing character or
// one that is no hex digit counts -1), 4096·d1 + 256·d2 + 16·d3 + d4. Four
// digits give their value; "e21" gives 0xE211; "" gives -4369.
qint64 bit16v(QStringView code);
// The character of the code text's value; U+FFFD for a value that is no
// Unicode scalar value.
QString bit16(QStringView code);
// The four-digit lower-case code text of a number (a fraction is dropped);
// nullopt for a value outside 0 to 65535.
std::optional<QString> bit16s(double value);

// A converter text: Unicode text (TACE16 codes are characters of Unicode's
// private use area) or TAM glyph bytes.
using Text = std::variant<QString, QByteArray>;

using Progress = std::function<void(qint64 done)>;

// Which single-byte encoding a TAM output is meant for: it decides the
// bytes of the typographic quotes and the middle dot.
enum class TamFor { MacRoman, WindowsLatin1, Other };

// From TAM. replace_hyphen writes "-" for "&".
QString tam_tac(const QByteArray& tam, bool replace_hyphen, const Progress& progress = {});
QString tam_tau(const QByteArray& tam, bool replace_hyphen, const Progress& progress = {});

// From Unicode Tamil and from TACE16. skip_mark: the first character, when
// it is U+FEFF or U+FFFE, is a byte-order mark and produces nothing.
QString tau_tac(const QString& text, bool skip_mark, const Progress& progress = {});
QByteArray tau_tam(const QString& text, bool skip_mark, TamFor target, const Progress& progress = {});
QByteArray tac_tam(const QString& text, bool skip_mark, TamFor target, const Progress& progress = {});
QString tac_tau(const QString& text, bool skip_mark, const Progress& progress = {});

}  // namespace tamil
