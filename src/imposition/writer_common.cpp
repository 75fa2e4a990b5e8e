// The frame the imposition writers share: the output beside the input, the
// input opened and its pages measured, the sheet's page, and the ends of a
// run (written, or refused with nothing left behind).

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/output_files.h"
#include "imposition/sheet_marks.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"

namespace imposition {

UpsWriter::UpsWriter(const UpsJob& job, UpsLayout& layout, UpsHost& host, pdf::PdfEngine& pdf)
    : job_(job), st_(layout), host_(host), pdf_(pdf)
{
}

bool UpsWriter::begin_output(bool import_flags)
{
    st_.pdf_out = output_beside(st_.pdf_in, QStringLiteral("_ups.pdf"));
    if (!check_old_output(st_.pdf_out)) return false;
    pages_ = open_job(pdf_, st_.pdf_in, st_.pdf_out, import_flags);
    return pages_ >= 1;
}

bool UpsWriter::fail_exit(const QString& message) { return discard_output(pdf_, message); }

bool UpsWriter::finish_output(const QString& caption)
{
    host_.set_caption(caption);
    host_.set_progress_value(0);
    host_.set_progress_visible(false);
    return close_output(pdf_, st_.pdf_out);
}

void UpsWriter::survey_page(qint64 i, double& w, double& h, qint64& r) { input_page_size(pdf_, i, w, h, r); }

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
    const QString& u = job_.pref_unit;
    begin_sheet(pdf_, st_.osx, st_.osy,
                {job_.plate_chosen(), length_points(job_.pl_x, u), length_points(job_.pl_y, u),
                 length_points(job_.pl_o, u)});
}

}  // namespace imposition
