// Imposition throughput: an A6 input (10,000 pages unless told) imposed
// 8-up through the job driver: 2 x 4 turned cells on the 320 x 475 mm
// sheet, on a 1030 x 790 mm plate, with cut marks, registration targets,
// side lay, the job description and the plate slug. Reports pages per
// second, the output's size and the process's peak memory.
//
//   impose_bench [pages] [folder]        make the input there and impose it
//   impose_bench --grid [pages] [folder] the peers' job instead: every card
//                                        9 times, 3 x 3 on 320 x 450 mm, one
//                                        side, no marks (bench_cards.h)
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

#include <cstdio>

#include "imposition/ups_job.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"
#include "bench_cards.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const auto made = bench::make_input_command(args)) return *made;

    const bool grid = args.value(1) == QLatin1String("--grid");
    const QStringList rest = grid ? args.mid(1) : args;
    const int pages = rest.size() > 1 ? rest[1].toInt() : 10000;
    QTemporaryDir tmp;
    const QString folder = rest.size() > 2 ? rest[2] : tmp.path();
    const QString input = bench::cards_in(folder, pages);
    if (input.isEmpty()) return 1;

    dialogs::ScriptedDialogs answers;  // the summary goes nowhere
    imposition::UpsJob job;
    job.default_font = QStringLiteral("DejaVu Sans");
    if (grid) bench::peer_grid(job);
    else bench::plate_marks(job, QStringLiteral("[filename] [date] sheet [pageof]"));
    imposition::UpsLayout layout;
    imposition::UpsHost host;
    Module1::files = QStringList{input};

    const long rss_before = bench::peak_rss_kb();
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
                in_pages * layout.total / seconds, QFileInfo(layout.pdf_out).size() / 1e6, bench::peak_rss_kb() / 1024.0,
                rss_before / 1024.0);
    std::printf("output %s\n", qPrintable(layout.pdf_out));
    return 0;
}
