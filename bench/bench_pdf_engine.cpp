// Writes a long production-like document: one imported template page placed
// per page, six text lines in two embedded fonts, a CMYK rectangle and a spot
// colour. Reports pages per second, the output size and peak RSS, and the
// RSS growth per page after the first pages (it must stay near zero).
//
//   bench_pdf_engine [--pages=N]   (default 10000; 100000 for the long run)

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <sys/resource.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdf/pdf_engine.h"

namespace {

// Draws g_pages pages through one PdfEngine and reports speed, file size and memory. main takes
// --pages out of the arguments, sets this count and hands the rest to Google Benchmark, which runs
// the single registered benchmark. That benchmark makes a template PDF in a temporary folder,
// imports its page and samples memory along the way. The count must be set before the benchmarks
// run, because the drawing loop and the reported figures read it.
int64_t g_pages = 10000;

double rss_mb() {  // current resident set size
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The second field of statm is the resident set in pages, taken as 4096 bytes each: 25600
    // gives 100 MB.
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024 * 1024) : 0;
}

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives this in KB. It is a high-water mark for the whole process, so it includes making
    // the template.
    return u.ru_maxrss / 1024.0;
}

QString make_template(const QString& dir) {
    const QString path = dir + "/template.pdf";
    QPDF q;
    q.emptyPDF();
    auto d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    d.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 283.46 155.91]"));
    std::string content = "0.1 0.2 0.7 rg 0 0 283.46 155.91 re f\n1 1 1 rg 10 10 100 40 re f\n";
    // The 200 slanted strokes end at x = 279, inside the page's width of 283.46.
    for (int i = 0; i < 200; ++i) content += std::to_string(i) + " 60 m " + std::to_string(i + 80) + " 150 l S\n";
    d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    d.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
    const QByteArray w_name = QFile::encodeName(path);  // the writer keeps the name it is given
    QPDFWriter w(q, w_name.constData());
    w.write();
    return path;
}

void BM_ProductionRun(benchmark::State& state) {
    QTemporaryDir dir;
    const QString tpl = make_template(dir.path()), out = dir.path() + "/out.pdf";
    double rss_early = 0, rss_end = 0, rss_before_close = 0;
    for (auto _ : state) {
        pdf::PdfEngine e;
        e.CreateNewPDF(out);
        e.OpenImportFile(tpl);
        // Imported once per document; every page then places the same handle.
        const int64_t t = e.ImportPage(1);
        for (int64_t p = 1; p <= g_pages; ++p) {
            e.Append();
            e.SetPageWidth(283.46);
            e.SetPageHeight(155.91);
            const int64_t spot =
                e.CreateSeparationCS("PANTONE 185 C", 1, -1, pdf::PdfEngine::CMYK(0, 232, 196, 0));
            e.PlaceTemplateEx(t, 0, 0, 283.46, 155.91);
            e.SetFillColor(0, 0.5, 1, 0);
            e.Rectangle(200, 100, 60, 30, 3);
            const uint8_t full[4] = {255, 0, 0, 0};
            e.SetExtColorSpace(spot);
            e.SetFillColorEx(full, 1);
            e.Rectangle(200, 60, 60, 30, 3);
            e.SetFillColor(0, 0, 0, 1);
            for (int line = 0; line < 6; ++line) {
                e.SetFont(line % 2 ? "DejaVu Serif" : "DejaVu Sans", line % 2 ? 734003200 : 0, 9);
                // Baselines run from 140 down to 80. The last number varies the text: page 1 gives
                // 7919, page 13 gives 2947.
                e.WriteText(15, 140 - line * 12,
                            QString("Card %1 line %2: Ünïcødé name %3").arg(p).arg(line).arg(p * 7919 % 100000));
            }
            // Stays 0 in runs under 1000 pages; the growth figure is reported only above 1000.
            if (p == 1000) rss_early = rss_mb();
        }
        // Taken before CloseFile, so that the growth per page leaves out what closing does to
        // memory.
        rss_before_close = rss_mb();
        e.CloseFile();
        rss_end = rss_mb();
    }
    // Read here because the temporary folder goes when the function returns.
    const double size_mb = QFileInfo(out).size() / (1024.0 * 1024.0);
    // The rate is per second of CPU time, the library's default without UseRealTime.
    state.counters["pages_per_s"] = benchmark::Counter(double(g_pages) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
    state.counters["output_MB"] = size_mb;
    state.counters["peak_RSS_MB"] = peak_rss_mb();
    state.counters["RSS_after_1000_MB"] = rss_early;
    state.counters["RSS_before_close_MB"] = rss_before_close;
    state.counters["RSS_after_close_MB"] = rss_end;
    // Growth while drawing: the file's own bookkeeping per ended page.
    if (g_pages > 1000)
        state.counters["KB_per_page_after_1000"] =
            (rss_before_close - rss_early) * 1024.0 / double(g_pages - 1000);
}

}  // namespace

// One iteration is one whole document; more would overwrite the memory samples.
BENCHMARK(BM_ProductionRun)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Text that is not a number reads as 0 and becomes 1 page.
        if (std::strncmp(argv[i], "--pages=", 8) == 0) g_pages = std::max<int64_t>(1, std::atoll(argv[i] + 8));
        else args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
