#include "variable_data/editor/data_records.h"

#include "shared/helpers.h"
#include "shared/units.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vd::editor {

namespace {

qint64 whole(QStringView text) {
    const double v = std::trunc(Module1::read_number(text));
    if (!(std::fabs(v) < 9.0e18)) return 0;
    return qint64(v);
}

struct KeyItem {
    qsizetype field = 0;  // from 0; negative: no field
    QString pad;
    qsizetype width = 0;
};

// Field `column` (from 0) of a record; empty when it has fewer fields.
QStringView field_view(QStringView record, qsizetype column) {
    if (column < 0) return {};
    qsizetype start = 0;
    for (qsizetype i = 0; i < column; ++i) {
        const qsizetype tab = record.indexOf(QLatin1Char('\t'), start);
        if (tab < 0) return {};
        start = tab + 1;
    }
    const qsizetype end = record.indexOf(QLatin1Char('\t'), start);
    return record.mid(start, end < 0 ? -1 : end - start);
}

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

QString record_field(QStringView record, qsizetype column) { return field_view(record, column).toString(); }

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
    const auto value = [](QStringView record, const KeyItem& k) { return field_view(record, k.field); };

    // One pass for the widths, one for the keys, one sort.
    for (const QString& record : std::as_const(records))
        for (KeyItem& k : items) k.width = std::max(k.width, value(record, k).size());

    const qsizetype n = records.size();
    std::vector<QString> keys(static_cast<size_t>(n));
    std::vector<QString> folded(static_cast<size_t>(n));
    for (qsizetype r = 0; r < n; ++r) {
        QString key;
        for (const KeyItem& k : items) {
            const QStringView v = value(records.at(r), k);
            const qsizetype short_by = k.width - v.size();
            if (short_by > 0 && !k.pad.isEmpty()) {
                key += Module1::replicate(k.pad, short_by);
                key += v;
            } else {
                key += v;
                if (short_by > 0) key += QString(short_by, QLatin1Char(' '));
            }
        }
        folded[size_t(r)] = key.toCaseFolded();
        keys[size_t(r)] = std::move(key);
    }
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&folded](qsizetype a, qsizetype b) {
        return QStringView(folded[size_t(a)]).compare(QStringView(folded[size_t(b)])) < 0;
    });

    QStringList sorted;
    sorted.reserve(n);
    for (const qsizetype r : order) sorted.append(records.at(r) + QLatin1Char('\t') + keys[size_t(r)]);
    records = std::move(sorted);
}

}  // namespace vd::editor
