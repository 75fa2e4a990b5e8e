// The PDF tools against qpdf's command line doing the same work: every case
// runs our engine and the qpdf command in fresh processes, a few times, and
// reports the median wall time, the ratio and both peak memories.
//
//     bench_pdf_tools [--repeat N] [--keep] [CASE ...]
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

#include "pdf_tools/combine_engine.h"
#include "pdf_tools/pdf_info_engine.h"
#include "pdf_tools/pdf_view.h"
#include "platform/pdf/pdf_engine.h"

namespace {

// ---- Fixtures --------------------------------------------------------------------

// A PDF of n A4 pages, each with a line of text naming it and some vector
// work, sharing one font, written with object streams.
bool write_fixture(const QString& path, const QString& label, int n) {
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
            std::snprintf(content, sizeof content,
                          "0.1 0.2 0.7 rg 40 40 515 60 re f 0 0 0 1 k 1 w 40 120 m 555 120 l S\n"
                          "BT /F1 28 Tf 60 760 Td (%s page %d) Tj ET\n"
                          "BT /F1 10 Tf 60 700 Td (Kelvory benchmark fixture, print-ready content) Tj ET\n",
                          label.toLatin1().constData(), i);
            auto d = QPDFObjectHandle::newDictionary();
            d.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            auto box = QPDFObjectHandle::newArray();
            for (double v : {0.0, 0.0, 595.0, 842.0}) box.appendItem(QPDFObjectHandle::newReal(v, 1));
            d.replaceKey("/MediaBox", box);
            d.replaceKey("/Resources", shared_res);
            d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
            dh.addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
        }
        QPDFWriter w(q, QFile::encodeName(path).constData());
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
    QString get(const QString& label, int pages) {
        const QString path = dir_ + QStringLiteral("/%1-%2.pdf").arg(label).arg(pages);
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "making %s\n", qPrintable(QFileInfo(path).fileName()));
            write_fixture(path, label, pages);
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
    // The reference as programs run one after the other (program first),
    // in place of qpdf's arguments; `dir` is a folder for their files.
    std::function<std::vector<QStringList>(const QStringList& inputs, const QString& dir)> commands = {};
    // Our run needs the widgets (an application object on the offscreen
    // platform).
    bool widgets = false;
};

namespace cmb = pdf_tools::combine;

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
         {}, 0, nullptr,
         [](const QStringList& in, const QString&) {
             return std::vector<QStringList>{{"qpdf", "--show-pages", in[0]}};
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
         {}, 0, nullptr,
         [](const QStringList& in, const QString& dir) {
             const QString two = dir + QStringLiteral("/first-and-last.pdf");
             return std::vector<QStringList>{{"qpdf", "--empty", "--pages", in[0], "1,z", "--", two},
                                             {"pdftoppm", "-r", "150", two, dir + QStringLiteral("/page")}};
         },
         true},
    };
    return all;
}

QString our_output(const Case& c, const QStringList& in) {
    return pdf_tools::output_beside(in[0], QString::fromLatin1(c.suffix));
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

// Programs run one after the other: the times added, the largest peak.
Run run_sequence(const std::vector<QStringList>& commands) {
    Run total;
    total.ok = true;
    for (const QStringList& command : commands) {
        const std::vector<std::string> args = strings(command.mid(1));
        const Run r = run_process(QFile::encodeName(command.first()).toStdString(), args);
        total.seconds += r.seconds;
        total.peak_kb = std::max(total.peak_kb, r.peak_kb);
        total.ok = total.ok && r.ok;
    }
    return total;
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
        const QString qpdf_out = tmp.filePath(QStringLiteral("qpdf-output.pdf"));
        QTemporaryDir scratch;
        std::vector<Run> ours, theirs;
        for (int i = 0; i < repeat; ++i) {
            ours.push_back(run_process(self, {"--run", c.name, QFile::encodeName(tmp.path()).toStdString()}));
            if (c.commands) theirs.push_back(run_sequence(c.commands(in, scratch.path())));
            else theirs.push_back(run_process("qpdf", strings(c.qpdf(in, qpdf_out))));
        }
        const Run a = median(ours), b = median(theirs);
        bool ok = a.ok && b.ok;
        if (c.pages > 0) ok = ok && page_count(our_output(c, in)) == c.pages && page_count(qpdf_out) == c.pages;
        if (!ok) ++failures;
        std::printf("%-62s %9.2f %9.2f %7.2f %9.1f %9.1f%s\n", c.name, a.seconds, b.seconds,
                    b.seconds > 0 ? a.seconds / b.seconds : 0.0, a.peak_kb / 1024.0, b.peak_kb / 1024.0,
                    ok ? "" : "  FAILED (pages or exit status)");
        std::fflush(stdout);
        if (c.suffix) QFile::remove(our_output(c, in));
        QFile::remove(qpdf_out);
    }
    if (keep) std::printf("fixtures kept in %s\n", qPrintable(tmp.path()));
    return failures ? 1 : 0;
}
