#pragma once

// Small helpers that many windows share: the Yes/No question, text helpers,
// stored switches, angles in degrees, the least common multiple, and the
// deletion of a folder tree.
//
// confirm, clarification, get_folder_list and del_folder run on the GUI
// thread only (they show dialogs and use Module1::mf and Module1::md); every
// other function keeps no state and is safe on any thread.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>

#include "platform/files/folder_tree.h"

namespace encodings {
struct ReadFault;
}

namespace Module1 {

// The modal Yes/No question (through the dialog seam); true when "Yes" closed
// it. The two names are the same question.
bool confirm(const QString& question);
bool clarification(const QString& question);

// The text repeated count times; "" for a count below 1.
QString replicate(const QString& text, qint64 count);

// Sine and cosine of an angle in degrees (pi taken as 3.14159), rounded to
// four decimals.
double sin_deg(double degrees);
double cos_deg(double degrees);

// Every CR LF pair, then every remaining CR, made a single LF.
QString linefeed(const QString& text);
// The lines of the text after linefeed: an empty piece for two line ends in a
// row and a final empty piece after a last line end; "" gives one empty line.
QStringList split_line(const QString& text);

// Field `column` (counted from 0) of a TAB-separated record, found without
// splitting the record; empty when the record has fewer fields.
QStringView tab_field(QStringView record, qsizetype column);

// The most characters of a data file's text that are shown at once, in a
// heading question or a cell of a list: laying out a line of megabytes takes
// Qt minutes, and no one reads it.
inline constexpr qsizetype max_shown_length = 500;
// The text, or its first max_shown_length characters and an ellipsis.
QString shown_part(const QString& text);
// The same of UTF-8 bytes (a line of a data file as read), of which only
// the part shown is decoded.
QString shown_part(QByteArrayView utf8);

// A stored switch: true when the value reads as the whole number 1 or its
// text is "1"; everything else is false. one_zero writes "1" or "0".
bool true_false(const QVariant& value);
bool true_false(const QString& value);
bool true_false(const char* value);
QString one_zero(bool value);

// Lists the folder tree into Module1::md (the folders, the given one first,
// each before the folders inside it) and Module1::mf (the files), appending
// to both, as paths; symbolic links are listed as files and never followed.
// A path that is no folder of its own (nothing, a file, or a link, even to a
// folder) shows "Not a Directory" and adds nothing.
void get_folder_list(const QString& folder);

// Deletes the folder with everything in it: all files first, then the
// folders from the innermost out, the given folder last. The first item that
// cannot be deleted stops it with "Aborting process. Unable to delete " and
// the item's name, and false. A path that is no folder of its own shows
// "Not a Directory", deletes nothing and gives false.
//
// It deletes through descriptors from the folder that holds the given one
// (files::FolderTree): a link is deleted as itself, and a folder of the tree
// that is swapped for a link or for another folder after the listing is
// not entered (what was listed in it cannot be deleted), so nothing outside
// the folder given can go.
bool del_folder(const QString& folder);
// The same for a folder a job has found and checked: listed from the
// descriptor of the folder that holds it (or as it was listed when the
// operator agreed to its deletion, where the job says so: what has been put
// in it since stays), and only while its name there still holds that
// folder; whatever has taken the name meanwhile is left as it is, with
// "Aborting process. Unable to delete " and the name.
bool del_folder(const files::FoundEntry& folder);
// The message with which del_folder stops at an item: "Aborting process.
// Unable to delete " and the item's name.
QString unable_to_delete(const QString& item);

// The text with every placeholder, from a "{" to the next "}", replaced by
// the value of that name in the script variables (Module1::script_key and
// script_var, the name found ignoring letter case), or removed with its
// braces when the name is not there; a "{" with no "}" after it is dropped
// and the rest kept. Placeholders do not nest. GUI thread only (it reads
// the script variables).
QString decode_desc(const QString& text);

// The message of a file that cannot be opened, read, written or deleted:
// `what` + the file's name, a line end (CR) and "I/O Error Code : " with
// the error number.
QString io_error(const QString& what, const QString& path, int code);
// The message of a file that could not be read: "Unable to open " and its
// name when it could not be opened, else "Unable to read " and its name;
// the error number as io_error gives it when the system refused it; then
// the cause in words (encodings::ReadFault::words) on a line of its own.
QString read_refusal(const QString& path, const encodings::ReadFault& fault);

// The least common multiple of two counts: the first multiple of the smaller
// one that the other divides (so with a negative count the result has the
// smaller count's sign); 0 when either is 0, and 0 when the result does not
// fit in 64 bits.
qint64 lcm(qint64 a, qint64 b);

}  // namespace Module1

namespace Module1::testing {
// Runs in del_folder between the listing and the first deletion, given the
// folder's path (a test changes what stands there meanwhile). Unset: nothing.
void set_before_delete(std::function<void(const QString& folder)> hook);
// Runs in del_folder of a found folder before it is listed, given its path
// (a test changes what stands there meanwhile). Unset: nothing.
void set_before_listing(std::function<void(const QString& folder)> hook);
}  // namespace Module1::testing
