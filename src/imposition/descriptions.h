#pragma once

// The description templates printed on imposed sheets and the names of
// imposed outputs, shared by every imposition writer.
//
// A description template is a line the operator typed in which tokens stand
// for values of the job:
//   "[filename]"  the input file's name, extension included;
//   "[date]"      today's date, DD-MM-YYYY;
//   "[page]"      the page number the writer supplies;
//   "[pageof]"    that number, " of " and the writer's total.
// Free of state and safe on any thread.

#include <QString>
#include <QtGlobal>

namespace imposition {

// The template with its tokens filled, in the order filename, date, page,
// pageof, each replacement ignoring letter case and working on the result of
// the one before (so a token inside the file name is filled too; "[page]"
// is not part of "[pageof]"). The date is today's.
QString fill_description(const QString& text, const QString& file_name, qint64 page, qint64 total);
// The same with the date given.
QString fill_description(const QString& text, const QString& file_name, qint64 page, qint64 total,
                         const QString& date);

// The base of an output's name: the part of the input's file name before
// its first ".pdf" (letter case ignored; the whole name when it holds none).
QString output_base(const QString& input);

// The output beside the input: the input's folder, the base of the name,
// then the suffix ("_ups.pdf").
QString output_beside(const QString& input, const QString& suffix);

}  // namespace imposition
