// Helpers that every tool of the data generator shares.

#include "data_tools/data_generator_engine.h"

#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "shared/words.h"

#include <QFileInfo>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace data_tools {

// Digits build up as an unsigned magnitude, and the sign is applied only at the end, so both
// 64-bit limits can be reached without signed overflow.
ExactNumber exact_number(QStringView text) {
    const Module1::DecimalText d = Module1::decimal_text(text);
    ExactNumber n;
    // Magnitudes up to 2^63 (one more than the largest positive value, so
    // the smallest negative one is exact).
    constexpr quint64 limit = quint64(1) << 63;
    quint64 v = 0;
    for (QChar c : d.whole) {
        const quint64 digit = c.unicode() - u'0';
        // Tests before multiplying, so v never passes limit. With v at 922337203685477580, a next
        // digit 8 gives exactly 2^63, while a 9 lowers the quotient to 922337203685477579 and
        // saturates.
        if (v > (limit - digit) / 10) {
            v = limit;
            n.fits = false;
            break;
        }
        v = v * 10 + digit;
    }
    // "1.00" leaves this false; "-0.5" gives whole 0 with it true.
    for (QChar c : d.fraction) n.fraction = n.fraction || c != u'0';
    if (d.negative) {
        // Negating 2^63 as a qint64 would overflow, so the minimum is returned directly.
        n.whole = v >= limit ? std::numeric_limits<qint64>::min() : -qint64(v);
    } else {
        n.fits = n.fits && v < limit;
        n.whole = v >= limit ? std::numeric_limits<qint64>::max() : qint64(v);
    }
    return n;
}

qint64 whole_number(QStringView text) { return exact_number(text).whole; }

// "cards.v2.csv" gives "cards", and a name starting with "." gives an empty base.
QString base_name(const QString& path) {
    const QString name = files::FileName(path);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// Comparing device and inode also catches hard links and different spellings of one path. A
// missing file gives false, so a new output passes the tools' input check.
bool same_file(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString output_among_inputs_message() {
    return QStringLiteral("The output file must differ from the input files.");
}

QString data_file_created(const QString& path) {
    return QStringLiteral("Data file ") + files::FileName(path) + QStringLiteral(" created.");
}

bool is_blank(QByteArrayView line) {
    bool wide = false;
    for (char c : line) {
        switch (c) {
            case ' ': case '\t': case '\n': case '\r': case '\v': case '\f':
                break;
            default:
                // An ASCII character that is not blank settles it, so most text lines skip the
                // UTF-8 decoding below.
                if (static_cast<unsigned char>(c) < 0x80) return false;
                wide = true;
        }
    }
    // Only bytes of wider characters besides the blanks: they may be white
    // space too (a no-break space, say).
    return !wide || QString::fromUtf8(line).trimmed().isEmpty();
}

QString check_readable(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    int error = 0;
    // The || stops at the first failing call, so errno belongs to that call.
    if (::stat(name.constData(), &st) != 0 || ::access(name.constData(), R_OK) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    return error ? unable_to_read(path, encodings::ReadFault::system(error, false)) : QString();
}

bool copy_text(LineReader& in, files::SafeFile& out, const Yield& after_block) {
    QByteArrayView block;
    // A failed write ends the loop too, yet the result reports only on the input; append_files
    // learns of it when finish commits out.
    while (in.next_block(&block) && out.write(block))
        if (after_block) after_block();
    return !in.failed();
}

}  // namespace data_tools
