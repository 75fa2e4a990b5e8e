#include "shared/encodings.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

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

// One iconv conversion descriptor for the length of one call.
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

// Single-byte text to UTF-16 through iconv; a byte iconv refuses becomes
// U+FFFD and decoding goes on with the next byte.
QString decode_single_byte(const QByteArray& bytes, const char* name) {
    Iconv cv("UTF-16LE", name);
    if (!cv.ok()) return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    QByteArray buffer(4096, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t in_left = static_cast<size_t>(bytes.size());
    while (in_left > 0) {
        char* dst = buffer.data();
        size_t dst_left = static_cast<size_t>(buffer.size());
        size_t r = iconv(cv.get(), &in, &in_left, &dst, &dst_left);
        const qsizetype written = buffer.size() - static_cast<qsizetype>(dst_left);
        out.append(reinterpret_cast<const QChar*>(buffer.constData()), written / 2);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: one byte that the encoding does not define.
            out.append(QChar(0xFFFD));
            ++in;
            --in_left;
            iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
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

QString decode_qt(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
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

QString decode(const QByteArray& bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16: {
        const bool big = bytes.size() >= 2 && static_cast<uchar>(bytes[0]) == 0xFE &&
                         static_cast<uchar>(bytes[1]) == 0xFF;
        return decode_qt(bytes, big ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    }
    case Encoding::Ascii:
    case Encoding::MacRoman:
    case Encoding::WindowsLatin1:
        return decode_single_byte(bytes, iconv_name(encoding));
    case Encoding::Utf8:
    case Encoding::Default:
        break;
    }
    return decode_qt(bytes, QStringConverter::Utf8);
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
