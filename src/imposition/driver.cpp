// The job driver of the "IMPOSE FOLD && FUSE" tool.

#include <QDir>
#include <QFileInfo>

#include <memory>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/output_files.h"
#include "imposition/ups_writer.h"
#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

namespace imposition {

namespace {

void reset_action_button(UpsHost& host)
{
    host.set_caption(QStringLiteral("Impose Pages"));
    host.caption_black();
    host.set_progress_value(0);
    host.set_progress_visible(false);
}

// The checks of the sheet settings; the refusal's message, or empty.
QString sheet_refusal(const UpsJob& job)
{
    if (QString refusal = sheet_settings_refusal(job); !refusal.isEmpty()) return refusal;
    // An output must never replace a file the job still reads (or has read).
    const QStringList& inputs = Module1::files;
    // Each output is compared with every input, not just its own: with "a.pdf" and "a_ups.pdf"
    // both listed, imposing the first would overwrite the second, so the whole job is refused
    // before anything is written.
    for (const QString& in : inputs) {
        const QString out = output_beside(in, QStringLiteral("_ups.pdf"));
        for (const QString& other : inputs)
            if (same_file(out, other))
                return QStringLiteral("Unable to write ") + files::FileName(out) +
                       QStringLiteral(": it is one of the files being imposed.");
    }
    // Different inputs can lead to one output: "a.pdf" and "a.pdf.pdf" in the same folder both
    // give "a_ups.pdf".
    return shared_output_refusal(
        inputs, [](const QString& in) { return output_beside(in, QStringLiteral("_ups.pdf")); },
        QStringLiteral("Unable to write "));
}

}  // namespace

// Imposes the listed files in order and returns true only when all of them succeeded. The first
// failure ends the job; files finished before it are not undone.
bool do_action(const UpsJob& job, UpsLayout& st, UpsHost& host)
{
    // One engine serves the whole run, so its import file is closed after each input below.
    Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    if (const QString refusal = sheet_refusal(job); !refusal.isEmpty()) {
        dialogs::seam().message(refusal);
        return false;
    }
    const qsizetype count = Module1::files.size();
    if (count == 0) return false;
    for (qsizetype i = 0; i < count; ++i) {
        const QString input = Module1::files[i];
        st.pdf_in = input;
        host.set_pdf_file(QString());
        if (!QFileInfo(input).isFile()) {
            dialogs::seam().message(files::FileName(input) + QStringLiteral(" not found."));
            reset_action_button(host);
            return false;
        }
        host.set_pdf_file(QFileInfo(input).fileName());
        UpsWriter writer(job, st, host, *Module1::pdfo);
        // Turn wins when both turn and tumble are set.
        const bool ok = job.turn ? writer.write_turn() : job.tumble ? writer.write_tumble() : writer.write_pdf();
        if (!ok) {
            reset_action_button(host);
            return false;
        }
        // One message for the whole job, after its last file; run mode "r" gives none.
        if (i == count - 1 && Module1::run_mode != QLatin1String("r")) {
            const QString out = QFileInfo(st.pdf_out).fileName();
            if (count == 1 && job.mixed)
                dialogs::seam().message(out + QStringLiteral(" file created with ") + QString::number(st.total) +
                                        QStringLiteral(" cards."));
            else if (count == 1)
                dialogs::seam().message(out + QStringLiteral(" file created with ") + QString::number(st.ocol) +
                                        QStringLiteral(" columns and ") + QString::number(st.orow) +
                                        QStringLiteral(" rows."));
            else
                dialogs::seam().message(QString::number(count) + QStringLiteral(" files imposed."));
        }
        // In a non-empty run mode the list entry becomes the imposed output, so whatever reads
        // Module1::files next gets the result, not the input. The loop has already copied this
        // entry and moves on to the next, so the change does not disturb it.
        if (Module1::run_mode.isEmpty()) reset_action_button(host);
        else Module1::files[i] = st.pdf_out;
        Module1::pdfo->CloseImportFile();
        host.yield();
    }
    if (Module1::run_mode.isEmpty()) host.set_pdf_file(QString());
    if (Module1::run_mode == QLatin1String("r") && Module1::wait) {
        host.close_window();
        Module1::wait = false;
    }
    // The loop resets the button only when the run mode is empty, so mode "n" does it here, once
    // the script is written.
    if (Module1::run_mode == QLatin1String("n")) {
        host.write_script();
        reset_action_button(host);
    }
    // Read after the loop, st.pdf_out is a single path: a job of three files opens one output at
    // most.
    if (Module1::view_imposed && QFileInfo::exists(st.pdf_out)) host.open_output(st.pdf_out);
    return true;
}

}  // namespace imposition
