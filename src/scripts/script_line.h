#pragma once

// The tool script lines that every tool window writes and reads.
//
// A tool script is a sequence of steps, one per tool run, each of two lines:
// the window's name, and its tool script line of items "key~value"
// separated by "|" (with or without a "|" after the last item, by window).
// A key is the name of the control whose setting the item holds. Values are
// written as the controls hold them, without escaping, so a value cannot
// carry "|", "~" or a line break: a run in the recording mode whose settings
// hold one is refused before it starts (may_record).
//
// A window describes its line once, as a key table: for every item, in the
// order of the line, the key, how the value is read from the control and
// how the control is set from it. write_step writes the window's step from
// its table, apply_line applies a line through the same table. Setting a
// control runs its change handler as the operator's change would, item by
// item in the order applied.
//
// Everything here runs on the GUI thread (it uses the script streams, the
// script variables and the run mode of Module1).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace scripts {

// The run modes: "" interactive, "n" recording, "r" replay (letter case
// ignored).
bool recording();
bool replaying();

// One item of a line as written: the text before its first "~" (the whole
// item when it has none) and the text between its first and second "~"
// (empty without a "~"; what follows a second "~" is dropped).
struct Item {
    QString key;
    QString value;
};
// The line split at every "|"; empty pieces are kept as items with an empty
// key, which no table knows.
QList<Item> split_items(const QString& line);

// A popup row as written in a line: the number the value begins with (0
// when it begins with none), cut toward zero, held to the int range.
int popup_index(const QString& value);

// One item of a window's line.
struct Key {
    Key(QString key_, QString name_, std::function<QString()> read_, std::function<void(const QString&)> apply_)
        : key(std::move(key_)), name(std::move(name_)), read(std::move(read_)), apply(std::move(apply_)) {}

    QString key;
    // How a refused value names the control to the operator.
    QString name;
    // The value written for the control as it stands.
    std::function<QString()> read;
    // Sets the control from a value (already through decode_desc unless
    // `decode` is off).
    std::function<void(const QString& value)> apply;
    // Whether placeholders in the value are replaced before it is applied.
    bool decode = true;
    // The message that refuses the recording of the control's value, "" when
    // the value can be written; unset: read() checked for "|", "~" and line
    // breaks.
    std::function<QString()> refusal;
};
using KeyTable = std::vector<Key>;

// A text field (length and page-list fields included): its text as it
// stands; set to the value.
Key text_key(const QString& key, const QString& name, QLineEdit* field);
// A check box or a single radio button: "1" or "0"; on when true_false of
// the value holds.
Key check_key(const QString& key, const QString& name, QAbstractButton* box);
// A popup menu: the index of its selected row ("-1" for none). On reading
// the row of that index is selected; -1 selects no row, and an index the
// popup does not have changes nothing.
Key row_key(const QString& key, const QString& name, QComboBox* popup);

// The items of the pool named in `order`, in that order (letter case
// ignored); a name the pool lacks gives no item.
KeyTable in_order(const KeyTable& pool, const QStringList& order);

// The same table in another order of applying: the item of `key` moved to
// stand just before (or just after) the item of `anchor`. Keys the table
// lacks leave it as it is.
void move_before(KeyTable& keys, const QString& key, const QString& anchor);
void move_after(KeyTable& keys, const QString& key, const QString& anchor);

// Whether the step ends its line with a "|" after the last item.
enum class LastBar { Yes, No };

// The line of the table's items as the controls stand.
QString line_of(const KeyTable& keys, LastBar bar);
// Appends the window's step (its name on a line, then its line) to the
// recording stream; nothing when no recording stream is open.
void write_step(const QString& window, const KeyTable& keys, LastBar bar);

// The next line of the replay stream: "" at its end or when no replay
// stream is open.
QString read_line();

struct ApplyOptions {
    // Apply the line's items in the order of the table rather than in the
    // order of the line (items that stand twice keep their order, so the
    // later one still remains).
    bool table_order = false;
    // Runs after each item that was applied.
    std::function<void()> after_each;
};
// Applies the line's items whose keys the table has (letter case ignored);
// other items, empty ones among them, are skipped.
void apply_line(const QString& line, const KeyTable& keys, const ApplyOptions& options = {});

// Whether a value holds what a line cannot carry: "|", "~", a line break, or
// one of the `extra` characters.
bool unrecordable(const QString& value, const QString& extra = {});
// The message that refuses a run whose control holds such a value;
// `characters` names what the control may not hold before "or a line
// break" (default "|" and "~").
QString refusal_message(const QString& name, const QString& characters = {});
// The refusal of the first item whose value cannot be written, "" when
// every value can.
QString refusal(const KeyTable& keys);
// Before a run: in the recording mode, a value the line cannot carry shows
// its refusal and gives false (the run must not start); true otherwise.
bool may_record(const KeyTable& keys);

}  // namespace scripts
