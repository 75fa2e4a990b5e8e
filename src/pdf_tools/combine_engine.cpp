#include "pdf_tools/combine_engine.h"

#include <algorithm>
#include <vector>

#include "pdf_tools/page_size.h"
#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/page_list.h"
#include "shared/units.h"

namespace pdf_tools::combine {

namespace {

// Import everything (0x0FFFFFFE), as pages (0x80000000).
constexpr uint32_t kImportFlags = 0x8FFFFFFE;
constexpr uint32_t kImportFlags2 = 4;

void import_settings(pdf::PdfEngine& pdf) {
    pdf.SetImportFlags(kImportFlags);
    pdf.SetImportFlags2(kImportFlags2);
    pdf.SetUseGlobalImpFiles(true);
}

// Opens every input, in list order; false at the first that is no PDF with
// a page.
bool read_inputs(ImportSet& in, const QStringList& inputs, JobOutcome& out, const JobHooks& h) {
    for (const QString& path : inputs) {
        if (!in.add(path, out)) return false;
        h.pause();
    }
    return true;
}

// The outputs of the operations that write one per input but the last,
// each beside its input; false when one would replace an input.
bool outputs_but_last(const QStringList& inputs, const QString& suffix, QStringList& targets, JobOutcome& out) {
    targets.clear();
    for (qsizetype i = 0; i + 1 < inputs.size(); ++i) targets << output_beside(inputs[i], suffix);
    return outputs_may_be_written(targets, inputs, out);
}

// Stops a job at an input that could not be imported after all.
JobOutcome& unreadable(const QString& path, JobOutcome& out) {
    out.messages << unable_to_read(path);
    return out;
}

// A length field's text in points: the number at its start, in the
// preferred unit, through spoints (two decimals, sign kept).
double length_points(const QString& text, const QString& unit) {
    return Module1::read_number(Module1::spoints(Module1::read_number(text), unit));
}

// The anchor of a placed page on one axis: the middle for an empty field,
// counted back from the far edge for a text that begins with "-", else from
// the near edge.
double anchor(const QString& text, double extent, const QString& unit) {
    if (text.isEmpty()) return extent / 2;
    const double p = length_points(text, unit);
    return text.startsWith(u'-') ? extent + p : p;
}

// Appends an output page of this size (the layer keeps A4 for a size it
// refuses).
void append_page(pdf::PdfEngine& pdf, double width, double height) {
    pdf.Append();
    pdf.SetPageWidth(width);
    pdf.SetPageHeight(height);
}

}  // namespace

// ---- Messages -----------------------------------------------------------------

QString refusal(int choice, qsizetype rows) {
    switch (choice) {
    case Concatenate:
        return rows < 1 ? QStringLiteral("Atleast one file should be selected.") : QString();
    case Interleave:
    case JoinPages:
        return rows < 1 ? QStringLiteral("Atleast two files should be selected.") : QString();
    case EachWithLast:
        return rows < 2 ? QStringLiteral("Atlease two files should be selected.") : QString();
    case Insert:
    case Replace:
        return rows < 2 ? QStringLiteral("Two files should be selected.") : QString();
    case JoinSide:
        return rows < 2 ? QStringLiteral("Atleast two files should be selected.") : QString();
    case Place:
        return rows < 2 ? QStringLiteral("At least two files should be selected.") : QString();
    default:
        return QString();
    }
}

QString success_message(int choice, qsizetype rows, const QString& name) {
    switch (choice) {
    case Concatenate: return QString::number(rows) + QStringLiteral(" PDFs combined in ") + name;
    case Interleave: return QStringLiteral("Interleaved PDF named ") + name + QStringLiteral(" created.");
    case EachWithLast: return QString::number(rows - 1) + QStringLiteral(" combined PDFs created.");
    case Insert: return QStringLiteral("Inserted PDF named ") + name + QStringLiteral(" created.");
    case Replace: return QStringLiteral("Replaced PDF named ") + name + QStringLiteral(" created.");
    case JoinSide:
    case JoinPages: return QStringLiteral("Joined PDF named ") + name + QStringLiteral(" created.");
    case Place: return QStringLiteral("Placed PDF named ") + name + QStringLiteral(" created.");
    default: return QString();
    }
}

QString failure_message(int choice) {
    switch (choice) {
    case Concatenate: return QStringLiteral("Unable to combine PDFs");
    case Interleave: return QStringLiteral("Unable to interleave PDFs");
    case EachWithLast: return QStringLiteral("Unable to interleave last PDF");
    case Insert: return QStringLiteral("Unable to insert pages PDF");
    case Replace: return QStringLiteral("Unable to replace pages in PDF");
    case JoinSide:
    case JoinPages: return QStringLiteral("Unable to join PDFs");
    case Place: return QStringLiteral("Unable to place PDFs");
    default: return QString();
    }
}

QString side_suffix(Side side) {
    switch (side) {
    case Side::Left: return QStringLiteral("_Join_left.pdf");
    case Side::Right: return QStringLiteral("_Join_right.pdf");
    case Side::Top: return QStringLiteral("_Join_top.pdf");
    case Side::Bottom: return QStringLiteral("_Join_bottom.pdf");
    }
    return QString();
}

JobOutcome run(int choice, pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o,
               const JobHooks& h) {
    switch (choice) {
    case Interleave: return interleave(pdf, inputs, o, h);
    case EachWithLast: return each_with_last(pdf, inputs, o, h);
    case Insert: return insert_replace(pdf, inputs, QStringLiteral("i"), o, h);
    case Replace: return insert_replace(pdf, inputs, QStringLiteral("r"), o, h);
    case JoinSide: return join_side(pdf, inputs, o, h);
    case JoinPages: return join_pages(pdf, inputs, o, h);
    case Place: return place(pdf, inputs, o, h);
    default: return concatenate(pdf, inputs, o, h);
    }
}

// ---- Concatenation ------------------------------------------------------------

JobOutcome concatenate(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o,
                       const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    if (inputs.isEmpty()) return out;
    // A multiple no count could reach is refused before anything is read:
    // it would add pages until memory or the disk ran out.
    if (o.add_blank) {
        const QString refusal = page_count_refusal(Module1::read_number(o.multiples));
        if (!refusal.isEmpty()) {
            out.messages << refusal;
            return out;
        }
    }
    // Every import runs with the import settings an earlier job left.
    ImportSet in(pdf);
    if (!read_inputs(in, inputs, out, h)) return out;
    const QString target = output_beside(inputs.front(), QStringLiteral("_Combined.pdf"));
    if (!outputs_may_be_written({target}, inputs, out)) return out;
    h.set_caption(QStringLiteral("Combining PDFs"));
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return out;
    int64_t dest = 1;
    for (size_t i = 0; i < in.size(); ++i) {
        in.make_current(i);
        const int64_t p = in.pages(i);
        if (pdf.ImportPDFFile(dest, 1.0, 1.0) != p) return unreadable(in.path(i), out);
        int64_t blanks = 0;
        if (o.add_blank) {
            // The multiple is read anew for every input, its fraction dropped.
            const int64_t m = whole_number(Module1::read_number(o.multiples));
            const int64_t r = m != 0 ? p % m : 0;
            if (m >= 1 && r > 0) blanks = m - r;
        }
        if (blanks > 0) {
            // Blank pages the size of the input's last page, as it is shown.
            const PageSize s = import_page_size(pdf, p);
            for (int64_t b = 0; b < blanks; ++b) append_page(pdf, s.width, s.height);
        }
        in.close(i);
        h.mark(static_cast<int>(i));
        dest += p + blanks;
        h.pause();
    }
    if (!doc.finish(out)) return out;
    out.ok = true;
    return out;
}

// ---- Interleaving ---------------------------------------------------------------

JobOutcome interleave(pdf::PdfEngine& pdf, const QStringList& inputs, const Options&,
                      const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    import_settings(pdf);
    if (inputs.isEmpty()) return out;
    ImportSet in(pdf);
    if (!read_inputs(in, inputs, out, h)) return out;
    const QString target = output_beside(inputs.front(), QStringLiteral("_Combined.pdf"));
    if (!outputs_may_be_written({target}, inputs, out)) return out;
    // Every file whose length differs from the first file's is asked about.
    for (size_t k = 1; k < in.size(); ++k)
        if (in.pages(k) != in.pages(0) && !h.ask(QStringLiteral("Uneven page count. Repeat pages ?")))
            return out;
    h.set_caption(QStringLiteral("Combining PDFs"));
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return out;
    const int64_t turns = in.most_pages();
    std::vector<int64_t> cursor(in.size(), 0);
    for (int64_t j = 1; j <= turns; ++j) {
        for (size_t k = 0; k < in.size(); ++k) {
            in.make_current(k);
            // A shorter file starts again from its first page.
            if (++cursor[k] > in.pages(k)) cursor[k] = 1;
            if (pdf.ImportPDFPage(cursor[k], 1.0, 1.0) < 0) return unreadable(in.path(k), out);
            h.pause();
        }
    }
    in.close_all();
    if (!doc.finish(out)) return out;
    out.ok = true;
    return out;
}

// ---- Each PDF with the last PDF -------------------------------------------------

JobOutcome each_with_last(pdf::PdfEngine& pdf, const QStringList& inputs, const Options&,
                          const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    h.set_caption(QStringLiteral("Combining PDFs"));
    if (inputs.size() < 2) return out;
    ImportSet in(pdf);
    if (!read_inputs(in, inputs, out, h)) return out;
    const size_t last = in.size() - 1;
    QStringList targets;
    if (!outputs_but_last(inputs, QStringLiteral("_Combined.pdf"), targets, out)) return out;
    OutputDocument doc(pdf);
    for (size_t i = 0; i < last; ++i) {
        if (!doc.begin(targets[static_cast<qsizetype>(i)], out)) return out;
        h.mark(static_cast<int>(i));
        pdf.SetUseGlobalImpFiles(true);
        in.make_current(i);
        const int64_t n = in.pages(i);
        if (pdf.ImportPDFFile(1, 1.0, 1.0) != n) return unreadable(in.path(i), out);
        in.close(i);
        // The last PDF stays read from one output to the next: every output
        // takes its pages, and a form of many widgets costs seconds to read.
        in.make_current(last);
        if (pdf.ImportPDFFile(n + 1, 1.0, 1.0) != in.pages(last))
            return unreadable(in.path(last), out);
        if (!doc.finish(out)) return out;
        h.pause();
    }
    out.ok = true;
    return out;
}

// ---- Inserting and replacing pages ------------------------------------------------

JobOutcome insert_replace(pdf::PdfEngine& pdf, const QStringList& inputs, const QString& mode,
                          const Options& o, const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    import_settings(pdf);
    if (inputs.size() < 2) return out;
    const bool inserting = mode.compare(QLatin1String("i"), Qt::CaseInsensitive) == 0;
    ImportSet in(pdf);
    // The first PDF F and the second PDF S; further rows are not read.
    if (!read_inputs(in, inputs.mid(0, 2), out, h)) return out;
    const int64_t c = in.pages(0);
    // F's pages 1 to k, then S, then F's pages m to c.
    int64_t k = 0, m = 0;
    bool valid = false;
    if (inserting) {
        const int64_t x = whole_number(Module1::read_number(o.after));
        k = x;
        m = x + 1;
        valid = x >= 0 && x <= c;
    } else {
        const QString& t = o.replace_page;
        const qsizetype dash = t.indexOf(u'-');
        int64_t a, b;
        if (dash >= 0) {
            const QString rest = t.mid(dash + 1);
            const qsizetype next = rest.indexOf(u'-');
            a = whole_number(Module1::read_number(t.left(dash)));
            b = whole_number(Module1::read_number(next < 0 ? rest : rest.left(next)));
        } else {
            a = b = whole_number(Module1::read_number(t));
        }
        k = a - 1;
        m = b + 1;
        valid = 1 <= a && a <= b && b <= c;
    }
    if (!valid) {
        out.messages << QStringLiteral("Invalid page numbers.");
        return out;
    }
    const QString target = output_beside(
        inputs.front(), inserting ? QStringLiteral("_Inserted.pdf") : QStringLiteral("_Replaced.pdf"));
    if (!outputs_may_be_written({target}, inputs.mid(0, 2), out)) return out;
    h.set_caption(inserting ? QStringLiteral("Inserting PDFs") : QStringLiteral("Replacing PDFs"));
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return out;
    in.make_current(0);
    for (int64_t p = 1; p <= k; ++p) {
        if (pdf.ImportPDFPage(p, 1.0, 1.0) < 0) return unreadable(in.path(0), out);
        h.step(p);
        h.pause();
    }
    in.make_current(1);
    if (pdf.ImportPDFFile(k + 1, 1.0, 1.0) != in.pages(1)) return unreadable(in.path(1), out);
    in.make_current(0);
    for (int64_t p = m; p <= c; ++p) {
        if (pdf.ImportPDFPage(p, 1.0, 1.0) < 0) return unreadable(in.path(0), out);
        h.pause();
    }
    in.close_all();
    if (!doc.finish(out)) return out;
    out.ok = true;
    return out;
}

// ---- Joining the last PDF on a side ----------------------------------------------

JobOutcome join_side(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o,
                     const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    import_settings(pdf);
    h.set_caption(QStringLiteral("Merging PDFs"));
    if (inputs.size() < 2) return out;
    ImportSet in(pdf);
    if (!read_inputs(in, inputs, out, h)) return out;
    const size_t last = in.size() - 1;
    if (in.pages(last) > 1) {
        out.messages << QStringLiteral("Last PDF should have only one page.");
        return out;
    }
    QStringList targets;
    if (!outputs_but_last(inputs, side_suffix(o.side), targets, out)) return out;
    OutputDocument doc(pdf);
    PageSize j;  // the joined page's upright size, measured for the first output
    for (size_t i = 0; i < last; ++i) {
        h.mark(static_cast<int>(i));
        if (!doc.begin(targets[static_cast<qsizetype>(i)], out)) return out;
        in.make_current(last);
        const int64_t tj = pdf.ImportPage(1);
        if (tj < 0) return unreadable(in.path(last), out);
        if (i == 0) j = upright_template_size(pdf, tj, pdf.GetInOrientation(1));
        in.make_current(i);
        for (int64_t p = 1; p <= in.pages(i); ++p) {
            const int64_t tp = pdf.ImportPage(p);
            if (tp < 0) return unreadable(in.path(i), out);
            const PageSize s = upright_template_size(pdf, tp, pdf.GetInOrientation(p));
            // Draws a template of input f at (x, y) at its size; false, with
            // f named as unreadable, when it cannot be drawn.
            auto draw = [&](int64_t t, size_t f, double x, double y, const PageSize& size) {
                if (pdf.PlaceTemplateEx(t, x, y, size.width, size.height)) return true;
                unreadable(in.path(f), out);
                return false;
            };
            bool drawn = false;
            switch (o.side) {
            case Side::Left:
                append_page(pdf, s.width + j.width, s.height);
                drawn = draw(tj, last, 0, 0, j) && draw(tp, i, j.width, 0, s);
                break;
            case Side::Right:
                append_page(pdf, s.width + j.width, s.height);
                drawn = draw(tp, i, 0, 0, s) && draw(tj, last, s.width, 0, j);
                break;
            case Side::Top:
                append_page(pdf, s.width, s.height + j.height);
                drawn = draw(tp, i, 0, 0, s) && draw(tj, last, 0, s.height, j);
                break;
            case Side::Bottom:
                append_page(pdf, s.width, s.height + j.height);
                drawn = draw(tj, last, 0, 0, j) && draw(tp, i, 0, j.height, s);
                break;
            }
            if (!drawn) return out;
            h.pause();
        }
        in.close(i);
        if (!doc.finish(out)) return out;
    }
    in.close_all();
    pdf.FreePDF();
    out.ok = true;
    return out;
}

// ---- Joining pages horizontally or vertically ------------------------------------

JobOutcome join_pages(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o,
                      const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    import_settings(pdf);
    if (inputs.isEmpty()) return out;
    ImportSet in(pdf);
    if (!read_inputs(in, inputs, out, h)) return out;
    h.set_caption(QStringLiteral("Joining PDFs"));
    const QString target = output_beside(
        inputs.front(), o.horizontal ? QStringLiteral("_Join_Hor.pdf") : QStringLiteral("_Join_Ver.pdf"));
    if (!outputs_may_be_written({target}, inputs, out)) return out;
    OutputDocument doc(pdf);
    if (!doc.begin(target, out)) return out;
    const double g = length_points(o.gx, o.unit);
    // Each input's slot: the upright size of its page 1.
    const size_t n = in.size();
    std::vector<PageSize> slot(n);
    double width = 0, height = 0;
    for (size_t i = 0; i < n; ++i) {
        in.make_current(i);
        const int64_t t = pdf.ImportPage(1);
        if (t < 0) return unreadable(in.path(i), out);
        slot[i] = upright_template_size(pdf, t, pdf.GetInOrientation(1));
        if (o.horizontal) {
            width += slot[i].width;
            height = std::max(height, slot[i].height);
        } else {
            width = std::max(width, slot[i].width);
            height += slot[i].height;
        }
    }
    (o.horizontal ? width : height) += static_cast<double>(n - 1) * g;
    const int64_t pages = in.most_pages();
    bool reversed = o.reverse;
    for (int64_t k = 1; k <= pages; ++k) {
        append_page(pdf, width, height);
        // Horizontal pages are walked from the left, vertical ones from the
        // bottom: the normal order puts the first PDF leftmost or on top.
        const bool first_to_last = o.horizontal ? !reversed : reversed;
        double x = 0, y = 0;
        for (size_t w = 0; w < n; ++w) {
            const size_t i = first_to_last ? w : n - 1 - w;
            if (in.pages(i) >= k) {
                in.make_current(i);
                const int64_t t = pdf.ImportPage(k);
                if (t < 0 || !pdf.PlaceTemplateEx(t, x, y, slot[i].width, slot[i].height))
                    return unreadable(in.path(i), out);
            }
            // An input without page k leaves its slot empty in its place.
            if (o.horizontal) x += slot[i].width + g;
            else y += slot[i].height + g;
        }
        if (o.alternate) reversed = !reversed;
        h.pause();
    }
    in.close_all();
    if (!doc.finish(out)) return out;
    pdf.FreePDF();
    out.ok = true;
    return out;
}

// ---- Placing the last PDF on pages -------------------------------------------------

namespace {

// The lower-left corner of a placed page of size (w, h) aligned at (x, y) by
// the text of `align`: its first word horizontally, its second vertically.
void aligned(const QString& align, double x, double y, double w, double h, double& px, double& py) {
    const QStringList words = align.split(u' ');
    const QString first = words.value(0), second = words.value(1);
    px = x;
    if (first.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0) px = x - w / 2;
    else if (first.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0) px = x - w;
    py = y;
    if (second.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0) py = y - h / 2;
    else if (second.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) py = y - h;
}

bool foreground(const QString& top_bottom) {
    return top_bottom.compare(QLatin1String("as Foreground"), Qt::CaseInsensitive) == 0;
}

// Appends an output page the size of the input page, which fills it, and
// draws the placed page (when there is one) in the box (x, y, w, h), over
// the input page as foreground, else under it. Which of the two could not
// be drawn, if one could not.
enum class Drawn { Both, NotThePage, NotThePlaced };
Drawn draw_placed(pdf::PdfEngine& pdf, bool front, int64_t page, const PageSize& size, int64_t placed, double x,
                  double y, double w, double h) {
    append_page(pdf, size.width, size.height);
    auto draw_placed_page = [&] { return placed < 0 || pdf.PlaceTemplateEx(placed, x, y, w, h); };
    if (!front && !draw_placed_page()) return Drawn::NotThePlaced;
    if (!pdf.PlaceTemplateEx(page, 0, 0, size.width, size.height)) return Drawn::NotThePage;
    if (front && !draw_placed_page()) return Drawn::NotThePlaced;
    return Drawn::Both;
}

}  // namespace

JobOutcome place(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    import_settings(pdf);
    if (inputs.size() < 2) return out;
    ImportSet in(pdf);
    if (!read_inputs(in, inputs, out, h)) return out;
    const size_t last = in.size() - 1;
    QStringList targets;
    if (!outputs_but_last(inputs, QStringLiteral("_Placed.pdf"), targets, out)) return out;
    h.set_caption(QStringLiteral("Merging PDFs"));
    const double s = Module1::read_number(o.scale_factor) / 100;
    const bool front = foreground(o.top_bottom);
    OutputDocument doc(pdf);
    for (size_t i = 0; i < last; ++i) {
        h.mark(static_cast<int>(i));
        if (!doc.begin(targets[static_cast<qsizetype>(i)], out)) return out;
        const int64_t n = in.pages(i);
        const int64_t m = in.pages(last);
        const int64_t c = std::max(n, m);
        // The list is expanded for the input's page count; its numbers name
        // output pages, of which there may be more.
        const std::vector<bool> listed = Module1::page_marks(Module1::framed_page_list(o.pages, n), c);
        h.start_progress(c);
        // The input page and the placed page last imported for this output,
        // with their templates and sizes: a page needed again on the next
        // output page is not imported again.
        int64_t t = 1, q = 1, input_page = 0, placed_page = 0;
        int64_t ti = -1, tl = -1;
        PageSize si, sl;
        double x = 0, y = 0;
        for (int64_t k = 1; k <= c; ++k) {
            h.step(k);
            in.make_current(i);
            if (t > n) t = 1;
            if (t != input_page) {
                ti = pdf.ImportPage(t);
                if (ti < 0) return unreadable(in.path(i), out);
                si = import_page_size(pdf, t);
                x = anchor(o.plx, si.width, o.unit);
                y = anchor(o.ply, si.height, o.unit);
                input_page = t++;
            }
            in.make_current(last);
            if (q > m) q = 1;
            if (q != placed_page) {
                tl = pdf.ImportPage(q);
                if (tl < 0) return unreadable(in.path(last), out);
                sl = import_page_size(pdf, q);
                placed_page = q;
            }
            const bool on_page = k < static_cast<int64_t>(listed.size()) && listed[static_cast<size_t>(k)];
            double px = 0, py = 0;
            if (on_page) {
                aligned(o.align, x, y, sl.width * s, sl.height * s, px, py);
                ++q;
            }
            const Drawn drawn = draw_placed(pdf, front, ti, si, on_page ? tl : -1, px, py, sl.width * s, sl.height * s);
            if (drawn != Drawn::Both) return unreadable(in.path(drawn == Drawn::NotThePage ? i : last), out);
            h.pause();
        }
        in.close(i);
        if (!doc.finish(out)) return out;
        h.pause();
    }
    in.close_all();
    out.ok = true;
    return out;
}

// ---- The earlier placement ------------------------------------------------------------

JobOutcome place_old(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o,
                     const JobHooks& h) {
    JobOutcome out;
    h.set_caption(QStringLiteral("Reading PDF"));
    import_settings(pdf);
    for (qsizetype r = 0; r < inputs.size(); ++r) h.pause();
    h.set_caption(QStringLiteral("Merging PDFs"));
    const double s = Module1::read_number(o.scale_factor) / 100;
    // A and B keep their value from the previous page when the alignment
    // names no known word.
    double a = 0, b = 0;
    const QStringList words = o.align.split(u' ');
    const QString first = words.value(0), second = words.value(1);
    QStringList targets;
    for (qsizetype i = 0; i + 2 <= inputs.size(); ++i)
        targets << output_beside(inputs[i], QStringLiteral("_Placed.pdf"));
    if (!outputs_may_be_written(targets, inputs, out)) return out;
    for (qsizetype i = 0; i + 2 <= inputs.size(); ++i) {
        h.mark(static_cast<int>(i));
        const QString& target = targets[i];
        pdf.CreateNewPDF(target);
        pdf.OpenImportFile(inputs.back(), 0, QString());
        const int64_t tp = pdf.ImportPage(1);
        const PageSize sp = import_page_size(pdf, 1);
        const double x = anchor(o.plx, sp.width, o.unit);
        const double y = anchor(o.ply, sp.height, o.unit);
        pdf.OpenImportFile(inputs[i], 0, QString());
        const int64_t n = pdf.GetInPageCount();
        h.start_progress(n);
        for (int64_t k = 1; k <= n; ++k) {
            h.step(k);
            const int64_t tk = pdf.ImportPage(k);
            const PageSize st = import_page_size(pdf, k);
            if (first.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) a = x;
            else if (first.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0) a = x - st.width / 2;
            else if (first.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0) a = x - st.width;
            if (second.compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0) b = y;
            else if (second.compare(QLatin1String("Centre"), Qt::CaseInsensitive) == 0) b = y - st.height / 2;
            else if (second.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) b = y - st.height;
            draw_placed(pdf, foreground(o.top_bottom), tk, st, tp, a, b, sp.width * s, sp.height * s);
            h.pause();
        }
        if (pdf.CloseFile()) out.outputs << target;
        h.pause();
    }
    out.ok = true;
    return out;
}

}  // namespace pdf_tools::combine
