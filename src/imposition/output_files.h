#pragma once

// The output of an imposition job and the input it reads, as every
// imposition writer handles them on its PDF engine: the old output checked
// first, the output document started and the input opened, each input
// page's size, and the two ends of a run (written and closed, or dropped
// with nothing left on the disk). Failures are shown through the dialog
// seam with a message that names the file.
//
// An output left by an earlier run is replaced only by a complete new one:
// the layer writes the new file beside it and renames it over the old one
// when it is whole, so a job that is refused or fails leaves the old output
// as it was.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace pdf {
class PdfEngine;
}

namespace imposition {

// Checks, before the job, that an output left by an earlier run can be
// replaced. A file (or a link) stays untouched: the check asks the system
// what its deletion would meet (files::OldOutput). A folder of the output's
// name, or a link to one, cannot be replaced by a file: it is deleted now,
// which only an empty one allows. False, after "Unable to delete existing "
// + its name + CR + "I/O Error Code : " + the error number, when the old
// output cannot go.
bool check_old_output(const QString& output);

// Starts the output document for the file and opens the input for import
// (with the imposition tool's import flags when asked). The number of input
// pages; -1 after "Unable to write " + the output's name, or after
// "Unable to open " + the input's name for an input that does not open or
// has no page, with the document dropped and no output left.
qint64 open_job(pdf::PdfEngine& pdf, const QString& input, const QString& output, bool import_flags);

// Drops the unfinished output: the message, and the document freed
// unwritten (the layer removes its new file; an earlier output stays as it
// was). False.
bool discard_output(pdf::PdfEngine& pdf, const QString& message);

// "Unable to read page " + the page's number + " of " + the input's name:
// the refusal of an input page that cannot be imported or drawn (the writer
// drops its output with it, through discard_output).
QString unreadable_page(const QString& input, qint64 page);

// Writes and closes the output and frees the document. False, after
// "Unable to write " + the output's name, when the file could not be
// written (the layer leaves no partial file).
bool close_output(pdf::PdfEngine& pdf, const QString& output);

// The size of an input page as it is shown, and its /Rotate: the crop box,
// or the media box when the crop box is missing or narrower than 1 pt (only
// the width decides), width and height exchanged for a quarter turn (90,
// 270 and their negatives, modulo 360).
void input_page_size(pdf::PdfEngine& pdf, qint64 page, double& w, double& h, qint64& rotation);

// Whether two paths name the same file (after links, when both exist), and
// whether a file lies in a folder or any folder below it.
bool same_file(const QString& a, const QString& b);
bool lies_in(const QString& file, const QString& folder);

// The refusal of a batch in which two different inputs would write one
// output ("cards.pdf" and "cards.pdf.pdf", "Cards.pdf" and "Cards.PDF"):
// the later would replace the earlier's output while the summary counts
// both. `what` + the output's name + ": two of the files being imposed
// would write it.", or empty. The same file listed twice is no conflict.
QString shared_output_refusal(const QStringList& inputs, const std::function<QString(const QString&)>& output_of,
                              const QString& what);

}  // namespace imposition
