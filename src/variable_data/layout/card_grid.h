#pragma once

// The card grid of the print layout as plain arithmetic: how many cards fit
// a length, where a grid stands on the sheet, the largest grid that fits a
// sheet (Maximum fit) and the sheet that encloses a grid of template cards.
// Lengths are numbers in the preferred unit, as the layout fields hold them,
// except where a name says points. Nothing here keeps state.

#include <QStringView>
#include <QtGlobal>
#include <cstdint>
#include <optional>

#include "platform/pdf/pdf_records.h"
#include "shared/pdf_helpers.h"

namespace vdlayout {

// How many cards of length `card` with `gap` between two of them fit into
// `available`: the largest n for which card × n + gap × (n − 1) is not
// greater than `available`; 0 when one card does not fit. None when the
// count has no end (one card fits and card + gap is 0 or less) or is beyond
// any count that can be written.
std::optional<qint64> fit_count(double available, double card, double gap);

// The registration-mark allowance of one direction: twice the sum of the
// mark's size and offset, cut toward zero to a whole number (6.9 gives 6).
qint64 mark_allowance(double size, double offset);

// The margin that centres `count` cards with their gaps on the sheet:
// (sheet − card × count − gap × (count − 1)) / 2.
double centre_margin(double sheet, double card, double count, double gap);

// The widest gap with which `count` cards fill the print length:
// (print − card × count) / (count − 1); 0 for a count of 1 or less.
double widest_gap(double print, double card, double count);

// The numbers of the print-layout fields that Maximum fit reads.
struct GridFields {
    double sheetx = 0, sheety = 0, printx = 0, printy = 0;
    double cardx = 0, cardy = 0, gutterx = 0, guttery = 0;
    double marginb = 0, bleed = 0;
    double rm_width = 0, rm_height = 0, rm_offset = 0;
    bool auto_rotate = false, variable_height = false;
};

// What Maximum fit writes.
struct MaximumFit {
    bool switch_sheet = false;  // "Switch" turns the sheet first
    qint64 cols = 0, rows = 0;
    double marginl = 0, marginb = 0;
    // Fixed sheet: the widest gutters across and down.
    double max_x = 0, max_y = 0;
    // Variable height: the new sheet (and print) height.
    double sheety = 0;
};

// Maximum fit on the fields (after the switch when switch_sheet is set,
// the counts are those of the turned sheet). None when a count it needs
// has no end: the grid is then left as it is.
std::optional<MaximumFit> maximum_fit(const GridFields& f);

// The page size rule (Module1::shown_page_size): the crop box, or the media
// box when the crop box is missing or less than 1 point wide, with width and
// height exchanged for a quarter turn. In points. None when neither box
// gives the size.
using PageSize = Module1::ShownSize;
std::optional<PageSize> page_size(const std::optional<pdf::PdfRect>& media,
                                  const std::optional<pdf::PdfRect>& crop, std::int64_t rotation);

// The sheet that a dropped template completes from the current grid: the
// margins raised to clear the registration marks (offset + half the size),
// and the sheet made of the cards (card size in points, multiplied before
// the one conversion into `unit`), their gutters and twice the margins.
struct GridSheet {
    std::optional<double> marginl, marginb;  // set when the margin is raised
    double sheetx = 0, sheety = 0;
};
struct GridOfCards {
    double cols = 0, rows = 0, gutterx = 0, guttery = 0, marginl = 0, marginb = 0;
    double rm_width = 0, rm_height = 0, rm_offset = 0;
};
GridSheet sheet_from_grid(const GridOfCards& g, const PageSize& card_points, QStringView unit);

}  // namespace vdlayout
