// The frame the imposition writers share: the output beside the input, the
// input opened and its pages measured, the sheet's page, and the ends of a
// run (written, or refused with nothing left behind).

#include <QChar>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/ups_writer.h"
#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"

namespace imposition {

namespace {

// The rotation counts as a quarter turn (width and height swapped) for 90,
// -90, 270, -270 and every value that comes to them modulo 360.
bool quarter_turn(qint64 rotation)
{
    const qint64 r = ((rotation % 360) + 360) % 360;
    return r == 90 || r == 270;
}

}  // namespace

UpsWriter::UpsWriter(const UpsJob& job, UpsLayout& layout, UpsHost& host, pdf::PdfEngine& pdf)
    : job_(job), st_(layout), host_(host), pdf_(pdf)
{
}

bool UpsWriter::begin_output(bool import_flags)
{
    st_.pdf_out = output_beside(st_.pdf_in, QStringLiteral("_ups.pdf"));
    const QString out_name = files::FileName(st_.pdf_out);
    const QFileInfo old(st_.pdf_out);
    if (old.exists() || old.isSymLink()) {
        errno = 0;
        if (std::remove(QFile::encodeName(st_.pdf_out).constData()) != 0) {
            const int code = errno;
            dialogs::seam().message(QStringLiteral("Unable to delete existing ") + out_name + QChar(13) +
                                    QStringLiteral("I/O Error Code : ") + QString::number(code));
            return false;
        }
    }
    if (!pdf_.CreateNewPDF(st_.pdf_out)) {
        pdf_.FreePDF();
        dialogs::seam().message(QStringLiteral("Unable to write ") + out_name);
        return false;
    }
    if (import_flags) {
        pdf_.SetImportFlags(0x0FFFFFFEu | 0x80000000u);
        pdf_.SetUseGlobalImpFiles(true);
    }
    // An input that does not open, or has no page, would pass as an empty
    // output: it is refused.
    const qint64 handle = pdf_.OpenImportFile(st_.pdf_in, 0, QString());
    pages_ = handle < 0 ? 0 : pdf_.GetInPageCount();
    if (pages_ < 1) return fail_exit(QStringLiteral("Unable to open ") + files::FileName(st_.pdf_in));
    return true;
}

bool UpsWriter::fail_exit(const QString& message)
{
    dialogs::seam().message(message);
    // The document is dropped unwritten, so no part of it reaches the disk.
    pdf_.FreePDF();
    if (QFileInfo::exists(st_.pdf_out)) QFile::remove(st_.pdf_out);
    return false;
}

bool UpsWriter::finish_output(const QString& caption)
{
    host_.set_caption(caption);
    host_.set_progress_value(0);
    host_.set_progress_visible(false);
    const bool written = pdf_.CloseFile();
    pdf_.FreePDF();
    if (!written) {
        dialogs::seam().message(QStringLiteral("Unable to write ") + files::FileName(st_.pdf_out));
        return false;
    }
    return true;
}

void UpsWriter::survey_page(qint64 i, double& w, double& h, qint64& r)
{
    const auto media = pdf_.GetInBBox(i, 4);
    const auto crop = pdf_.GetInBBox(i, 2);
    r = pdf_.GetInOrientation(i);
    w = h = 0;
    if (crop) {
        w = crop->Right - crop->Left;
        h = crop->Top - crop->Bottom;
    }
    // Only the width decides: a crop box of normal width and no height stays.
    if (w < 1) {
        w = h = 0;
        if (media) {
            w = media->Right - media->Left;
            h = media->Top - media->Bottom;
        }
    }
    if (quarter_turn(r)) std::swap(w, h);
}

bool UpsWriter::survey(SizeCheck check, double& w, double& h)
{
    if (check == SizeCheck::AllAsFirst) st_.p_p.assign(1, 0);
    st_.p_w.assign(1, 0);
    st_.p_h.assign(1, 0);
    st_.p_r.assign(1, 0);
    for (qint64 i = 1; i <= pages_; ++i) {
        qint64 r = 0;
        survey_page(i, w, h, r);
        if (check == SizeCheck::AllAsFirst) st_.p_p.push_back(i);
        st_.p_w.push_back(w);
        st_.p_h.push_back(h);
        st_.p_r.push_back(r);
        if (check != SizeCheck::None) {
            // The size to match: page 1's, or with pairs the last odd page's.
            const bool reference = check == SizeCheck::AllAsFirst ? i == 1 : i % 2 == 1;
            if (reference) {
                st_.cw = w;
                st_.ch = h;
            } else if (w != st_.cw || h != st_.ch) {
                return fail_exit(QStringLiteral("Pages ") + QString::number(i - 1) + QStringLiteral(" and ") +
                                 QString::number(i) + QStringLiteral(" are of different sizes."));
            }
        }
        host_.yield();
    }
    return true;
}

void UpsWriter::start_sheet()
{
    pdf_.Append();
    pdf_.SetColorSpace(1);
    if (job_.plate_chosen()) {
        // The plate is the page; the sheet lies centred across it, its lower
        // edge the plate offset above the plate's.
        const double plate_w = length_points(job_.pl_x, job_.pref_unit);
        pdf_.SetPageWidth(plate_w);
        pdf_.SetPageHeight(length_points(job_.pl_y, job_.pref_unit));
        pdf_.TranslateCoords((plate_w - st_.osx) / 2, length_points(job_.pl_o, job_.pref_unit));
    } else {
        pdf_.SetPageWidth(st_.osx);
        pdf_.SetPageHeight(st_.osy);
    }
}

}  // namespace imposition
