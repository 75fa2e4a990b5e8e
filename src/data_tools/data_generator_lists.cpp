// The folder listing and the scratch data of the data generator.

#include "data_tools/data_generator_engine.h"

#include "data_tools/output_file.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "shared/units.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace data_tools {

// ---- Folder listing --------------------------------------------------------------

Result list_folder(const QString& folder, const QString& ftypes, const QString& output) {
    Result r;
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable()) {
        r.message = unable_to_read(folder);
        return r;
    }
    // The names are taken before the output is written, so the output's
    // temporary file is never listed; an output chosen inside the folder is
    // listed like the items that were there.
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
    const QFileInfo out_info(output);
    if (out_info.absoluteDir() == QDir(dir.absolutePath()) && !names.contains(out_info.fileName()))
        names.append(out_info.fileName());
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });

    // Each comma-separated piece an accepted extension exactly as typed.
    const QStringList accepted = ftypes.split(u',');
    files::SafeFile out(output);
    if (!out.open()) {
        r.message = error_message(out);
        return r;
    }
    for (const QString& name : names) {
        if (name.startsWith(u'.')) continue;
        if (!ftypes.isEmpty()) {
            const QString ext = files::NameExtension(name);
            const bool listed = std::any_of(accepted.begin(), accepted.end(), [&](const QString& a) {
                return a.compare(ext, Qt::CaseInsensitive) == 0;
            });
            if (!listed) continue;
        }
        if (r.records > 0) out.put('\n');
        out.write(name.toUtf8());
        ++r.records;
    }
    if (!out.commit()) {
        r.message = error_message(out);
        return r;
    }
    r.ok = true;
    r.message = files::FileName(output) + QStringLiteral(" created.");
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
