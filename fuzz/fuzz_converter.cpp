// Fuzzes the Tamil conversions on arbitrary input: the bytes as TAM text,
// and the same bytes as UTF-16 (lone surrogates included) as Unicode and as
// TACE16 text, with and without a byte-order mark to skip. Every walk must
// stay inside its tables (the sanitizers watch), and a TAM output holds a
// zero byte only where the input held the character U+0000.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "converter/tamil_engine.h"

namespace {

void check_tam(const QString& in, const QByteArray& out) {
    if (out.contains('\0') && !in.contains(QChar(0))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool flag = size > 0 && (data[0] & 1);
    if (tamil::tam_tac(bytes, flag).contains(QChar::ReplacementCharacter)) std::abort();
    if (tamil::tam_tau(bytes, !flag).contains(QChar::ReplacementCharacter)) std::abort();

    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, std::size_t(text.size()) * 2);
    const auto target = static_cast<tamil::TamFor>(size % 3);
    tamil::tau_tac(text, flag);
    tamil::tac_tau(text, !flag);
    check_tam(text, tamil::tau_tam(text, flag, target));
    check_tam(text, tamil::tac_tam(text, !flag, target));
    return 0;
}
