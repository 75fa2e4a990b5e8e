// The PDF tools against qpdf's command line doing the same work: every case
// runs our engine and the qpdf command in fresh processes, a few times, and
// reports the median wall time, the ratio and both peak memories.
//
//     bench_pdf_tools [--repeat N] [--keep] [CASE ...]
//
// bench/page_tools_vs_peers.sh runs cases by name through this program and
// through a reference build's, on fixtures of its own under the names below:
// keep the names of the cases and of their fixtures.
//
// A case is one row of the table in cases(): its name, the fixtures it
// needs, our run (in a child process of this program, "--run CASE DIR") and
// qpdf's arguments, or the commands of the reference when it takes more
// than one (their times are added). A tool adds its rows there; the fixtures
// are made once, on first use, in a temporary folder (kept with --keep).

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pdf_tools/blank_engine.h"
#include "pdf_tools/combine_engine.h"
#include "pdf_tools/pdf_info_engine.h"
#include "pdf_tools/pdf_view.h"
#include "pdf_tools/page_engine.h"
#include "platform/pdf/pdf_engine.h"

namespace {

// ---- Fixtures --------------------------------------------------------------------

// A PDF of n A4 pages, each with a line of text naming it and some vector
// work, sharing one font, written with object streams. With `grey_even`
// the even pages are in black ink only (the odd ones carry a blue block).
bool write_fixture(const QString& path, const QString& label, int n, bool grey_even = false) {
    try {
        QPDF q;
        q.emptyPDF();
        auto font = QPDFObjectHandle::newDictionary();
        font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
        font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
        font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
        auto fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", q.makeIndirectObject(font));
        auto res = QPDFObjectHandle::newDictionary();
        res.replaceKey("/Font", fonts);
        QPDFObjectHandle shared_res = q.makeIndirectObject(res);
        QPDFPageDocumentHelper dh(q);
        for (int i = 1; i <= n; ++i) {
            char content[512];
            const bool grey = grey_even && i % 2 == 0;
            std::snprintf(content, sizeof content,
                          "%s 40 40 515 60 re f 0 0 0 1 k 1 w 40 120 m 555 120 l S\n"
                          "BT /F1 28 Tf 60 760 Td (%s page %d) Tj ET\n"
                          "BT /F1 10 Tf 60 700 Td (Kelvory benchmark fixture, print-ready content) Tj ET\n",
                          grey ? "0 0 0 0.4 k" : "0.1 0.2 0.7 rg", label.toLatin1().constData(), i);
            auto d = QPDFObjectHandle::newDictionary();
            d.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            auto box = QPDFObjectHandle::newArray();
            for (double v : {0.0, 0.0, 595.0, 842.0}) box.appendItem(QPDFObjectHandle::newReal(v, 1));
            d.replaceKey("/MediaBox", box);
            d.replaceKey("/Resources", shared_res);
            d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
            dh.addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
        }
        const QByteArray w_name = QFile::encodeName(path);  // the writer keeps the name it is given
        QPDFWriter w(q, w_name.constData());
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
        return true;
    } catch (std::exception& e) {
        std::fprintf(stderr, "fixture %s: %s\n", qPrintable(path), e.what());
        return false;
    }
}

// The fixtures by name, each made on first use: "<label>-<pages>.pdf".
class Fixtures {
public:
    explicit Fixtures(QString dir) : dir_(std::move(dir)) {}
    QString get(const QString& label, int pages, bool grey_even = false) {
        const QString path = dir_ + QStringLiteral("/%1-%2.pdf").arg(label).arg(pages);
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "making %s\n", qPrintable(QFileInfo(path).fileName()));
            write_fixture(path, label, pages, grey_even);
        }
        return path;
    }
    // One blank A4 page.
    QString blank() {
        const QString path = dir_ + QStringLiteral("/blank.pdf");
        if (!QFileInfo::exists(path)) {
            pdf::PdfEngine e;
            e.CreateNewPDF(path);
            e.Append();
            e.SetPageWidth(595);
            e.SetPageHeight(842);
            e.CloseFile();
        }
        return path;
    }
    QString dir() const { return dir_; }

private:
    QString dir_;
};

// ---- Cases ---------------------------------------------------------------------------

struct Case {
    const char* name;
    // The inputs, in order (made on first use).
    std::function<QStringList(Fixtures&)> inputs;
    // Our run on the inputs; the output lies in the fixtures' folder.
    std::function<bool(pdf::PdfEngine&, const QStringList& inputs)> ours;
    // qpdf's arguments doing the same, writing to `out`.
    std::function<QStringList(const QStringList& inputs, const QString& out)> qpdf;
    // The pages both outputs must have (0: the case writes no output).
    int pages;
    // Our output: beside the first input, with this suffix.
    const char* suffix;
    // Cases of several outputs: our outputs (files, or folders of files),
    // and in place of qpdf's arguments a shell command doing the same work,
    // writing into the folder `dir` (made empty for it).
    std::function<QStringList(const QStringList& inputs)> outputs = {};
    std::function<QString(const QStringList& inputs, const QString& dir, Fixtures& f)> shell = {};
    // Our run needs the widgets (an application object on the offscreen
    // platform).
    bool widgets = false;
};

namespace cmb = pdf_tools::combine;
namespace pg = pdf_tools::pages;
namespace bl = pdf_tools::blanks;

// The page tool's selecting operations on the first input.
std::function<bool(pdf::PdfEngine&, const QStringList&)> select(const char* code, pg::SelectOptions o = {}) {
    return [code, o](pdf::PdfEngine& e, const QStringList& in) {
        return pg::select_pages(e, in[0], QString::fromLatin1(code), o, in, {}).ok;
    };
}

QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QLatin1String("'\\''")) + u'\''; }

const QStringList kQpdfOutput{QStringLiteral("--object-streams=generate")};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"combine: 10,000 pages concatenated from 10 files",
         [](Fixtures& f) {
             QStringList in;
             for (int i = 0; i < 10; ++i) in << f.get(QStringLiteral("part%1").arg(i), 1000);
             return in;
         },
         [](pdf::PdfEngine& e, const QStringList& in) { return cmb::concatenate(e, in, {}, {}).ok; },
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--pages"} + in + QStringList{"--", out} + kQpdfOutput;
         },
         10000, "_Combined.pdf"},
        {"combine: two 5,000-page files interleaved",
         [](Fixtures& f) { return QStringList{f.get("odd", 5000), f.get("even", 5000)}; },
         [](pdf::PdfEngine& e, const QStringList& in) { return cmb::interleave(e, in, {}, {}).ok; },
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--collate", "--pages"} + in + QStringList{"--", out} + kQpdfOutput;
         },
         10000, "_Combined.pdf"},
        {"combine: a 10-page file inserted after page 5,000 of 10,000",
         [](Fixtures& f) { return QStringList{f.get("book", 10000), f.get("insert", 10)}; },
         [](pdf::PdfEngine& e, const QStringList& in) {
             cmb::Options o;
             o.after = QStringLiteral("5000");
             return cmb::insert_replace(e, in, QStringLiteral("i"), o, {}).ok;
         },
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--pages", in[0], "1-5000", in[1], in[0], "5001-z", "--", out} +
                    kQpdfOutput;
         },
         10010, "_Inserted.pdf"},
        {"combine: a one-page PDF placed on every page of 10,000",
         [](Fixtures& f) { return QStringList{f.get("book", 10000), f.get("logo", 1)}; },
         [](pdf::PdfEngine& e, const QStringList& in) {
             cmb::Options o;
             o.plx = QStringLiteral("0");
             o.ply = QStringLiteral("0");
             return cmb::place(e, in, o, {}).ok;
         },
         [](const QStringList& in, const QString& out) {
             return QStringList{in[0], "--overlay", in[1], "--repeat=1", "--", out} + kQpdfOutput;
         },
         10000, "_Placed.pdf"},
        {"info: a 10,000-page PDF analysed",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; },
         [](pdf::PdfEngine& e, const QStringList& in) {
             pdf_tools::JobOutcome out;
             const auto a = pdf_tools::info::analyze(e, in[0], out);
             return a && a->page_count == 10000 &&
                    !pdf_tools::info::page_size_report(*a, u"mm").isEmpty();
         },
         {}, -1, nullptr, {},
         [](const QStringList& in, const QString&, Fixtures&) {
             return QStringLiteral("qpdf --show-pages %1 >/dev/null").arg(quoted(in[0]));
         }},
        {"view: a 10,000-page PDF loaded, its first and last page at 150 dpi",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; },
         [](pdf::PdfEngine&, const QStringList& in) {
             // The viewer's panel, with its own engine.
             pdf_view_panel panel;
             panel.pdf_view_button_DropObject({in[0]});
             const bool first = panel.pdf_page.size() == QSize(1239, 1754);
             panel.last_button_Action();
             return first && panel.page_field()->text() == QLatin1String("10000") &&
                    panel.pdf_page.size() == QSize(1239, 1754);
         },
         {}, -1, nullptr, {},
         [](const QStringList& in, const QString& dir, Fixtures&) {
             const QString two = quoted(dir + QStringLiteral("/first-and-last.pdf"));
             return QStringLiteral("qpdf --empty --pages %1 1,z -- %2 && pdftoppm -r 150 %2 %3")
                 .arg(quoted(in[0]), two, quoted(dir + QStringLiteral("/page")));
         },
         true},
        {"page: the even pages of 10,000",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; }, select("e"),
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--pages", in[0], "1-z:even", "--", out} + kQpdfOutput;
         },
         5000, "_Even.pdf"},
        {"page: 10,000 pages reversed",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; }, select("r"),
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--pages", in[0], "z-1", "--", out} + kQpdfOutput;
         },
         10000, "_Reverse.pdf"},
        {"page: 1,000 of 10,000 pages deleted",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; },
         [](pdf::PdfEngine& e, const QStringList& in) {
             pg::SelectOptions o;
             o.ex_pages = QStringLiteral("1001-2000");
             return select("d", o)(e, in);
         },
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--pages", in[0], "1-1000,2001-z", "--", out} + kQpdfOutput;
         },
         9000, "_Deleted.pdf"},
        {"page: 10,000 pages interleaved from 2 sections",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; },
         [](pdf::PdfEngine& e, const QStringList& in) {
             pg::SelectOptions o;
             o.inter_pages = QStringLiteral("2");
             return select("i", o)(e, in);
         },
         [](const QStringList& in, const QString& out) {
             return QStringList{"--empty", "--collate", "--pages", in[0], "1-5000", in[0], "5001-10000", "--", out} +
                    kQpdfOutput;
         },
         10000, "_Interleave.pdf"},
        {"page: 10,000 pages split into files of 30",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; },
         [](pdf::PdfEngine& e, const QStringList& in) { return pg::split_pages(e, in[0], "30", in, {}).ok; }, {},
         10000, "",
         [](const QStringList& in) { return QStringList{pg::split_folder(in[0])}; },
         [](const QStringList& in, const QString& dir, Fixtures&) {
             return QStringLiteral("qpdf --split-pages=30 --object-streams=generate %1 %2")
                 .arg(quoted(in[0]), quoted(dir + QStringLiteral("/part.pdf")));
         }},
        {"blank: a blank page after every 10 of 10,000",
         [](Fixtures& f) { return QStringList{f.get("book", 10000)}; },
         [](pdf::PdfEngine& e, const QStringList& in) {
             bl::BlankSettings s;
             s.vblanks = QStringLiteral("1");
             s.vpage = QStringLiteral("10");
             return bl::add_blank_pages(e, in[0], s, in, {}).ok;
         },
         {}, 11000, "_blank.pdf", {},
         [](const QStringList& in, const QString& dir, Fixtures& f) {
             QString pages;
             for (int a = 1; a <= 10000; a += 10)
                 pages += QStringLiteral(" %1 %2-%3 %4").arg(quoted(in[0])).arg(a).arg(a + 9).arg(quoted(f.blank()));
             return QStringLiteral("qpdf --empty --object-streams=generate --pages%1 -- %2")
                 .arg(pages, quoted(dir + QStringLiteral("/blank.pdf")));
         }},
        {"page: 10,000 black-and-white and colour pages separated",
         [](Fixtures& f) { return QStringList{f.get("mixed", 10000, true)}; },
         [](pdf::PdfEngine& e, const QStringList& in) { return pg::separate(e, in[0], false, in, {}).ok; }, {},
         10000, "",
         [](const QStringList& in) {
             return QStringList{pdf_tools::output_beside(in[0], QStringLiteral("_Black.pdf")),
                                pdf_tools::output_beside(in[0], QStringLiteral("_Color.pdf"))};
         },
         [](const QStringList& in, const QString& dir, Fixtures&) {
             // Every page rendered at 72 dpi (a thousand at a time, so that
             // the pictures do not fill the disk), then the two copies.
             const QString i = quoted(in[0]), d = quoted(dir);
             return QStringLiteral(
                        "for f in $(seq 1 1000 10000); do pdftoppm -r 72 -f $f -l $((f+999)) %1 %2/p || exit 1; "
                        "rm -f %2/p*; done; "
                        "qpdf --empty --object-streams=generate --pages %1 1-z:even -- %2/black.pdf && "
                        "qpdf --empty --object-streams=generate --pages %1 1-z:odd -- %2/colour.pdf")
                 .arg(i, d);
         }},
    };
    return all;
}

QStringList our_outputs(const Case& c, const QStringList& in) {
    if (c.outputs) return c.outputs(in);
    if (!c.suffix || !*c.suffix) return {};  // a case that writes nothing
    return {pdf_tools::output_beside(in[0], QString::fromLatin1(c.suffix))};
}

int page_count(const QString& file) {
    try {
        QPDF q;
        q.processFile(QFile::encodeName(file).constData());
        return static_cast<int>(QPDFPageDocumentHelper(q).getAllPages().size());
    } catch (std::exception&) {
        return -1;
    }
}

// The pages of all these PDFs, those in these folders included; -1 when
// one is missing or cannot be read.
int total_pages(const QStringList& paths) {
    int total = 0;
    for (const QString& p : paths) {
        QStringList files{p};
        if (QFileInfo(p).isDir()) {
            files.clear();
            for (const QString& f : QDir(p).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                files << QDir(p).filePath(f);
        }
        for (const QString& f : files) {
            const int n = page_count(f);
            if (n < 0) return -1;
            total += n;
        }
    }
    return total;
}

void remove_all(const QStringList& paths) {
    for (const QString& p : paths) {
        if (QFileInfo(p).isDir()) QDir(p).removeRecursively();
        else QFile::remove(p);
    }
}

// ---- Timed child processes -----------------------------------------------------

struct Run {
    double seconds = 0;
    long peak_kb = 0;
    bool ok = false;
};

Run run_process(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // What a program prints is no part of its work here.
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    Run r;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kb = usage.ru_maxrss;
    // qpdf exits with 3 for warnings.
    r.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    return r;
}

std::vector<std::string> strings(const QStringList& l) {
    std::vector<std::string> out;
    for (const QString& s : l) out.push_back(QFile::encodeName(s).toStdString());
    return out;
}

Run median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run m = runs[runs.size() / 2];
    for (const Run& r : runs) {
        m.peak_kb = std::max(m.peak_kb, r.peak_kb);
        m.ok = m.ok && r.ok;
    }
    return m;
}

// The child's side: one run of our engine.
int run_ours(const QString& name, const QString& dir) {
    for (const Case& c : cases()) {
        if (QString::fromUtf8(c.name) != name) continue;
        Fixtures f(dir);
        const QStringList in = c.inputs(f);
        pdf::PdfEngine engine;
        return c.ours(engine, in) ? 0 : 1;
    }
    return 2;
}


// Whether the case of this name runs with widgets.
bool needs_widgets(const char* name) {
    for (const Case& c : cases())
        if (std::string(c.name) == name) return c.widgets;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--run" && needs_widgets(argv[2])) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return run_ours(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--run")) return run_ours(args[1], args[2]);

    int repeat = 3;
    bool keep = false;
    QStringList wanted;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size()) repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep")) keep = true;
        else wanted << args[i];
    }
    QTemporaryDir tmp;
    tmp.setAutoRemove(!keep);
    Fixtures fixtures(tmp.path());
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();

    std::printf("%-62s %9s %9s %7s %9s %9s\n", "case", "ours s", "qpdf s", "ratio", "ours MB", "qpdf MB");
    int failures = 0;
    for (const Case& c : cases()) {
        if (!wanted.isEmpty() && std::none_of(wanted.begin(), wanted.end(), [&](const QString& w) {
                return QString::fromUtf8(c.name).contains(w, Qt::CaseInsensitive);
            }))
            continue;
        const QStringList in = c.inputs(fixtures);
        const QString theirs_dir = tmp.filePath(QStringLiteral("theirs"));
        const QString qpdf_out = theirs_dir + QStringLiteral("/qpdf-output.pdf");
        std::vector<Run> ours, theirs;
        for (int i = 0; i < repeat; ++i) {
            remove_all(our_outputs(c, in));
            ours.push_back(run_process(self, {"--run", c.name, QFile::encodeName(tmp.path()).toStdString()}));
            QDir(theirs_dir).removeRecursively();
            QDir().mkpath(theirs_dir);
            if (c.shell)
                theirs.push_back(run_process("sh", {"-c", QFile::encodeName(c.shell(in, theirs_dir, fixtures)).toStdString()}));
            else
                theirs.push_back(run_process("qpdf", strings(c.qpdf(in, qpdf_out))));
        }
        const Run a = median(ours), b = median(theirs);
        const int pa = total_pages(our_outputs(c, in)), pb = total_pages({theirs_dir});
        const bool ok = a.ok && b.ok && (c.pages < 0 || (pa == c.pages && pb == c.pages));
        if (!ok) ++failures;
        std::printf("%-62s %9.2f %9.2f %7.2f %9.1f %9.1f%s\n", c.name, a.seconds, b.seconds,
                    b.seconds > 0 ? a.seconds / b.seconds : 0.0, a.peak_kb / 1024.0, b.peak_kb / 1024.0,
                    ok ? "" : "  FAILED (pages or exit status)");
        std::fflush(stdout);
        remove_all(our_outputs(c, in));
        QDir(theirs_dir).removeRecursively();
    }
    if (keep) std::printf("fixtures kept in %s\n", qPrintable(tmp.path()));
    return failures ? 1 : 0;
}
