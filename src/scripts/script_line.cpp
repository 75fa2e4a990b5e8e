#include "scripts/script_line.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/text_fields.h"
#include "shared/units.h"

namespace scripts {

bool recording() { return Module1::run_mode.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0; }
bool replaying() { return Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0; }

// ---- Items ------------------------------------------------------------------------

QList<Item> split_items(const QString& line) {
    QList<Item> items;
    const QStringList pieces = line.split(QLatin1Char('|'));
    items.reserve(pieces.size());
    for (const QString& piece : pieces) {
        Item item;
        const qsizetype first = piece.indexOf(QLatin1Char('~'));
        if (first < 0) {
            item.key = piece;
        } else {
            item.key = piece.left(first);
            const qsizetype second = piece.indexOf(QLatin1Char('~'), first + 1);
            item.value = second < 0 ? piece.mid(first + 1) : piece.mid(first + 1, second - first - 1);
        }
        items.append(item);
    }
    return items;
}

int popup_index(const QString& value) {
    const double v = std::trunc(Module1::read_number(value));
    if (!std::isfinite(v)) return 0;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// ---- Keys -------------------------------------------------------------------------

Key text_key(const QString& key, const QString& name, QLineEdit* field) {
    return {key, name, [field] { return field->text(); },
            [field](const QString& value) {
                // A script line can carry a longer text than a line field
                // holds by default.
                Module1::keep_whole_text(field);
                field->setText(value);
                field->update();
            }};
}

Key check_key(const QString& key, const QString& name, QAbstractButton* box) {
    return {key, name, [box] { return Module1::one_zero(box->isChecked()); },
            [box](const QString& value) {
                box->setChecked(Module1::true_false(value));
                box->update();
            }};
}

Key row_key(const QString& key, const QString& name, QComboBox* popup) {
    return {key, name, [popup] { return QString::number(popup->currentIndex()); },
            [popup](const QString& value) {
                const int row = popup_index(value);
                // A row the popup does not have (a script written with other
                // sets or colours) leaves the popup as it is.
                if (row < -1 || row >= popup->count()) return;
                popup->setCurrentIndex(row);
                popup->update();
            }};
}

namespace {

KeyTable::iterator find_key(KeyTable& keys, const QString& key) {
    return std::find_if(keys.begin(), keys.end(),
                        [&](const Key& k) { return k.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void move_to(KeyTable& keys, const QString& key, const QString& anchor, bool after) {
    auto from = find_key(keys, key);
    if (from == keys.end() || find_key(keys, anchor) == keys.end()) return;
    Key moved = std::move(*from);
    keys.erase(from);
    auto at = find_key(keys, anchor);
    keys.insert(after ? at + 1 : at, std::move(moved));
}

}  // namespace

KeyTable in_order(const KeyTable& pool, const QStringList& order) {
    KeyTable keys;
    keys.reserve(static_cast<size_t>(order.size()));
    for (const QString& name : order) {
        const auto k = std::find_if(pool.begin(), pool.end(),
                                    [&](const Key& key) { return key.key.compare(name, Qt::CaseInsensitive) == 0; });
        if (k != pool.end()) keys.push_back(*k);
    }
    return keys;
}

void move_before(KeyTable& keys, const QString& key, const QString& anchor) { move_to(keys, key, anchor, false); }
void move_after(KeyTable& keys, const QString& key, const QString& anchor) { move_to(keys, key, anchor, true); }

// ---- Writing ------------------------------------------------------------------------

QString line_of(const KeyTable& keys, LastBar bar) {
    QString line;
    for (size_t i = 0; i < keys.size(); ++i) {
        line += keys[i].key + u'~' + keys[i].read();
        if (i + 1 < keys.size() || bar == LastBar::Yes) line += u'|';
    }
    return line;
}

void write_step(const QString& window, const KeyTable& keys, LastBar bar) {
    if (!Module1::script_file_out) return;
    QTextStream& out = *Module1::script_file_out;
    out << window << '\n' << line_of(keys, bar) << '\n';
    out.flush();
}

// ---- Reading ------------------------------------------------------------------------

QString read_line() {
    if (!Module1::script_file || Module1::script_file->atEnd()) return QString();
    return Module1::script_file->readLine();
}

void apply_line(const QString& line, const KeyTable& keys, const ApplyOptions& options) {
    struct Step {
        size_t key;
        QString value;
    };
    std::vector<Step> steps;
    for (const Item& item : split_items(line)) {
        for (size_t k = 0; k < keys.size(); ++k)
            if (item.key.compare(keys[k].key, Qt::CaseInsensitive) == 0) {
                steps.push_back({k, item.value});
                break;
            }
    }
    if (options.table_order)
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.key < b.key; });
    for (const Step& s : steps) {
        const Key& k = keys[s.key];
        k.apply(k.decode ? Module1::decode_desc(s.value) : s.value);
        if (options.after_each) options.after_each();
    }
}

// ---- Refusing what a line cannot carry ----------------------------------------------

bool unrecordable(const QString& value, const QString& extra) {
    for (const QChar c : value)
        if (c == u'|' || c == u'~' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || extra.contains(c))
            return true;
    return false;
}

QString refusal_message(const QString& name, const QString& characters) {
    return name + QStringLiteral(" holds ") +
           (characters.isEmpty() ? QStringLiteral("\"|\", \"~\"") : characters) +
           QStringLiteral(" or a line break, which a tool script cannot record. Please change it and start again.");
}

QString refusal(const KeyTable& keys) {
    for (const Key& k : keys) {
        if (k.refusal) {
            if (QString r = k.refusal(); !r.isEmpty()) return r;
        } else if (unrecordable(k.read())) {
            return refusal_message(k.name);
        }
    }
    return QString();
}

bool may_record(const KeyTable& keys) {
    if (!recording()) return true;
    const QString refused = refusal(keys);
    if (refused.isEmpty()) return true;
    dialogs::seam().message(refused);
    return false;
}

}  // namespace scripts
