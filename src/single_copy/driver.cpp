// The job driver of the "IMPOSE" tool (single copy).

#include <QFileInfo>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/output_files.h"
#include "platform/files/file_names.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_writer.h"

namespace singlecopy {

namespace {

// Letter case is ignored, and an empty run mode, which marks an interactive run, matches none of
// the mode letters.
bool mode_is(const char* mode) { return Module1::run_mode.compare(QLatin1String(mode), Qt::CaseInsensitive) == 0; }

// The checks before any file is imposed; the refusal's message, or empty.
QString refusal(const ScJob& job)
{
    if (QString message = imposition::sheet_settings_refusal(job); !message.isEmpty()) return message;
    // No output may replace, or (a stack folder) delete, a file the job reads.
    const QStringList& inputs = Module1::files;
    // Each output is compared with the whole list, not just its own input, because an early output
    // could overwrite a file that a later pass still has to read.
    for (const QString& in : inputs) {
        if (in.isEmpty()) continue;
        if (job.pages_per_stack.isEmpty()) {
            const QString out = imposition::output_beside(in, QStringLiteral("_single.pdf"));
            for (const QString& other : inputs)
                if (!other.isEmpty() && imposition::same_file(out, other))
                    return QStringLiteral("Unable to write ") + files::FileName(out) +
                           QStringLiteral(": it is one of the files being imposed.");
        } else {
            const QString folder = stack_folder(in);
            for (const QString& other : inputs)
                if (!other.isEmpty() && (imposition::same_file(folder, other) || imposition::lies_in(other, folder)))
                    return QStringLiteral("Unable to write the folder ") + files::FileName(folder) +
                           QStringLiteral(": it holds one of the files being imposed.");
        }
    }
    // The naming rule passed here has to match the one in the loop above, or the two checks would
    // judge different paths.
    if (job.pages_per_stack.isEmpty())
        return imposition::shared_output_refusal(
            inputs, [](const QString& in) { return imposition::output_beside(in, QStringLiteral("_single.pdf")); },
            QStringLiteral("Unable to write "));
    return imposition::shared_output_refusal(inputs, &stack_folder, QStringLiteral("Unable to write the folder "));
}

void reset_action_button(ScHost& host)
{
    host.set_caption(QStringLiteral("Impose Single Copy"));
    host.set_progress_value(0);
    host.set_progress_visible(false);
}

}  // namespace

// Imposes the listed files in order and returns how many write_pdf completed. The one layout state
// serves every file, so what follows a write reads the values that st holds at that point.
qint64 do_action(const ScJob& job, ScLayout& st, ScHost& host, pdf::PdfEngine& pdf)
{
    // The whole list is checked before the first write, so a refused job returns 0 with no file
    // imposed.
    if (const QString message = refusal(job); !message.isEmpty()) {
        dialogs::seam().message(message);
        return 0;
    }
    const bool interactive = Module1::run_mode.isEmpty();
    qint64 imposed = 0;
    for (qsizetype i = 0; i < Module1::files.size(); ++i) {
        st.pdf_in = Module1::files[i];
        // Clearing the name first leaves it blank when the entry is empty. That early return also
        // skips the window closing, the script and the opening of the output below.
        host.set_pdf_file(QString());
        // An empty entry ends the job at once.
        if (st.pdf_in.isEmpty()) return imposed;
        host.set_pdf_file(files::FileName(st.pdf_in));
        ScWriter writer(job, st, host, pdf);
        if (writer.write_pdf()) {
            ++imposed;
            // Only the last entry can report, and only if it was written. With three files all
            // written the text counts 3; if just the third succeeded, imposed is 1 and its output
            // is named instead.
            if (i == Module1::files.size() - 1 && !mode_is("r")) {
                if (!job.pages_per_stack.isEmpty())
                    dialogs::seam().message(QStringLiteral("Folder ") + files::FileName(st.nf) +
                                            QStringLiteral(" created with ") + QString::number(st.file_count) +
                                            QStringLiteral(" PDFs."));
                else if (Module1::files.size() == 1 || imposed == 1)
                    dialogs::seam().message(QStringLiteral("Imposed PDF ") + files::FileName(st.pdf_out) +
                                            QStringLiteral(" created."));
                else
                    dialogs::seam().message(QString::number(imposed) +
                                            QStringLiteral(" files imposed for single copy."));
            }
        }
        // Outside interactive runs the list entry changes from input to output path, so refusal
        // must have read the inputs before this loop starts.
        if (interactive) reset_action_button(host);
        else Module1::files[i] = st.pdf_out;
        host.yield();
    }
    if (interactive) host.set_pdf_file(QString());
    // Clearing the flag makes one wait request close the window only once.
    if (mode_is("r") && Module1::wait) {
        host.close_window();
        Module1::wait = false;
    }
    if (mode_is("n")) host.write_script();
    // Just one output is opened, the path left in st after the loop, and only if it exists as a
    // regular file.
    if (Module1::view_imposed && !st.pdf_out.isEmpty() && QFileInfo(st.pdf_out).isFile()) host.open_output(st.pdf_out);
    return imposed;
}

}  // namespace singlecopy
