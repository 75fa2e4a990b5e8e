/*
 * Reads a PDF's page boxes and rotations through the engine into a plain record, then formats that
 * record as report text or table rows. analyze walks the pages once, filling lists that run in
 * step and folding in the extremes and the differs-from-page-1 flags as it goes. page_size_report
 * and box_rows work from the record alone, so they need neither the engine nor the file. Lengths
 * stay in points in the record and are converted only when a view is built, so another unit needs
 * no new analysis.
 */
#include "pdf_tools/pdf_info_engine.h"

#include <algorithm>
#include <cmath>

#include "pdf_tools/page_size.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/units.h"

namespace pdf_tools::info {

std::optional<Analysis> analyze(pdf::PdfEngine& pdf, const QString& file, JobOutcome& out, const JobHooks& hooks) {
    pdf.SetImportFlags(kAnalysisImportFlags);
    pdf.SetUseGlobalImpFiles(true);
    std::optional<Analysis> result;
    // Every page's boxes in one walk down the page tree, by the rule every
    // tool reads a file by: a file the other tools refuse is refused here.
    const std::optional<std::vector<pdf::PdfPageBoxes>> pages = pdf.ReadPageBoxes(file);
    if (!pages) {
        // result stays empty and out.ok is not touched here; this path still reaches FreePDF
        // below.
        out.messages << unable_to_read(file);
    } else {
        Analysis a;
        const int64_t n = static_cast<int64_t>(pages->size());
        a.page_count = n;
        const auto count = static_cast<size_t>(n);
        a.widths.reserve(count);
        a.heights.reserve(count);
        a.rotations.reserve(count);
        a.boxes.reserve(count);
        for (int64_t p = 1; p <= n; ++p) {
            const pdf::PdfPageBoxes& page = (*pages)[static_cast<size_t>(p - 1)];
            PageBoxes b;
            // The engine's array has its own order: 0 art, 1 bleed, 2 crop, 3 trim, 4 media. The
            // indices must follow that order, not the order of the PageBoxes fields.
            b.media = page.box[4];
            b.crop = page.box[2];
            b.art = page.box[0];
            b.trim = page.box[3];
            b.bleed = page.box[1];
            const int64_t r = page.rotate;
            const PageSize s = page_size(b.crop, b.media, r);
            // Page 1 seeds the extremes, so the zero defaults never win a minimum. Later pages
            // compare with front(), which page 1 pushed at the end of its own round. Pages of 595
            // x 842 and 842 x 595 give a minimum of 595 x 595, a maximum of 842 x 842 and
            // diff_size true.
            if (p == 1) {
                a.min_wd = a.max_wd = s.width;
                a.min_ht = a.max_ht = s.height;
            } else {
                // Exact comparisons: a page differs when its numbers do.
                if (s.width != a.widths.front() || s.height != a.heights.front()) a.diff_size = true;
                // The numbers are compared as they stand, so 0 and 360 would count as different.
                if (r != a.rotations.front()) a.diff_rot = true;
                a.max_wd = std::max(a.max_wd, s.width);
                a.max_ht = std::max(a.max_ht, s.height);
                a.min_wd = std::min(a.min_wd, s.width);
                a.min_ht = std::min(a.min_ht, s.height);
            }
            a.widths.push_back(s.width);
            a.heights.push_back(s.height);
            a.rotations.push_back(r);
            a.boxes.push_back(std::move(b));
            hooks.pause();
        }
        result = std::move(a);
        out.ok = true;
    }
    // As every job on the shared object ends: no document (one left open
    // before is dropped unwritten) and no import file.
    pdf.FreePDF();
    return result;
}

bool mixed(const Analysis& a) { return a.diff_size || a.diff_rot; }

namespace {

// A length of the report: the points as typed text ("595.28pt") in the unit
// with three decimals.
QString shown(double points, QStringView unit) {
    return Module1::convert_unitsd(Module1::number_text(points) + QStringLiteral("pt"), 3, unit);
}

}  // namespace

QString page_size_report(const Analysis& a, QStringView unit) {
    // Also guards the front() call below, which needs at least one page.
    if (a.page_count < 1 || a.widths.empty()) return {};
    const QChar cr(13), tab(9);
    const QString u = unit.toString();
    QString t;
    // Without differences every page equals page 1, so the maximum is the size of them all.
    if (!mixed(a)) {
        t += QStringLiteral("Page Size : ") + shown(a.max_wd, unit) + QStringLiteral(" x ") + shown(a.max_ht, unit) +
             u' ' + u + QStringLiteral("     Rotation : ") + QString::number(a.rotations.front()) + cr;
        t += cr;
        t += QStringLiteral("Page Count : ") + QString::number(a.page_count);
        return t;
    }
    t += QStringLiteral("Page Size - Min : ") + shown(a.min_wd, unit) + QStringLiteral(" x ") +
         shown(a.min_ht, unit) + u' ' + u + QStringLiteral("     Max : ") + shown(a.max_wd, unit) +
         QStringLiteral(" x ") + shown(a.max_ht, unit) + u' ' + u + cr;
    t += QStringLiteral("Page Count : ") + QString::number(a.page_count);
    if (a.diff_rot) t += QStringLiteral("     Different Page Orientation");
    t += cr;
    t += cr;
    t += QStringLiteral("Page") + tab + QStringLiteral("Size (") + u + u')';
    if (a.diff_rot) t += QStringLiteral(" & Orientation");
    t += cr;
    for (size_t i = 0; i < a.widths.size(); ++i) {
        t += QString::number(i + 1) + tab + tab + shown(a.widths[i], unit) + QStringLiteral(" x ") +
             shown(a.heights[i], unit);
        if (a.diff_rot) t += tab + QString::number(a.rotations[i]);
        t += cr;
    }
    return t;
}

const QStringList& box_names() {
    // box_rows uses one index for this list and for its own array of rectangles, so the two orders
    // must change together.
    static const QStringList names{QStringLiteral("Media Box"), QStringLiteral("Crop Box"), QStringLiteral("Art Box"),
                                   QStringLiteral("Trim Box"), QStringLiteral("Bleed Box")};
    return names;
}

std::vector<QStringList> box_rows(const Analysis& a, const QString& page_field, QStringView unit) {
    std::vector<QStringList> rows;
    const auto n = static_cast<int64_t>(a.boxes.size());
    int64_t first = 1, last = n;
    if (!page_field.isEmpty()) {
        // Truncation makes 2.9 page 2 and 0.5 page 0, which is refused. The range test comes
        // before the cast to an integer and, written as a negation, turns away NaN too.
        const double p = std::trunc(Module1::read_number(page_field));
        // A number that names no page of the analysed PDF lists nothing.
        if (!(p >= 1 && p <= double(n))) return rows;
        first = last = static_cast<int64_t>(p);
    }
    const auto len = [unit](double points) { return Module1::pref_units_string(points, unit); };
    // Room for five boxes and the separator per page; without pages, last - first + 1 is 0.
    rows.reserve(static_cast<size_t>(std::max<int64_t>(0, last - first + 1)) * 6);
    for (int64_t p = first; p <= last; ++p) {
        const PageBoxes& b = a.boxes[static_cast<size_t>(p - 1)];
        const std::optional<pdf::PdfRect>* boxes[] = {&b.media, &b.crop, &b.art, &b.trim, &b.bleed};
        for (int i = 0; i < 5; ++i) {
            if (!*boxes[i]) continue;
            const pdf::PdfRect& r = **boxes[i];
            // The box's own coordinates, with no rotation applied: on a page turned a quarter,
            // width and height stand the other way round from the report.
            rows.push_back({box_names()[i], QString::number(p), len(r.Left), len(r.Bottom), len(r.Right - r.Left),
                            len(r.Top - r.Bottom)});
        }
        rows.push_back(QStringList(6));
    }
    return rows;
}

}  // namespace pdf_tools::info
