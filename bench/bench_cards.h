#pragma once

// The input of the imposition benchmarks: A6 cards, each with a tinted band,
// a frame, two lines of text and, when asked, a pattern of small rectangles
// (to show that memory does not grow with the pages' content); and the
// process's peak memory; the plate marks both benchmarks draw.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

#include <sys/resource.h>

#include "platform/pdf/pdf_engine.h"

namespace bench {

// Card i of the file reads "Card <first + i - 1>".
inline bool make_cards(const QString& file, int pages, int shapes = 0, int first = 1)
{
    constexpr double kMm = 72.0 / 25.4;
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
        e.WriteText(20, h / 2 - 20, QStringLiteral("Card %1").arg(first + i - 1));
        e.SetFillColor(0, 0.3, 0.8, 0);
        for (int k = 0; k < shapes; ++k) e.Rectangle(15 + (k % 40) * 6, 20 + (k / 40 % 20) * 4, 4, 2, 3);
    }
    return e.CloseFile();
}

// "--make-input N file.pdf [shapes] [first]" only writes an input (for the
// scripts that run peers beside the benchmarks; `first` numbers the first
// card): its exit code, or none for a run.
inline std::optional<int> make_input_command(const QStringList& args)
{
    if (args.size() < 4 || args[1] != QLatin1String("--make-input")) return std::nullopt;
    const int first = args.size() > 5 ? args[5].toInt() : 1;
    return make_cards(args[3], args[2].toInt(), args.value(4).toInt(), first) ? 0 : 1;
}

// The job the imposition peers are given (bench/page_tools_vs_peers.sh): the
// cards 3 x 3 on a 320 x 450 mm sheet, upright, one side, without marks.
template <class Job>
void peer_grid(Job& job)
{
    job.duplex = false;
    job.cut_marks = false;
    job.auto_rotate = false;
    job.columns = QStringLiteral("3");
    job.rows = QStringLiteral("3");
    job.sh_wd = job.prt_wd = QStringLiteral("320");
    job.sh_ht = job.prt_ht = QStringLiteral("450");
    job.bleed = QStringLiteral("0");
}

// The cards file of a folder (cards.pdf), written first when it is not there
// yet; empty, with a message, when it cannot be written.
inline QString cards_in(const QString& folder, int pages)
{
    const QString input = QDir(folder).filePath(QStringLiteral("cards.pdf"));
    if (QFileInfo::exists(input) || make_cards(input, pages)) return input;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
    return {};
}

// The marks of a job printed from a plate, for either imposition's job
// record: side lay, registration targets, the sheet outline, the job's slug
// and the plate's slug on a 1030 x 790 mm plate.
template <class Job>
void plate_marks(Job& job, const QString& job_desc)
{
    job.side_lay = true;
    job.r_mark = true;
    job.sheet_outline = true;
    job.job_desc = job_desc;
    job.plate_desc = QStringLiteral("[filename] plate [page]");
    job.plate_index = 1;
    job.pl_x = 1030;
    job.pl_y = 790;
    job.pl_o = 10;
    job.pl_g = 10;
}

// The process's peak resident memory, in KB.
inline long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace bench
