#pragma once

// Page lists: the text in which the user names pages ("1-3,7", "Odd", "All"),
// expanded for a document of a given page count into its entries joined by
// ",", in the order and with the repeats the text gives. No state: safe on any
// thread.

#include <QString>
#include <QtGlobal>
#include <vector>

namespace Module1 {

// The most entries that the ranges and keywords of one page list expand to,
// all together; the expansion of ranges stops there (single items written in
// the text are still copied). A list that long names no real document.
inline constexpr qint64 max_range_entries = 1000000;

// Blanks are removed first; the whole text "All", "Right,Left" or
// "Bottom,Top" (any letter case) gives 1 to count, "Odd" and "Even" the odd
// and even pages up to count; otherwise each ","-separated item is either a
// range "a-b" (ends read as numbers, fraction dropped, missing end 0, listed
// ascending or descending, ends included) or a single item copied as written.
// An empty text gives "".
QString get_page_list(const QString& text, qint64 count);

// The list as the page-list field gives it: get_page_list framed by commas
// (",1,2,3,"), in which a page n is found by looking for ",n,". An empty text
// (or blanks only) names every page from 1 to count; a text that names no
// entry gives ",".
QString framed_page_list(const QString& text, qint64 count);

// Which pages of 1 to count a framed list names, as the search for ",n,"
// finds them: entry n of the result (index 0 unused) is true when the list
// holds the number n written plainly, so "03" or "+3" names no page. The
// result has count + 1 entries (none for a count below 1).
std::vector<bool> page_marks(const QString& framed_list, qint64 count);

}  // namespace Module1
