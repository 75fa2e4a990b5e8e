#include "pdf_tools/blank_engine.h"

#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/page_list.h"
#include "shared/units.h"

namespace pdf_tools::blanks {

namespace {

double value(const QString& text) { return Module1::read_number(text); }

// The blank pages a count field adds: its whole part when above 0.
int64_t count_of(const QString& text) {
    const double v = value(text);
    return v > 0 ? whole_number(v) : 0;
}

// Pages go in every N pages when that count is set and no listed pages
// take precedence.
bool every_n(const BlankSettings& s) { return value(s.vblanks) > 0 && !(value(s.ablanks) > 0); }

}  // namespace

QString settings_refusal(const BlankSettings& s) {
    for (const QString* field : {&s.fblanks, &s.lblanks, &s.ablanks, &s.vblanks, &s.mblanks})
        if (QString refusal = page_count_refusal(value(*field)); !refusal.isEmpty()) return refusal;
    if (every_n(s) && !(value(s.vpage) >= 1))
        return QStringLiteral("Please specify the interval (pages) as 1 or more");
    return QString();
}

QString interval_refusal(int64_t n, const BlankSettings& s) {
    // The interval field is checked whenever it holds a positive value,
    // whether or not pages go in every N pages: it keeps its value when the
    // count beside it is emptied.
    if (!(value(s.vpage) > 0)) return QString();
    const int64_t k = whole_number(value(s.vpage));
    if (k > 0 && n % k > 0) return QStringLiteral("Number of pages not multiples of ") + s.vpage;
    return QString();
}

std::vector<Stretch> blank_plan(int64_t n, const BlankSettings& s) {
    std::vector<Stretch> plan;
    plan.push_back({1, 0, count_of(s.fblanks), false});
    const int64_t after = count_of(s.ablanks);
    const int64_t every = count_of(s.vblanks);
    if (after > 0) {
        const std::vector<bool> listed = Module1::page_marks(Module1::framed_page_list(s.pg_after, n), n);
        int64_t from = 1;
        for (int64_t p = 1; p <= n; ++p) {
            if (listed[static_cast<size_t>(p)] || p == n) {
                plan.push_back({from, p, listed[static_cast<size_t>(p)] ? after : 0, false});
                from = p + 1;
            }
        }
    } else if (every > 0) {
        // The writer refuses an interval below 1 before it plans; the plan
        // itself never loops on one.
        const int64_t group = std::max<int64_t>(1, whole_number(value(s.vpage)));
        for (int64_t p = 1; p <= n; p += group) plan.push_back({p, std::min(n, p + group - 1), every, false});
    } else {
        plan.push_back({1, n, 0, true});
    }
    int64_t end = count_of(s.lblanks);
    const double m = value(s.mblanks);
    if (m > 0) {
        const int64_t k = whole_number(m);
        const int64_t r = k != 0 ? n % k : 0;
        if (r > 0) end += whole_number(m - static_cast<double>(r));
    }
    plan.push_back({1, 0, end, false});
    return plan;
}

std::vector<int64_t> blank_order(int64_t n, const BlankSettings& s) {
    std::vector<int64_t> order;
    for (const Stretch& st : blank_plan(n, s)) {
        for (int64_t p = st.first; p <= st.last; ++p) order.push_back(p);
        order.insert(order.end(), static_cast<size_t>(st.blanks), 0);
    }
    return order;
}

namespace {

// A blank page of the size, in device CMYK, its crop box the whole page.
void add_blank(pdf::PdfEngine& pdf, const PageSize& size) {
    pdf.Append();
    pdf.SetColorSpace(1);
    pdf.SetPageWidth(size.width);
    pdf.SetPageHeight(size.height);
    pdf.SetBBox(2, 0, 0, size.width, size.height);
}

}  // namespace

JobOutcome add_blank_pages(pdf::PdfEngine& pdf, const QString& input, const BlankSettings& s,
                           const QStringList& spare, const JobHooks& h) {
    JobOutcome out;
    if (input.isEmpty()) return out;
    // Settings no input could take are refused here too, for a caller that
    // did not check them first: an interval below 1 is never taken as 1.
    if (const QString refused = settings_refusal(s); !refused.isEmpty()) {
        out.messages << refused;
        return out;
    }
    ImportSet in(pdf);
    if (!in.add(input, out)) return out;
    const int64_t n = in.pages(0);
    const QString refused = interval_refusal(n, s);
    if (!refused.isEmpty()) {
        out.messages << refused;
        return out;
    }
    const QString target = output_beside(input, QStringLiteral("_blank.pdf"));
    if (!outputs_may_be_written({target}, spare + QStringList{input}, out)) return out;
    // Every blank page stands like the input's last page as it is shown.
    const PageSize size = import_page_size(pdf, n);
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return out;
    auto unreadable = [&] {
        out.messages << unable_to_read(input);
        return out;
    };
    for (const Stretch& st : blank_plan(n, s)) {
        if (st.whole) {
            if (pdf.ImportPDFFile(pdf.GetPageCount() + 1, 1.0, 1.0) != n) return unreadable();
            h.pause();
        } else {
            for (int64_t p = st.first; p <= st.last; ++p) {
                if (pdf.ImportPDFPage(p, 1.0, 1.0) < 0) return unreadable();
                h.pause();
            }
        }
        for (int64_t b = 0; b < st.blanks; ++b) {
            add_blank(pdf, size);
            h.pause();
        }
    }
    in.close_all();
    if (!doc.finish(out)) return out;
    out.ok = true;
    return out;
}

// ---- Blank PDFs -----------------------------------------------------------------------

QString blank_pdf_size(const QString& width, const QString& height, const QString& count, const QString& unit,
                       BlankPdf& b) {
    // A length is taken to two decimals of a point, as the PDF gets it.
    auto points = [&](const QString& text) {
        const double v = value(text);
        return v > 0 ? value(Module1::points(v, unit)) : 0.0;
    };
    b.width = points(width);
    b.height = points(height);
    if (!(b.width > 0) || !(b.height > 0)) return QStringLiteral("Please enter a page width and height above 0.");
    const double c = value(count);
    b.pages = c > 0 ? whole_number(c) : 0;
    if (b.pages < 1 || c > static_cast<double>(kMaxPageCount))
        return QStringLiteral("Please enter a number of pages from 1 to ") + QString::number(kMaxPageCount) + u'.';
    return QString();
}

JobOutcome write_blank_pdf(pdf::PdfEngine& pdf, const QString& target, const BlankPdf& b, const JobHooks& h) {
    JobOutcome out;
    if (!outputs_may_be_written({target}, {}, out)) return out;
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return out;
    for (int64_t k = 1; k <= b.pages; ++k) {
        pdf.Append();
        pdf.SetColorSpace(1);
        pdf.SetPageWidth(b.width);
        pdf.SetPageHeight(b.height);
        h.pause();
    }
    if (!doc.finish(out)) return out;
    pdf.FreePDF();
    out.ok = true;
    return out;
}

// ---- The page size of a PDF ----------------------------------------------------------

std::optional<FirstPage> first_page(pdf::PdfEngine& pdf, const QString& file, JobOutcome& out) {
    // Import everything, as pages; the file stays known to later imports.
    pdf.SetImportFlags(0x8FFFFFFE);
    pdf.SetUseGlobalImpFiles(true);
    std::optional<FirstPage> page;
    {
        ImportSet in(pdf);
        if (!in.add(file, out)) return page;
        pdf.CreateNewPDF();
        FirstPage f;
        f.media = pdf.GetInBBox(1, 4);
        f.crop = pdf.GetInBBox(1, 2);
        f.art = pdf.GetInBBox(1, 0);
        f.trim = pdf.GetInBBox(1, 3);
        f.bleed = pdf.GetInBBox(1, 1);
        f.orientation = pdf.GetInOrientation(1);
        const bool crop_usable = f.crop && f.crop->Right - f.crop->Left >= 1;
        if (crop_usable || f.media) f.size = page_size(f.crop, f.media, f.orientation);
        page = f;
    }
    pdf.CloseFile();
    pdf.FreePDF();
    return page;
}

}  // namespace pdf_tools::blanks
