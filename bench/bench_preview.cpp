// The preview and measuring panel on a long PDF: loading a document (its
// pages imported into the panel's own engine, page 1 rendered at 150 dpi)
// and a page change (one page rendered at 150 dpi and fitted to the canvas).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "platform/pdf/pdf_engine.h"
#include "widgets/preview_panel.h"

namespace {

// A4 pages, each with a tinted panel, a frame and a line of text.
bool make_document(const QString& file, int pages) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int i = 0; i < pages; ++i) {
        e.Append();
        e.SetPageWidth(595.276);
        e.SetPageHeight(841.89);
        e.SetFillColor(0.2, 0, 0.1, 0);
        e.Rectangle(40, 600, 515, 200, 3);
        e.SetStrokeColor(0, 0, 0, 1);
        e.Rectangle(20, 20, 555, 800, 4);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 14);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(60, 560, QStringLiteral("Page %1 of the benchmark document").arg(i + 1));
        e.EndPage();
    }
    return e.CloseFile();
}

vdlayout::PanelSetup setup() {
    vdlayout::PanelSetup s;
    s.mode_rows = {QStringLiteral("1 Point")};
    s.anchor_rows = {QStringLiteral("Top Left")};
    s.places.insert(QStringLiteral("pdf_canvas"), QRect(60, 67, 320, 460));
    return s;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Document {
    QTemporaryDir dir;
    QString file;
    explicit Document(int pages) : file(dir.filePath(QStringLiteral("long.pdf"))) {
        make_document(file, pages);
        // Kept for timing other tools on the same file.
        const QString keep = qEnvironmentVariable("KELVORY_BENCH_KEEP");
        if (!keep.isEmpty()) QFile::copy(file, QDir(keep).filePath(QStringLiteral("long.pdf")));
    }
};

void BM_PreviewLoad(benchmark::State& state) {
    Document doc(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        vdlayout::preview_panel panel(setup());
        panel.pdf_view_button_DropObject({doc.file});
        if (!panel.viewing() || panel.pdf_page.isNull()) state.SkipWithError("not loaded");
    }
    state.counters["peak_RSS_MB"] = double(peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_PreviewLoad)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PreviewPageChange(benchmark::State& state) {
    Document doc(static_cast<int>(state.range(0)));
    vdlayout::preview_panel panel(setup());
    panel.pdf_view_button_DropObject({doc.file});
    int page = 1;
    for (auto _ : state) {
        page = page % static_cast<int>(state.range(0)) + 1;
        panel.page_field()->setText(QString::number(page));
        panel.go_button_Action();
    }
    if (panel.pdf_page.size() != QSize(1240, 1753)) state.SkipWithError("wrong picture");
    state.counters["peak_RSS_MB"] = double(peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_PreviewPageChange)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
