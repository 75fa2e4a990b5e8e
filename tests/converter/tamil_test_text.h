#pragma once

// Texts of the converter tests written as lists of numbers: code points of a
// Unicode or TACE16 text, byte values of a TAM text. Failures print them in
// hex.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <ostream>
#include <vector>

namespace tamiltest {

// Code points or byte values, printed in hex.
struct Codes {
    std::vector<unsigned> v;
    Codes() = default;
    Codes(std::initializer_list<unsigned> list) : v(list) {}
    explicit Codes(std::vector<unsigned> values) : v(std::move(values)) {}
    bool operator==(const Codes& o) const { return v == o.v; }
    friend std::ostream& operator<<(std::ostream& os, const Codes& c) {
        os << '{';
        for (std::size_t i = 0; i < c.v.size(); ++i) os << (i ? " " : "") << std::hex << c.v[i] << std::dec;
        return os << '}';
    }
};

inline QString text(const Codes& c) {
    QString out;
    for (unsigned cp : c.v) out += QStringView(QChar::fromUcs4(char32_t(cp)));
    return out;
}

inline QByteArray bytes(const Codes& c) {
    QByteArray out;
    for (unsigned b : c.v) out.append(char(b));
    return out;
}

inline Codes codes(const QString& s) {
    std::vector<unsigned> v;
    for (char32_t u : s.toUcs4()) v.push_back(unsigned(u));
    return Codes(std::move(v));
}

inline Codes codes(const QByteArray& b) {
    std::vector<unsigned> v;
    for (char c : b) v.push_back(static_cast<unsigned char>(c));
    return Codes(std::move(v));
}

// A page of Tamil prose (UTF-8 file of the test data).
inline QString prose() {
    QFile f(QStringLiteral(KELVORY_TEST_DATA "/data/tamil_prose.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace tamiltest
