// What rendering one page costs the tools that render: the viewer's page
// turn (the page of the open file), the preview of a page imported into a
// document, and the colour split of the whole file. Reports the time, the
// process's peak memory and what came of it, for one step and one file:
//
//   render_cost viewer|preview|split file.pdf [page] [pixels wide]
//
// Run one step per process, so that each peak is its own.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <sys/resource.h>

#include <cstdio>

#include "pdf_tools/page_engine.h"
#include "platform/pdf/pdf_engine.h"

namespace {

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: render_cost viewer|preview|split file.pdf [page] [pixels wide]\n");
        return 2;
    }
    const QString step = args[1], file = args[2];
    const qint64 page = args.size() > 3 ? args[3].toLongLong() : 1;
    const int wide = args.size() > 4 ? args[4].toInt() : 1240;  // A4 at 150 dpi
    QElapsedTimer timer;
    timer.start();
    QString result;
    if (step == QLatin1String("split")) {
        pdf::PdfEngine engine;
        const pdf_tools::JobOutcome r = pdf_tools::pages::separate(engine, file, false, {file}, {});
        result = r.ok ? QStringLiteral("written: ") + r.outputs.join(QStringLiteral(", ")) : QStringLiteral("failed");
    } else {
        pdf::PdfEngine engine;
        if (engine.OpenImportFile(file, 0, QString()) < 0) return 1;
        const int high = wide * 842 / 595;
        QImage picture;
        if (step == QLatin1String("viewer")) {
            picture = engine.RenderInPagePicture(page, wide, high);
        } else {
            if (!engine.CreateNewPDF() || engine.ImportPDFPage(page) != 1) return 1;
            picture = engine.RenderPagePicture(1, wide, high);
        }
        result = picture.isNull() ? QStringLiteral("no picture")
                                  : QStringLiteral("a picture of %1 x %2").arg(picture.width()).arg(picture.height());
    }
    std::printf("%s %s page %lld: %.2f s, peak RSS %.1f MB, %s\n", qPrintable(step),
                qPrintable(QFileInfo(file).fileName()), static_cast<long long>(page), timer.nsecsElapsed() / 1e9,
                peak_rss_mb(), qPrintable(result));
    return 0;
}
