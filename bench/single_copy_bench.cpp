// Single-copy throughput: an A6 input (10,000 pages unless told) imposed 8-up
// through the job driver on the 320 x 475 mm sheet (2 x 4 turned cells).
//
//   single_copy_bench stack [pages] [folder]   duplex, cut and stack, with cut
//                                              marks, OPA marks, side lay,
//                                              registration targets, outline,
//                                              the job slug and the plate slug
//                                              on a 1030 x 790 mm plate
//   single_copy_bench plain [pages] [folder]   simplex, the pages in plain
//                                              order, cut marks only
//   single_copy_bench grid [pages] [folder]    the peers' job: the pages in
//                                              plain order 3 x 3 on 320 x 450
//                                              mm, one side, no marks
//   single_copy_bench --make-input N file.pdf [shapes]
//                                              only write an input (for pdfjam)
//
// Reports pages per second, the output's size and the process's peak memory.
// bench/single_copy_vs_pdfjam.sh runs it beside pdfjam on the same input.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include "bench_cards.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_writer.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const auto made = bench::make_input_command(args)) return *made;

    const bool grid = args.value(1) == QLatin1String("grid");
    const bool stack = args.value(1) != QLatin1String("plain") && !grid;
    const int pages = args.size() > 2 ? args[2].toInt() : 10000;
    QTemporaryDir tmp;
    const QString folder = args.size() > 3 ? args[3] : tmp.path();
    const QString input = bench::cards_in(folder, pages);
    if (input.isEmpty()) return 1;

    dialogs::ScriptedDialogs answers;  // the closing message goes nowhere
    answers.answer_yes_no(true);       // blank pages, should the count need them
    singlecopy::ScJob job;
    job.default_font = QStringLiteral("DejaVu Sans");
    job.bleed_length = QStringLiteral("4");
    job.bleed_offset = QStringLiteral("2");
    if (stack) {
        job.opa = true;
        bench::plate_marks(job, QStringLiteral("[filename] [pagefb] stack [stack] [date]"));
    } else {
        job.duplex = false;
        job.cut_stack = false;
        if (grid) bench::peer_grid(job);
    }
    singlecopy::ScLayout layout;
    singlecopy::ScHost host;
    Module1::files = QStringList{input};
    pdf::PdfEngine engine;

    const long rss_before = bench::peak_rss_kb();
    QElapsedTimer timer;
    timer.start();
    const qint64 imposed = singlecopy::do_action(job, layout, host, engine);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (imposed != 1) {
        std::fprintf(stderr, "imposition failed: %s\n", qPrintable(answers.messages().join(QLatin1Char('\n'))));
        return 1;
    }
    const qint64 in_pages = static_cast<qint64>(layout.page_rotation.size()) - 1;
    std::printf("kelvory %s: %lld pages %lld-up, %lld sheet sides in %.3f s: %.0f pages/s; output %.1f MB; "
                "peak RSS %.1f MB (%.1f MB before the job)\n",
                stack ? "duplex cut and stack" : grid ? "3 x 3 without marks" : "plain order",
                static_cast<long long>(in_pages),
                static_cast<long long>(layout.ocol * layout.orow), static_cast<long long>(layout.sides.size()),
                seconds, in_pages / seconds, QFileInfo(layout.pdf_out).size() / 1e6, bench::peak_rss_kb() / 1024.0,
                rss_before / 1024.0);
    std::printf("output %s\n", qPrintable(layout.pdf_out));
    return 0;
}
