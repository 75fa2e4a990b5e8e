#pragma once

// The page order of a single-copy job: which page of the input fills which
// cell of which sheet side. Its result is the side list, one text per sheet
// side in output order, naming the page of each cell (cell order: row 1
// first, each row from column 1; 0 is a blank cell) joined by single
// blanks. Duplex takes the pages as front, back, front, back ..., and a
// back side is written mirrored (each row in reverse column order) so that
// every back stands behind its front. Cut and stack orders the pages down
// through the pile of sheets, stack after stack, so that the cut piles laid
// one on another give the pages in sequence.
//
// Also the job and plate description templates with the single-copy
// tokens. Free of state and safe on any thread.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace singlecopy {

// The repeat modes, by the text of the `repeat` popup: "Repeat Off",
// "Repeat On", "Page Wise", "Column Wise", "Row Wise"; any other text (an
// empty popup too) repeats as "Repeat On" does.
enum class Repeat { Off, On, PageWise, ColumnWise, RowWise };
Repeat repeat_mode(const QString& text);

struct OrderSpec {
    Repeat repeat = Repeat::Off;
    bool duplex = true;
    bool cut_stack = true;
    qint64 stack_sides = 0;  // sides per stack (see sides_per_stack); 0: one stack of all sides
    qint64 columns = 1, rows = 1;
    qint64 pages = 0;        // pages of the input
};

enum class OrderResult {
    Done,
    Declined,       // "Repeat Off" and the blank pages refused
    InvalidRepeat,  // "Page Wise" with more pages than one sheet holds, not filling whole sheets
    TooLarge,       // a line mode needing more cells than kMaxOrderCells
};

// The most cells (sides times cells per side) a side list may name.
inline constexpr qint64 kMaxOrderCells = 5000000;
QString too_many_sheets_message();

// Builds the side list from the page sequence (p_p: entry 0 holds 0,
// entries 1 to spec.pages the pages 1 to spec.pages), which it extends
// (repeated pages, blank entries) or rebuilds ("Page Wise"). The fill modes
// fill up the last sheet: "Repeat Off" with blank pages once add_blanks
// agrees to their count, "Repeat On" by repeating the pages from the first,
// "Page Wise" by repeating each page on one sheet. The line modes ("Column
// Wise", "Row Wise") give every page whole columns (rows) over as many
// sheets as it takes to come out even, and ignore cut and stack. A duplex
// input of an odd page count that is repeated gets a blank back for its
// last page first, and a cell whose page would lie past the last page
// stays blank.
OrderResult page_order(const OrderSpec& spec, std::vector<qint64>& p_p, QStringList& sides,
                       const std::function<bool(qint64 add)>& add_blanks);

// The sides per stack a pages-per-stack text gives: its number cut to a
// whole number, made even with duplex (a stack then always ends with a
// back side); 0 for an empty text. A text whose number is below 1 is no
// stack size (the writer refuses it first).
qint64 sides_per_stack(const QString& pages_per_stack, bool duplex);

// The description tokens of a sheet side (1-based) of sides: "[pagefb]"
// (job description only) the sheet number and " Front" or " Back",
// "[filename]", "[date]", "[page]" the side, "[pageof]" the side " of " the
// sides, "[stack]" the stack file, and "[stackpage]" the side's place in
// its stack of stack_sides (the pages-per-stack text as typed for the last
// side of a stack, or the stack size when that text names another; empty
// without stacks). Replaced in that order, letter case ignored.
struct SlugValues {
    QString file_name;
    qint64 side = 1, sides = 1, stack = 1;
    QString pages_per_stack;
    qint64 stack_sides = 0;
    QString date;  // empty: today's
};
QString job_text(const QString& templ, const SlugValues& v);
QString plate_text(const QString& templ, const SlugValues& v);

}  // namespace singlecopy
