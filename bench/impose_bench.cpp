// Imposition throughput: an A6 input (10,000 pages unless told) imposed
// 8-up through the job driver: 2 x 4 turned cells on the 320 x 475 mm
// sheet, on a 1030 x 790 mm plate, with cut marks, registration targets,
// side lay, the job description and the plate slug. Reports pages per
// second, the output's size and the process's peak memory.
//
//   impose_bench [pages] [folder]        make the input there and impose it
//   impose_bench --make-input N file.pdf [shapes]
//                                        only write an input (for pdfjam);
//                                        shapes adds that many small
//                                        rectangles to every card, to show
//                                        that memory does not grow with the
//                                        pages' content
//
// bench/impose_vs_pdfjam.sh runs it beside pdfjam on the same input.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

#include "imposition/ups_job.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

namespace {

constexpr double kMm = 72.0 / 25.4;

// A card per page: a tinted band, a frame, two lines of text and, when
// asked, a pattern of small rectangles.
bool make_input(const QString& file, int pages, int shapes = 0)
{
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    const double w = 105 * kMm, h = 148 * kMm;
    for (int i = 1; i <= pages; ++i) {
        e.Append();
        e.SetPageWidth(w);
        e.SetPageHeight(h);
        e.SetFillColor(0.6, 0.1, 0, 0);
        e.Rectangle(0, h - 60, w, 60, 3);
        e.SetStrokeColor(0, 0, 0, 1);
        e.Rectangle(10, 10, w - 20, h - 20, 4);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 14);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(20, h / 2, QStringLiteral("Kelvory imposition benchmark"));
        e.WriteText(20, h / 2 - 20, QStringLiteral("Card %1").arg(i));
        e.SetFillColor(0, 0.3, 0.8, 0);
        for (int k = 0; k < shapes; ++k) e.Rectangle(15 + (k % 40) * 6, 20 + (k / 40 % 20) * 4, 4, 2, 3);
    }
    return e.CloseFile();
}

long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--make-input"))
        return make_input(args[3], args[2].toInt(), args.value(4).toInt()) ? 0 : 1;

    const int pages = args.size() > 1 ? args[1].toInt() : 10000;
    QTemporaryDir tmp;
    const QString folder = args.size() > 2 ? args[2] : tmp.path();
    const QString input = QDir(folder).filePath(QStringLiteral("cards.pdf"));
    if (!QFileInfo::exists(input) && !make_input(input, pages)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
        return 1;
    }

    dialogs::ScriptedDialogs answers;  // the summary goes nowhere
    imposition::UpsJob job;
    job.default_font = QStringLiteral("DejaVu Sans");
    job.side_lay = true;
    job.r_mark = true;
    job.sheet_outline = true;
    job.job_desc = QStringLiteral("[filename] [date] sheet [pageof]");
    job.plate_desc = QStringLiteral("[filename] plate [page]");
    job.plate_index = 1;
    job.pl_x = 1030;
    job.pl_y = 790;
    job.pl_o = 10;
    job.pl_g = 10;
    imposition::UpsLayout layout;
    imposition::UpsHost host;
    Module1::files = QStringList{input};

    const long rss_before = peak_rss_kb();
    QElapsedTimer timer;
    timer.start();
    const bool ok = imposition::do_action(job, layout, host);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "imposition failed: %s\n", qPrintable(answers.messages().join(QLatin1Char('\n'))));
        return 1;
    }
    const qint64 in_pages = static_cast<qint64>(layout.p_w.size()) - 1;
    std::printf("kelvory: %lld pages %lld-up in %.3f s: %.0f pages/s, %.0f placements/s; output %.1f MB; "
                "peak RSS %.1f MB (%.1f MB before the job)\n",
                static_cast<long long>(in_pages), static_cast<long long>(layout.total), seconds, in_pages / seconds,
                in_pages * layout.total / seconds, QFileInfo(layout.pdf_out).size() / 1e6, peak_rss_kb() / 1024.0,
                rss_before / 1024.0);
    return 0;
}
