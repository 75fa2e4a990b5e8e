// The folder listing and the scratch data of the data generator.

#include "data_tools/data_generator_engine.h"

#include "data_tools/output_file.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "shared/units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>

namespace data_tools {

// ---- Folder listing --------------------------------------------------------------

namespace {

// The most names a message spells out.
constexpr qsizetype most_names_shown = 10;

// A name as a message shows it: a line break or a TAB as \n, \r or \t, a
// byte that is not part of a UTF-8 character as \x and its two hexadecimal
// digits.
QString shown_name(QByteArrayView name) {
    QString out;
    for (qsizetype i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? u"\\n" : c == '\r' ? u"\\r" : u"\\t";
            ++i;
            continue;
        }
        const qsizetype length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        const QByteArrayView character = length > 0 && i + length <= name.size() ? name.sliced(i, length) : QByteArrayView();
        const QString decoded = files::decode_name(character);
        if (!character.isEmpty() && decoded.toUtf8() == character) {
            out += decoded;
            i += length;
        } else {
            out += QString::asprintf("\\x%02X", c);
            ++i;
        }
    }
    return out;
}

// The names no record of the listing can hold, for the message.
QString not_listed(QStringList names) {
    std::sort(names.begin(), names.end());
    const qsizetype n = names.size();
    QString text = QStringLiteral("\rWarning : ") + QString::number(n) +
                   (n == 1 ? QStringLiteral(" name is") : QStringLiteral(" names are")) +
                   QStringLiteral(" not listed, as no record can hold a line break, a TAB or bytes that are not "
                                  "UTF-8:");
    for (const QString& name : names.mid(0, most_names_shown)) text += u'\r' + name;
    if (n > most_names_shown)
        text += QStringLiteral("\rand ") + QString::number(n - most_names_shown) + QStringLiteral(" more");
    return text;
}

}  // namespace

Result list_folder(const QString& folder, const QString& ftypes, const QString& output) {
    Result r;
    r.message = unable_to_read(folder);
    // The names as the folder holds them, bytes and all: each is listed by
    // the name that opens it. They are taken before the output is written,
    // so the output's temporary file is never listed; an output chosen
    // inside the folder is listed like the items that were there.
    std::vector<QByteArray> names;
    if (!QFileInfo(folder).isDir()) return r;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return r;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) return r;
    const QFileInfo out_info(output);
    const QByteArray out_name = QFile::encodeName(out_info.fileName());
    if (out_info.absoluteDir() == QDir(QDir(folder).absolutePath()) &&
        std::find(names.begin(), names.end(), out_name) == names.end())
        names.push_back(out_name);

    // Each comma-separated piece an accepted extension exactly as typed.
    const QStringList accepted = ftypes.split(u',');
    // The names that pass, in the order of their text; those no record can
    // hold (a line break or a TAB would make two records or two fields, and
    // bytes that are not UTF-8 would not give the name back once the listing
    // is read as text) are named in the message instead.
    QStringList listed, left_out;
    for (const QByteArray& bytes : names) {
        if (bytes.startsWith('.')) continue;
        const QString name = files::decode_name(bytes);
        if (!ftypes.isEmpty()) {
            const QString ext = files::NameExtension(name);
            const bool wanted = std::any_of(accepted.begin(), accepted.end(), [&](const QString& a) {
                return a.compare(ext, Qt::CaseInsensitive) == 0;
            });
            if (!wanted) continue;
        }
        const bool one_record = QFile::encodeName(name) == bytes && !bytes.contains('\n') &&
                                !bytes.contains('\r') && !bytes.contains('\t');
        if (one_record)
            listed.append(name);
        else
            left_out.append(shown_name(bytes));
    }
    std::stable_sort(listed.begin(), listed.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });

    files::SafeFile out(output);
    if (!out.open()) {
        r.message = error_message(out);
        return r;
    }
    for (const QString& name : listed) {
        if (r.records > 0) out.put('\n');
        out.write(QFile::encodeName(name));
        ++r.records;
    }
    if (!out.commit()) {
        r.message = error_message(out);
        return r;
    }
    r.ok = true;
    r.message = files::FileName(output) + QStringLiteral(" created.");
    if (!left_out.isEmpty()) r.message += not_listed(left_out);
    return r;
}

// ---- Scratch data ------------------------------------------------------------------

QString check_scratch(const QString& setcount) {
    if (Module1::read_number(setcount) < 1) return QStringLiteral("Set count should be atleast 1");
    return {};
}

Result generate_scratch(const std::vector<ScratchRow>& rows, const QString& setcount,
                        const QString& output, Rng& rng, const Yield& yield) {
    Result r;
    if (const QString e = check_scratch(setcount); !e.isEmpty()) {
        r.message = e;
        return r;
    }
    // The pool: every value as many times as the whole part of its quantity;
    // the quantities themselves, fractions and signs kept, add up to T.
    std::vector<QByteArray> values;
    std::vector<quint32> pool;
    double total = 0;
    for (const ScratchRow& row : rows) {
        const double q = Module1::read_number(row.quantity);
        const double times = q >= 1 ? std::floor(q) : 0;
        if (double(pool.size()) + times > double(max_scratch_pool)) {
            r.message = QStringLiteral("The quantities add up to more than ") +
                        QString::number(max_scratch_pool) +
                        QStringLiteral(" values. Please split the scratch data into smaller runs.");
            return r;
        }
        values.push_back(row.value.toUtf8());
        pool.insert(pool.end(), size_t(times), quint32(values.size() - 1));
        total += q;
    }
    // A set writes the first T entries of its order, never more than the pool.
    const size_t per_set = total >= 1 ? size_t(std::min(std::floor(total), double(pool.size()))) : 0;

    files::SafeFile out(output);
    if (!out.open()) {
        r.message = error_message(out);
        return r;
    }
    std::uniform_real_distribution<double> number(0.0, 1.0);
    std::vector<std::pair<double, quint32>> keyed(pool.size());
    const double sets = std::floor(Module1::read_number(setcount));
    qint64 yielded = 0;
    for (double s = 1; s <= sets && !out.failed(); s += 1) {
        // A key for every entry in pool order; the pool takes the order of
        // its keys, and the next set starts from that order.
        for (size_t i = 0; i < pool.size(); ++i) keyed[i] = {number(rng), pool[i]};
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < pool.size(); ++i) pool[i] = keyed[i].second;
        for (size_t i = 0; i < per_set; ++i) {
            if (r.records > 0) out.put('\n');
            out.write(values[pool[i]]);
            ++r.records;
        }
        if (yield && r.records - yielded >= 8192) {
            yield();
            yielded = r.records;
        }
    }
    if (!out.commit()) {
        r.message = error_message(out);
        return r;
    }
    r.ok = true;
    r.message = data_file_created(output);
    return r;
}

}  // namespace data_tools
