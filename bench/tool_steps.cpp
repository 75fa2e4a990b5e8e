// One step of a PDF tool on a given input, in a process of its own, so
// that /usr/bin/time gives the step's time and peak memory:
//
//   tool_steps STEP input.pdf [output-folder [second.pdf]]
//
// STEP, the engine's own calls:
//   open, templates, place: the file opened; every page placed as a
//   template (with templates the first is also imported whole).
// The tools' engines, as their windows call them:
//   page tools: even, reverse, select (the first page), delete (the last
//   page, of a file of more than one), split (a page a file), split-p (by
//   orientation), colour (the colour split);
//   combine, the file with itself (or with second.pdf after it): combine
//   (concatenated), interleave, each-last, each-last-3 (three one-page
//   blank files of the page's size, each followed by the file as the last
//   PDF), insert (after the first page),
//   replace (the first page), join-side, join-pages; place-on (the file's
//   first page placed on a blank page of its size);
//   blanks (a blank page after the first), info;
//   nup (N-up, one cell a sheet of the page's size), single-copy (the same
//   sheet, cut and stack);
//   run (a production run of two cards of the file's first page as the
//   template, placed), run-pdf (two cards of a blank template of the
//   page's size, each placing the file's first page as a "PDF" field).
// The input is copied into the folder first (the tools write beside their
// input).
//
//   tool_steps --make-form widgets N asks|stored out.pdf
//   tool_steps --make-form deep D W asks|stored out.pdf
//   tool_steps --make-form unheld F N asks|stored out.pdf
//
// write the forms bench/form_tools.sh times: one page of 600 x 800 points
// and one text field "many" of N widgets that all store one appearance;
// or a field D levels deep (its type and value on the top, each level the
// one kid of the one above) whose W widgets stand on two pages of 600 x
// 200; or F multi-line fields of 52 x 24 whose fitted values are N
// characters no face holds (private use), all storing one appearance.
// Either asks readers to build its fields' appearances, or not;
// written with object streams, as such forms come.
//
//   tool_steps --describe out.pdf ...
//
// says what each output holds, for outputs to be compared before they are
// timed: its pages, widgets, the fields of its form's list that they reach
// up their /Parent, whether it asks, its objects.
//
// KELVORY_READ_AHEAD=off (or all) in the environment: the engine reads no
// import file ahead (or every one that qualifies, however small).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "imposition/ups_job.h"
#include "imposition/ups_writer.h"
#include "pdf_tools/blank_engine.h"
#include "pdf_tools/combine_engine.h"
#include "pdf_tools/page_engine.h"
#include "pdf_tools/pdf_info_engine.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/read_ahead.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_job.h"
#include "single_copy/sc_writer.h"
#include "variable_data/run/production_run.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"

namespace {

// The size of the file's first page, in points (0 x 0 when it has none).
QSizeF first_page_size(const QString& file) {
    pdf::PdfEngine e;
    if (e.OpenImportFile(file) < 0 || e.GetInPageCount() < 1) return {};
    const std::optional<pdf::PdfRect> media = e.GetInBBox(1, 4);
    if (!media) return {};
    return {media->Right - media->Left, media->Top - media->Bottom};
}

// A file of one blank page of that size.
bool blank_page(const QString& file, QSizeF size) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    e.Append();
    e.SetPageWidth(size.width());
    e.SetPageHeight(size.height());
    return e.CloseFile();
}

// One cell a sheet of the page's size, nothing else on it.
void one_cell(imposition::SheetJob& job, QSizeF size) {
    job.pref_unit = QStringLiteral("pt");
    job.duplex = false;
    job.cut_marks = false;
    job.auto_rotate = false;
    job.sh_wd = job.prt_wd = QString::number(size.width());
    job.sh_ht = job.prt_ht = QString::number(size.height());
    job.columns = job.rows = QStringLiteral("1");
    job.xg = job.yg = QStringLiteral("0");
    job.bleed = QStringLiteral("0");
    job.default_font = QStringLiteral("DejaVu Sans");
}

// A production run of two cards of the template's first page.
bool run_cards(const QString& tpl, const std::vector<QStringList>& rows, QStringList& messages) {
    vd::run::RunSettings s;
    s.template_pdf = tpl;
    s.m_use_as_template = true;
    s.m_place_template = true;
    s.m_pg_no = QStringLiteral("1");
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = rows;
    auto progress = std::make_shared<vd::run::RunProgress>();
    vd::run::ProductionRun job(std::move(s), progress);
    job.run();
    if (!progress->message().isEmpty()) messages << progress->message();
    return progress->job_status() == vd::run::JobStatus::End;
}

// A PDF of the numbered objects, compressed into object streams.
bool write_objects(const std::map<int, std::string>& objects, const QString& file) {
    std::string pdf = "%PDF-1.7\n";
    std::map<int, size_t> at;
    for (const auto& [n, body] : objects) {
        at[n] = pdf.size();
        pdf += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    const int size = objects.rbegin()->first + 1;
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(size) + "\n";
    for (int n = 0; n < size; ++n) {
        char line[24];
        if (auto it = at.find(n); it != at.end()) std::snprintf(line, sizeof line, "%010zu 00000 n \n", it->second);
        else std::snprintf(line, sizeof line, "0000000000 65535 f \n");
        pdf += line;
    }
    pdf += "trailer << /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    try {
        QPDF q;
        q.processMemoryFile("form", pdf.data(), pdf.size());
        QPDFWriter w(q, file.toLocal8Bit().constData());
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
        return true;
    } catch (std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string rect(int x, int y) {
    return "[" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 40) + " " +
           std::to_string(y + 12) + "]";
}

// F fields of N characters of private use each (see --make-form).
int make_unheld_form(int fields, int n, bool asks, const QString& out) {
    std::map<int, std::string> o;
    std::string list, annots;
    for (int f = 0; f < fields; ++f) {
        std::string value = "FEFF";
        for (int i = 0; i < n; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X", 0xE000 + (7 * i + 997 * f) % 6400);
            value += code;
        }
        const int x = 10 + f / 25 * 60, y = 10 + f % 25 * 30;
        o[10 + f] = "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /T (f" + std::to_string(f) +
                    ") /DA (/Helv 0 Tf 0 g) /P 3 0 R /F 4 /Rect [" + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(x + 52) + " " + std::to_string(y + 24) + "] /V <" + value +
                    "> /AP << /N 6 0 R >> >>";
        list += std::to_string(10 + f) + " 0 R ";
    }
    annots = list;
    o[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + list +
           "] /DR << /Font << /Helv 5 0 R >> >> /DA (/Helv 0 Tf 0 g)" + (asks ? " /NeedAppearances true" : "") +
           " >> >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 7 0 R /Annots [" + annots + "] >>";
    o[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    o[6] = stream("/Type /XObject /Subtype /Form /BBox [0 0 52 24] /Resources << /Font << /Helv 5 0 R >> >>",
                  "/Tx BMC q BT /Helv 10 Tf 0 g 2 8 Td (Value) Tj ET Q EMC");
    o[7] = stream("", "0.5 w 0 0 600 800 re S");
    return write_objects(o, out) ? 0 : 1;
}

int make_form(const QStringList& a) {
    if (a.value(2) == "unheld") {
        const int fields = a.value(3).toInt(), n = a.value(4).toInt();
        if (a.value(6).isEmpty() || fields < 1 || n < 1 || fields > 1000 || n > 1000000) {
            std::fprintf(stderr, "usage: tool_steps --make-form unheld F N asks|stored out.pdf\n");
            return 2;
        }
        return make_unheld_form(fields, n, a.value(5) == "asks", a.value(6));
    }
    const bool deep = a.value(2) == "deep";
    const int n = a.value(3).toInt(), widgets = deep ? a.value(4).toInt() : n;
    const bool asks = a.value(deep ? 5 : 4) == "asks";
    const QString out = a.value(deep ? 6 : 5);
    if (out.isEmpty() || n < 1 || widgets < 1 || n > 10000000 || widgets > 10000000) {
        std::fprintf(stderr, "usage: tool_steps --make-form widgets N|deep D W asks|stored out.pdf\n");
        return 2;
    }
    std::map<int, std::string> o;
    const std::string form = " /DR << /Font << /Helv 5 0 R >> >> /DA (/Helv 0 Tf 0 g)";
    o[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R]" + form +
           (asks ? " /NeedAppearances true" : "") + " >> >>";
    o[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    o[6] = stream("/Type /XObject /Subtype /Form /BBox [0 0 40 12] /Resources << /Font << /Helv 5 0 R >> >>",
                  "/Tx BMC q BT /Helv 10 Tf 0 g 2 3 Td (Value) Tj ET Q EMC");
    o[7] = stream("", "0.5 w 0 0 600 200 re S");
    const std::string top = "/FT /Tx /T (many) /V (Value) /DA (/Helv 10 Tf 0 g)";
    const int levels = deep ? n : 1, first = 10 + levels, leaf = 10 + levels - 1;
    const int pages = deep ? 2 : 1;
    std::string kids, annots[2];
    for (int i = 0; i < widgets; ++i) {
        const int page = i % pages, k = i / pages;
        const int x = k % 14 * 42, y = k / 14 % (deep ? 16 : 66) * 12;
        o[first + i] = "<< /Type /Annot /Subtype /Widget /Parent " + std::to_string(leaf) + " 0 R /P " +
                       std::to_string(3 + page) + " 0 R /F 4 /Rect " + rect(x, y) + " /AP << /N 6 0 R >> >>";
        kids += std::to_string(first + i) + " 0 R ";
        annots[page] += std::to_string(first + i) + " 0 R ";
    }
    for (int i = 0; i < levels; ++i) {
        const std::string parent = i > 0 ? " /Parent " + std::to_string(9 + i) + " 0 R" : "";
        const std::string below = i < levels - 1 ? std::to_string(11 + i) + " 0 R" : kids;
        o[10 + i] = "<< " + (i == 0 ? top : "/T (x)") + parent + " /Kids [" + below + "] >>";
    }
    std::string page_list;
    for (int p = 0; p < pages; ++p) {
        page_list += std::to_string(3 + p) + " 0 R ";
        o[3 + p] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 " + std::string(deep ? "200" : "800") +
                   "] /Contents 7 0 R /Annots [" + annots[p] + "] >>";
    }
    o[2] = "<< /Type /Pages /Kids [" + page_list + "] /Count " + std::to_string(pages) + " >>";
    return write_objects(o, out) ? 0 : 1;
}

int describe(const QStringList& files) {
    for (const QString& file : files) {
        try {
            QPDF q;
            q.processFile(file.toLocal8Bit().constData());
            QPDFObjectHandle form = q.getRoot().getKey("/AcroForm");
            if (!form.isDictionary()) form = QPDFObjectHandle::newDictionary();
            std::set<QPDFObjGen> listed, reached;
            if (QPDFObjectHandle fields = form.getKey("/Fields"); fields.isArray())
                for (int i = 0; i < fields.getArrayNItems(); ++i) listed.insert(fields.getArrayItem(i).getObjGen());
            int64_t pages = 0, widgets = 0, in_fields = 0;
            for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(q).getAllPages()) {
                ++pages;
                QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
                for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
                    QPDFObjectHandle a = annots.getArrayItem(i);
                    if (!a.isDictionary() || !a.getKey("/Subtype").isNameAndEquals("/Widget")) continue;
                    ++widgets;
                    // Up to the top (a cycle stops it).
                    std::set<QPDFObjGen> seen;
                    while (a.getKey("/Parent").isDictionary() && seen.insert(a.getObjGen()).second)
                        a = a.getKey("/Parent");
                    if (listed.count(a.getObjGen())) {
                        ++in_fields;
                        reached.insert(a.getObjGen());
                    }
                }
            }
            std::printf("%s: %lld pages, %lld widgets, %lld of them in %zu listed fields of %zu, %s, %zu objects\n",
                        qPrintable(QFileInfo(file).fileName()), static_cast<long long>(pages),
                        static_cast<long long>(widgets), static_cast<long long>(in_fields), reached.size(),
                        listed.size(), (form.getKey("/NeedAppearances").isBool() && form.getKey("/NeedAppearances").getBoolValue()) ? "asks" : "does not ask",
                        q.getAllObjects().size());
        } catch (std::exception& e) {
            std::printf("%s: %s\n", qPrintable(QFileInfo(file).fileName()), e.what());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--make-form") return make_form(args);
    if (args.value(1) == "--describe") return describe(args.mid(2));
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tool_steps STEP input.pdf [folder]\n");
        return 2;
    }
    const QString step = args[1];
    // KELVORY_READ_AHEAD=off reads no file ahead, =all every file that
    // qualifies however small, for comparing outputs and times.
    if (const QByteArray how = qgetenv("KELVORY_READ_AHEAD"); how == "off" || how == "all") {
        pdf::ReadAhead::Limits l;
        if (how == "off") l.least_objects = SIZE_MAX;
        else l.least_objects = l.least_bytes = 0;
        pdf::ReadAhead::set_limits(l);
    }
    QTemporaryDir tmp;
    const QString folder = args.size() > 3 ? args[3] : tmp.path();
    const QString input = QDir(folder).filePath(QFileInfo(args[2]).fileName());
    QFile::remove(input);
    if (!QFile::copy(args[2], input)) return 2;
    QFile(input).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QStringList in{input};
    QString second = input;
    if (args.size() > 4) {
        second = QDir(folder).filePath(QStringLiteral("second ") + QFileInfo(args[4]).fileName());
        QFile::remove(second);
        if (!QFile::copy(args[4], second)) return 2;
    }
    // What the steps that need the page's size or a second file take, made
    // before the timing starts.
    QSizeF size;
    QString blank;
    QStringList blanks;
    if (step == "place-on" || step == "nup" || step == "single-copy" || step == "run-pdf" ||
        step == "each-last-3") {
        size = first_page_size(input);
        if (size.isEmpty()) return 2;
        blank = QDir(folder).filePath(QStringLiteral("blank page.pdf"));
        if (!blank_page(blank, size)) return 2;
        for (int i = 1; step == "each-last-3" && i <= 3; ++i) {
            blanks << QDir(folder).filePath(QStringLiteral("blank %1.pdf").arg(i));
            if (!blank_page(blanks.back(), size)) return 2;
        }
    }
    int64_t pages = 0;  // of the input, for the step that deletes its last
    if (step == "delete") {
        pdf::PdfEngine count;
        if (count.OpenImportFile(input) >= 0) pages = count.GetInPageCount();
    }
    dialogs::ScriptedDialogs answers;  // the tools' messages go nowhere
    answers.answer_yes_no(true);
    pdf::PdfEngine e;
    QElapsedTimer t;
    t.start();
    bool ok = false;
    QStringList messages;
    namespace pg = pdf_tools::pages;
    namespace cmb = pdf_tools::combine;
    if (step == "open") {
        ok = e.OpenImportFile(input) >= 0;
        std::printf("pages %lld\n", static_cast<long long>(e.GetInPageCount()));
    } else if (step == "templates" || step == "place") {
        ok = e.CreateNewPDF(QDir(folder).filePath("templates.pdf")) && e.OpenImportFile(input) >= 0;
        const int64_t n = e.GetInPageCount();
        for (int64_t p = 1; p <= n; ++p) {
            const int64_t h = e.ImportPage(p);
            e.Append();
            if (h >= 0) e.PlaceTemplateEx(h, 0, 0, 0, 0);
        }
        if (step == "templates") e.ImportPDFPage(1);
        ok = e.CloseFile() && ok;
    } else if (step == "nup") {
        imposition::UpsJob job;
        one_cell(job, size);
        job.cg = QStringLiteral("0");
        imposition::UpsLayout layout;
        imposition::UpsHost host;
        Module1::files = in;
        ok = imposition::do_action(job, layout, host);
        messages = answers.messages();
    } else if (step == "single-copy") {
        singlecopy::ScJob job;
        one_cell(job, size);
        job.cut_stack = true;
        singlecopy::ScLayout layout;
        singlecopy::ScHost host;
        Module1::files = in;
        ok = singlecopy::do_action(job, layout, host, e) == 1;
        messages = answers.messages();
    } else if (step == "run") {
        ok = run_cards(input, {}, messages);
    } else if (step == "run-pdf") {
        QStringList row(12);
        row[0] = QStringLiteral("PDF");
        row[5] = QString::number(size.width() * 25.4 / 72);
        row[7] = QFileInfo(input).fileName() + QStringLiteral("(1)");
        ok = run_cards(blank, {row}, messages);
    } else {
        pdf_tools::JobOutcome out;
        cmb::Options o;
        o.unit = QStringLiteral("pt");
        o.gx = o.plx = o.ply = QStringLiteral("0");
        if (step == "combine") out = cmb::concatenate(e, {input, second}, {}, {});
        else if (step == "interleave") out = cmb::interleave(e, {input, second}, o, {});
        else if (step == "each-last") out = cmb::each_with_last(e, {input, second}, o, {});
        else if (step == "each-last-3") out = cmb::each_with_last(e, blanks + QStringList{input}, o, {});
        else if (step == "insert" || step == "replace") {
            o.after = o.replace_page = QStringLiteral("1");
            out = cmb::insert_replace(e, {input, second}, step == "insert" ? "i" : "r", o, {});
        } else if (step == "join-side") out = cmb::join_side(e, {input, second}, o, {});
        else if (step == "join-pages") out = cmb::join_pages(e, {input, second}, o, {});
        else if (step == "place-on") out = cmb::place(e, {blank, input}, o, {});
        else if (step == "even") out = pg::select_pages(e, input, "e", {}, in, {});
        else if (step == "reverse") out = pg::select_pages(e, input, "r", {}, in, {});
        else if (step == "select") {
            pg::SelectOptions s;
            s.ex_pages = QStringLiteral("1");
            out = pg::select_pages(e, input, "s", s, in, {});
        } else if (step == "delete") {
            if (pages < 2) {
                std::printf("delete: the file has one page\n");
                return 0;
            }
            pg::SelectOptions s;
            s.ex_pages = QString::number(pages);
            out = pg::select_pages(e, input, "d", s, in, {});
        } else if (step == "split") out = pg::split_pages(e, input, "1", in, {});
        else if (step == "split-p") out = pg::split_pages(e, input, "P", in, {});
        else if (step == "colour") out = pg::separate(e, input, false, in, {});
        else if (step == "blanks") {
            pdf_tools::blanks::BlankSettings s;
            s.lblanks = "1";
            out = pdf_tools::blanks::add_blank_pages(e, input, s, in, {});
        } else if (step == "info") {
            out.ok = pdf_tools::info::analyze(e, input, out).has_value();
        } else {
            std::fprintf(stderr, "unknown step\n");
            return 2;
        }
        ok = out.ok;
        messages = out.messages;
    }
    std::printf("%s %s %.2f s, %lld readings of files %s\n", qPrintable(step), ok ? "ok" : "refused",
                t.nsecsElapsed() / 1e9, static_cast<long long>(pdf::PdfEngine::GetProcessParseCount()),
                qPrintable(messages.join(" / ")));
    return 0;
}
