#include "shared/encodings.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <utility>

namespace encodings {

namespace {

const char* iconv_name(Encoding encoding) {
    switch (encoding) {
    case Encoding::Ascii: return "ASCII";
    case Encoding::MacRoman: return "MACINTOSH";
    case Encoding::WindowsLatin1: return "CP1252";
    default: return nullptr;
    }
}

// One iconv conversion descriptor, closed with its owner.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Room for `more` characters behind the text, growing the capacity by at
// least half so that a text built piece by piece is not copied each time,
// and by exactly what is asked into an empty one.
void make_room(QString* out, qsizetype more) {
    const qsizetype want = out->size() + more;
    if (want <= out->capacity()) return;
    out->reserve(out->capacity() == 0 ? want : std::max(want, out->capacity() + out->capacity() / 2));
}

// Single-byte text to UTF-16 through iconv, appended to *out; a byte iconv
// refuses becomes U+FFFD and decoding goes on with the next byte. Every byte
// is one character, so no state carries from one piece to the next.
void decode_single_byte(iconv_t cd, QByteArrayView bytes, QString* out) {
    make_room(out, bytes.size());
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = static_cast<size_t>(bytes.size());
    while (in_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
        const qsizetype written = qsizetype(sizeof buffer - dst_left);
        out->append(reinterpret_cast<const QChar*>(buffer), written / 2);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: one byte that the encoding does not define.
            out->append(QChar(0xFFFD));
            ++in;
            --in_left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

// Through a Qt decoder, which keeps a character split between pieces.
void decode_qt(QStringDecoder& decoder, QByteArrayView bytes, QString* out) {
    const qsizetype old = out->size();
    const qsizetype most = decoder.requiredSpace(bytes.size());
    make_room(out, most);
    out->resize(old + most);
    QChar* end = decoder.appendToBuffer(out->data() + old, bytes);
    out->truncate(end - out->constData());
}

QByteArray encode_single_byte(const QString& text, const char* name) {
    Iconv cv(name, "UTF-16LE");
    if (!cv.ok()) return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    QByteArray buffer(4096, '\0');
    QByteArray source(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    char* in = source.data();
    size_t in_left = static_cast<size_t>(source.size());
    while (in_left > 0) {
        char* dst = buffer.data();
        size_t dst_left = static_cast<size_t>(buffer.size());
        size_t r = iconv(cv.get(), &in, &in_left, &dst, &dst_left);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(dst_left));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // A character the encoding cannot hold: one UTF-16 unit, or a
            // whole surrogate pair.
            out.append('?');
            size_t skip = 2;
            if (in_left >= 4) {
                const ushort unit = static_cast<uchar>(in[0]) | (static_cast<uchar>(in[1]) << 8);
                if (QChar::isHighSurrogate(unit)) skip = 4;
            }
            skip = std::min(skip, in_left);
            in += skip;
            in_left -= skip;
            iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace

Encoding from_name(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("utf8")) return Encoding::Utf8;
    if (n == QLatin1String("utf16")) return Encoding::Utf16;
    if (n == QLatin1String("ascii")) return Encoding::Ascii;
    if (n == QLatin1String("macroman")) return Encoding::MacRoman;
    if (n == QLatin1String("windowslatin1")) return Encoding::WindowsLatin1;
    return Encoding::Default;
}

struct Decoder::State {
    std::optional<QStringDecoder> qt;     // UTF-8, and UTF-16 once its byte order is known
    std::optional<Iconv> single;          // the single-byte encodings
    QByteArray first;                     // UTF-16: the bytes before the byte order is known
    // UTF-16, whose decoder passes every unit on as it stands: what the
    // units decoded so far say of the text.
    bool utf16 = false;
    bool odd = false;          // an odd number of bytes so far
    bool after_high = false;   // the last unit is a first half of a pair
    bool broken = false;       // a half of a pair stands alone

    explicit State(Encoding e) : utf16(e == Encoding::Utf16) {
        if (const char* name = iconv_name(e))
            single.emplace("UTF-16LE", name);
        else if (!utf16)
            qt.emplace(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    }

    // Follows the pairs through the units just decoded. Most text holds no
    // half of a pair: a run of units is passed over whole when none of it
    // is one, by a test the compiler makes a few wide instructions.
    void check_pairs(QStringView units) {
        constexpr qsizetype run = 64;
        const char16_t* p = units.utf16();
        const char16_t* const end = p + units.size();
        while (p < end) {
            const qsizetype n = std::min<qsizetype>(run, end - p);
            if (!after_high && n == run) {
                unsigned halves = 0;
                for (qsizetype i = 0; i < run; ++i) halves |= (p[i] & 0xF800) == 0xD800;
                if (!halves) {
                    p += run;
                    continue;
                }
            }
            for (const char16_t* const stop = p + n; p < stop; ++p) {
                const QChar c(*p);
                if (after_high) {
                    after_high = false;
                    if (c.isLowSurrogate()) continue;
                    broken = true;
                }
                if (c.isHighSurrogate())
                    after_high = true;
                else if (c.isLowSurrogate())
                    broken = true;
            }
        }
    }
};

Decoder::Decoder(Encoding encoding) : state_(std::make_unique<State>(encoding)) {}
Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

void Decoder::decode(QByteArrayView piece, QString* out) {
    State& s = *state_;
    if (s.single) {
        if (s.single->ok())
            decode_single_byte(s.single->get(), piece, out);
        else
            out->append(QString::fromLatin1(piece));
        return;
    }
    if (s.utf16) s.odd ^= (piece.size() & 1) != 0;
    if (!s.qt) {
        // UTF-16: big-endian after the mark FE FF, little-endian otherwise.
        // A first piece of one byte is kept until the second arrives.
        QByteArray joined;
        if (!s.first.isEmpty() || piece.size() < 2) {
            s.first.append(piece);
            if (s.first.size() < 2) return;
            joined = std::exchange(s.first, QByteArray());
            piece = joined;
        }
        const bool big = static_cast<uchar>(piece[0]) == 0xFE && static_cast<uchar>(piece[1]) == 0xFF;
        s.qt.emplace(big ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                     QStringConverter::Flag::ConvertInitialBom);
    }
    const qsizetype old = out->size();
    decode_qt(*s.qt, piece, out);
    if (s.utf16 && !s.broken) s.check_pairs(QStringView(*out).sliced(old));
}

bool Decoder::valid() const { return !state_->broken; }

bool Decoder::finish() {
    const State& s = *state_;
    return !s.utf16 || (!s.broken && !s.after_high && !s.odd);
}

QString decode(const QByteArray& bytes, Encoding encoding, bool* valid) {
    QString out;
    Decoder decoder(encoding);
    decoder.decode(bytes, &out);
    const bool text = decoder.finish();
    if (valid) *valid = text;
    return out;
}

QByteArray encode(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return encoder.encode(text);
    }
    case Encoding::Ascii:
    case Encoding::MacRoman:
    case Encoding::WindowsLatin1:
        return encode_single_byte(text, iconv_name(encoding));
    case Encoding::Utf8:
    case Encoding::Default:
        break;
    }
    return text.toUtf8();
}

}  // namespace encodings
