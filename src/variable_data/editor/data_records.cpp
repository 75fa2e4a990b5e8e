#include "variable_data/editor/data_records.h"

#include "shared/helpers.h"
#include "shared/units.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <cmath>
#include <vector>

namespace vd::editor {

namespace {

qint64 whole(QStringView text) {
    const double v = std::trunc(Module1::read_number(text));
    if (!(std::fabs(v) < 9.0e18)) return 0;
    return qint64(v);
}

// Runs work(begin, end) over 0..n in a few parts at once, on the worker
// threads the machine has (the calling thread takes the first part), and
// returns when all parts are done. Small counts stay on the calling thread.
template <class Work>
void in_parts(qsizetype n, Work work) {
    const qsizetype parts =
        n < 50000 ? 1 : std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> threads;
    for (qsizetype p = 1; p < parts; ++p)
        threads.emplace_back([&work, n, parts, p] { work(n * p / parts, n * (p + 1) / parts); });
    work(0, n / parts);
    for (std::thread& t : threads) t.join();
}

struct KeyItem {
    qsizetype field = 0;  // from 0; negative: no field
    QString pad;
    qsizetype width = 0;
};

}  // namespace

QList<qint64> listed_records(const QString& framed_list, qint64 count) {
    QList<qint64> out;
    QStringView rest(framed_list);
    if (rest.startsWith(QLatin1Char(','))) rest = rest.mid(1);
    if (rest.endsWith(QLatin1Char(','))) rest.chop(1);
    if (rest.isEmpty()) return out;
    for (const QStringView item : rest.tokenize(QLatin1Char(','))) {
        const qint64 r = whole(item);
        if (r >= 1 && r <= count) out.append(r);
    }
    return out;
}

QString record_field(QStringView record, qsizetype column) { return Module1::tab_field(record, column).toString(); }

QString updated_record(const QStringList& cells, const QString& old_record) {
    QString record = cells.join(QLatin1Char('\t'));
    record.replace(QLatin1String("["), QLatin1String("(("));
    record.replace(QLatin1String("]"), QLatin1String("))"));
    // The old record's fields from the first one the row does not hold.
    qsizetype start = 0;
    for (qsizetype i = 0; i < cells.size() && start >= 0; ++i) {
        const qsizetype tab = old_record.indexOf(QLatin1Char('\t'), start);
        start = tab < 0 ? -1 : tab + 1;
    }
    if (start >= 0 && !cells.isEmpty()) {
        record += QLatin1Char('\t');
        record += QStringView(old_record).mid(start);
    }
    return record;
}

QString saved_record(QString record) {
    record.replace(QLatin1String("(("), QLatin1String("["));
    record.replace(QLatin1String("))"), QLatin1String("]"));
    return record;
}

void sort_records(QStringList& records, const QString& key_text) {
    std::vector<KeyItem> items;
    for (const QString& item : key_text.split(QLatin1Char(';'))) {
        KeyItem k;
        k.field = whole(item.section(QLatin1Char(','), 0, 0)) - 1;
        k.pad = item.section(QLatin1Char(','), 1, 1);
        items.push_back(k);
    }
    const auto value = [](QStringView record, const KeyItem& k) { return Module1::tab_field(record, k.field); };

    // One pass for the widths, one for the keys, one sort.
    for (const QString& record : std::as_const(records))
        for (KeyItem& k : items) k.width = std::max(k.width, value(record, k).size());

    // Every key goes into one buffer, key r from offset[r] to offset[r + 1].
    const qsizetype n = records.size();
    qsizetype total_width = 0;
    for (const KeyItem& k : items) total_width += k.width * std::max<qsizetype>(1, k.pad.size());
    QString keys;
    keys.reserve(n * total_width);
    std::vector<qsizetype> offset(static_cast<size_t>(n) + 1);
    for (qsizetype r = 0; r < n; ++r) {
        offset[size_t(r)] = keys.size();
        for (const KeyItem& k : items) {
            const QStringView v = value(records.at(r), k);
            const qsizetype short_by = k.width - v.size();
            if (short_by > 0 && !k.pad.isEmpty()) {
                for (qsizetype i = 0; i < short_by; ++i) keys += k.pad;
                keys += v;
            } else {
                keys += v;
                if (short_by > 0) keys.append(QString(short_by, QLatin1Char(' ')));
            }
        }
    }
    offset[size_t(n)] = keys.size();

    // The keys compared ignoring letter case: folded once. Folding keeps the
    // length of nearly every text; where it does not, key by key.
    QString folded = keys.toCaseFolded();
    std::vector<qsizetype> folded_offset;
    if (folded.size() != keys.size()) {
        folded.clear();
        folded_offset.resize(static_cast<size_t>(n) + 1);
        for (qsizetype r = 0; r < n; ++r) {
            folded_offset[size_t(r)] = folded.size();
            folded += QStringView(keys).mid(offset[size_t(r)], offset[size_t(r) + 1] - offset[size_t(r)]).toString().toCaseFolded();
        }
        folded_offset[size_t(n)] = folded.size();
    }
    const std::vector<qsizetype>& fo = folded_offset.empty() ? offset : folded_offset;
    const auto folded_key = [&folded, &fo](qsizetype r) {
        return QStringView(folded).mid(fo[size_t(r)], fo[size_t(r) + 1] - fo[size_t(r)]);
    };

    // Sorted by key, then by place: a total order, so equal keys keep their
    // order. The first four characters of a key, packed into a number, decide
    // most comparisons without reading the key.
    struct Item {
        quint64 prefix;
        qsizetype index;
    };
    std::vector<Item> order(static_cast<size_t>(n));
    for (qsizetype r = 0; r < n; ++r) {
        const QStringView k = folded_key(r);
        quint64 prefix = 0;
        for (qsizetype i = 0; i < 4; ++i) prefix = (prefix << 16) | (i < k.size() ? k.at(i).unicode() : 0);
        order[size_t(r)] = {prefix, r};
    }
    const auto before = [&folded_key](const Item& a, const Item& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const int c = folded_key(a.index).compare(folded_key(b.index));
        return c != 0 ? c < 0 : a.index < b.index;
    };
    // Parts sorted at once, then merged pairwise.
    std::vector<qsizetype> bounds;
    std::mutex bounds_lock;
    in_parts(n, [&](qsizetype begin, qsizetype end) {
        std::sort(order.begin() + begin, order.begin() + end, before);
        const std::lock_guard<std::mutex> hold(bounds_lock);
        bounds.push_back(begin);
    });
    std::sort(bounds.begin(), bounds.end());
    bounds.push_back(n);
    while (bounds.size() > 2) {
        std::vector<qsizetype> merged{0};
        std::vector<std::thread> threads;
        for (size_t i = 0; i + 2 < bounds.size(); i += 2) {
            const qsizetype a = bounds[i], m = bounds[i + 1], e = bounds[i + 2];
            threads.emplace_back([&order, &before, a, m, e] {
                std::inplace_merge(order.begin() + a, order.begin() + m, order.begin() + e, before);
            });
            merged.push_back(e);
        }
        if (bounds.size() % 2 == 0) merged.push_back(bounds.back());
        for (std::thread& t : threads) t.join();
        bounds = std::move(merged);
    }

    // Each record with its key as a new last field, in the new order.
    std::vector<QString> sorted(static_cast<size_t>(n));
    in_parts(n, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const qsizetype r = order[size_t(i)].index;
            const QString& record = records.at(r);
            const QStringView key = QStringView(keys).mid(offset[size_t(r)], offset[size_t(r) + 1] - offset[size_t(r)]);
            QString& out = sorted[size_t(i)];
            out.reserve(record.size() + 1 + key.size());
            out += record;
            out += QLatin1Char('\t');
            out += key;
        }
    });
    QStringList result;
    result.reserve(n);
    for (QString& record : sorted) result.append(std::move(record));
    records = std::move(result);
}

}  // namespace vd::editor
