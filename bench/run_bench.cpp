// A realistic variable-data job through the production run: a one-page
// template, eight text fields with data and functions, a QR code and a
// numbered barcode per card, ten cards up on SRA3 with cut marks. Reports
// cards per second, the output's size and the process's peak memory.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "platform/pdf/pdf_engine.h"
#include "variable_data/run/production_run.h"

namespace {

QStringList text_row(const QString& text, const QString& x, const QString& y, const QString& size = QStringLiteral("8"))
{
    return {QStringLiteral("Text"), x, y, QStringLiteral("L"), QStringLiteral("0"), QString(), QString(), text,
            QStringLiteral("DejaVu Sans"), size, QStringLiteral("0 0 0 1"), QString()};
}

QStringList code_row(const QString& type, const QString& text, const QString& x, const QString& y, const QString& w,
                     const QString& h)
{
    return {type, x, y, QString(), QStringLiteral("0"), w, h, text, QString(), QString(), QStringLiteral("0 0 0 1"), QString()};
}

bool make_template(const QString& file)
{
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    e.Append();
    e.SetPageWidth(85 * 72 / 25.4);
    e.SetPageHeight(55 * 72 / 25.4);
    e.SetFillColor(0.1, 0, 0, 0);
    e.Rectangle(0, 0, 85 * 72 / 25.4, 12, 3);
    e.SetFont(QStringLiteral("DejaVu Sans"), 0, 7);
    e.SetFillColor(0, 0, 0, 1);
    e.WriteText(6, 6, QStringLiteral("Kelvory benchmark card"));
    e.EndPage();
    return e.CloseFile();
}

long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_ProductionRun(benchmark::State& state)
{
    const auto records = state.range(0);
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("card.pdf"));
    if (!make_template(tpl)) {
        state.SkipWithError("template not made");
        return;
    }
    vd::run::RunSettings s;
    s.template_pdf = tpl;
    s.pref_unit = QStringLiteral("mm");
    s.m_use_as_template = true;
    s.m_place_template = true;
    s.m_pg_no = QStringLiteral("1");
    s.m_pg_qty = QString::number(records);
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("320");
    s.m_sheety = QStringLiteral("450");
    s.m_cardx = QStringLiteral("85");
    s.m_cardy = QStringLiteral("55");
    s.m_cols = QStringLiteral("2");
    s.m_rows = QStringLiteral("5");
    s.m_gutterx = QStringLiteral("10");
    s.m_guttery = QStringLiteral("10");
    s.m_marginl = QStringLiteral("70");
    s.m_marginb = QStringLiteral("50");
    s.m_start = QStringLiteral("TL");
    s.m_orient.assign(10, 0);
    s.m_reg_mark = QStringLiteral("Cut Marks");
    s.m_bleed = QStringLiteral("0");
    s.m_rm_offset = QStringLiteral("2");
    s.m_rm_width = QStringLiteral("4");
    s.m_rm_stroke = 0.25;
    s.head = {"first", "last", "street", "city", "zip", "member", "points"};
    s.filedata.reserve(records);
    for (qint64 i = 0; i < records; ++i)
        s.filedata << QStringLiteral("Anna%1\tMiller\t%2 High Street\tSpringfield\t%3\tM%4\t%5")
                          .arg(i % 977).arg(i % 300 + 1).arg(10000 + i % 89999).arg(i, 7, 10, QLatin1Char('0')).arg(i % 5000);
    s.m_var = {text_row("[first] [last]", "5", "45", "10"),
               text_row("[street]", "5", "38"),
               text_row("[zip] [city]", "5", "33"),
               text_row("@@upper{[city]}", "5", "28"),
               text_row("Member [member]", "5", "22"),
               text_row("Points: [points]", "45", "22"),
               text_row("Card [$number]", "45", "45"),
               text_row("@@right{[member]~4}", "45", "38"),
               code_row("QR Code", "https://example.com/m/[member]", "62", "20", "18", "18"),
               code_row("Code 128", "[$number]", "45", "5", "35", "10")};
    std::int64_t bytes = 0;
    for (auto _ : state) {
        auto progress = std::make_shared<vd::run::RunProgress>();
        const auto t0 = std::chrono::steady_clock::now();
        vd::run::ProductionRun job(s, progress);
        job.run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        if (progress->job_status() != vd::run::JobStatus::End) {
            state.SkipWithError(progress->message().toStdString().c_str());
            return;
        }
        bytes = 0;
        const QString keep = qEnvironmentVariable("KELVORY_BENCH_KEEP");
        for (const QString& f : job.output_files()) {
            bytes += QFileInfo(f).size();
            // Keep the output for comparing runs byte for byte.
            if (!keep.isEmpty()) {
                const QString to = QDir(keep).filePath(QString::number(records) + QLatin1Char('_') + QFileInfo(f).fileName());
                QFile::remove(to);
                QFile::copy(f, to);
            }
        }
        state.counters["errors"] = double(progress->error_count.load());
    }
    state.counters["cards_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["output_MB"] = double(bytes) / 1e6;
    state.counters["peak_RSS_MB"] = double(peak_rss_kb()) / 1024.0;
}

BENCHMARK(BM_ProductionRun)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
