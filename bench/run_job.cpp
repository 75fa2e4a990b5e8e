// The production run on a job written down as text: a folder holding
// "job.txt" and its data file. job.txt holds a setting a line, its key and
// its values separated by TABs:
//
//   template         the template PDF (beside job.txt, or in the folder above;
//                    the pictures and PDFs of both folders go beside it)
//   data             the data file (TAB-separated, its first line the names)
//   use_as_template  1 or 0
//   place_template   1 or 0
//   pg_no            the template's pages ("1", "1,2", "All")
//   pg_qty           the quantity
//   qty_per_file     the quantity per file
//   digits           the numbers' least digits ("Min. Digits")
//   filter           the record filter (an If every record passes or not)
//   layout           card width, card height, columns, rows, gutter, left
//                    margin, bottom margin (mm) and the marks ("None",
//                    "Cut Marks"): a sheet just large enough for the grid
//   row              the twelve cells of a row of the field table
//
//   run_job --job=FOLDER [--records=N] [--workers=W] [--out=FILE]
//
// FILE takes the output; a split's n-th file goes to FILE.n and the error
// file to FILE.errors.
//
// N repeats the data file's records to N (the quantity with them). The run
// draws its random numbers from a fixed seed, so that outputs at any number
// of workers can be compared. One job a process: bench/run_jobs.sh times
// them whole process against whole process.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "variable_data/run/production_run.h"

namespace {

QString option(const QStringList& args, const QString& name)
{
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return QString();
}

bool read_lines(const QString& file, QStringList& lines)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
}

// The file beside job.txt, else the one of the same name in the folder above.
QString beside(const QDir& dir, const QString& name)
{
    const QString here = dir.filePath(name);
    return QFileInfo::exists(here) ? here : QDir(dir.filePath(QStringLiteral(".."))).filePath(name);
}

int fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "run_job: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    return 1;
}

// What the run reports of its header rows, where it does (-1 where an
// earlier build's run does not: the program is built against those too).
template <class Run>
long long headers_on_pool(const Run& run)
{
    if constexpr (requires { run.headers_on_pool(); }) return run.headers_on_pool();
    return -1;
}
template <class Run>
long long headers_drawn(const Run& run)
{
    if constexpr (requires { run.headers_drawn(); }) return run.headers_drawn();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QDir dir(option(args, QStringLiteral("--job")));
    QStringList job;
    if (!read_lines(dir.filePath(QStringLiteral("job.txt")), job)) return fail("no job.txt in", dir.path());

    // The run writes beside its template: a copy of it in a folder of its own.
    QTemporaryDir work;
    // The pictures and PDFs the rows name are looked for beside the
    // template: those of the folder above, and the job folder's own.
    for (const QDir& from : {QDir(dir.filePath(QStringLiteral(".."))), dir})
        for (const QFileInfo& f : from.entryInfoList({"*.pdf", "*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff"}, QDir::Files)) {
            QFile::remove(work.filePath(f.fileName()));
            QFile::copy(f.filePath(), work.filePath(f.fileName()));
        }
    vd::run::RunSettings s;
    s.pref_unit = QStringLiteral("mm");
    s.seed = 20240611;
    for (const QString& line : job) {
        QStringList v = line.split(QLatin1Char('\t'));
        const QString key = v.takeFirst();
        const QString value = v.value(0);
        if (key == "template") {
            s.template_pdf = work.filePath(QFileInfo(value).fileName());
            QFile::remove(s.template_pdf);
            if (!QFile::copy(beside(dir, value), s.template_pdf)) return fail("no template", value);
        } else if (key == "data") {
            QStringList lines;
            if (!read_lines(beside(dir, value), lines) || lines.isEmpty()) return fail("no data file", value);
            s.head = lines.takeFirst().split(QLatin1Char('\t'));
            s.filedata = lines;
        } else if (key == "use_as_template") {
            s.m_use_as_template = value == "1";
        } else if (key == "place_template") {
            s.m_place_template = value == "1";
        } else if (key == "pg_no") {
            s.m_pg_no = value;
        } else if (key == "pg_qty") {
            s.m_pg_qty = value;
        } else if (key == "qty_per_file") {
            s.m_qty_per_file = value;
        } else if (key == "digits") {
            s.m_digits = value;
        } else if (key == "filter") {
            s.m_filter = value;
        } else if (key == "layout") {
            if (v.size() != 8) return fail("a layout line takes eight values", line);
            const double w = v[0].toDouble(), h = v[1].toDouble(), gutter = v[4].toDouble();
            const int cols = v[2].toInt(), rows = v[3].toInt();
            if (cols < 1 || rows < 1 || cols * rows > 1000) return fail("no grid", line);
            const double left = v[5].toDouble(), bottom = v[6].toDouble();
            s.m_layout = true;
            s.m_cardx = v[0];
            s.m_cardy = v[1];
            s.m_cols = v[2];
            s.m_rows = v[3];
            s.m_gutterx = s.m_guttery = v[4];
            s.m_marginl = v[5];
            s.m_marginb = v[6];
            s.m_sheetx = s.m_printx = QString::number(cols * w + (cols - 1) * gutter + 2 * left);
            s.m_sheety = s.m_printy = QString::number(rows * h + (rows - 1) * gutter + 2 * bottom);
            s.m_reg_mark = v[7];
            s.m_orient.assign(size_t(cols * rows), 0);
        } else if (key == "row") {
            while (v.size() < 12) v.append(QString());
            if (v.size() > 12) return fail("a row takes twelve cells", line);
            s.m_var.push_back(v);
        } else if (!key.isEmpty()) {
            return fail("unknown setting", key);
        }
    }
    if (s.template_pdf.isEmpty() || s.filedata.isEmpty()) return fail("no template or no records in", dir.path());

    const QString records_text = option(args, QStringLiteral("--records"));
    if (!records_text.isEmpty()) {
        const qint64 n = records_text.toLongLong();
        if (n < 1 || n > 10000000) return fail("records from 1 to 10,000,000");
        const QStringList once = s.filedata;
        s.filedata.clear();
        s.filedata.reserve(n);
        for (qint64 i = 0; i < n; ++i) s.filedata << once[i % once.size()];
        s.m_pg_qty = QString::number(n);
    }
    const QString workers = option(args, QStringLiteral("--workers"));
    if (!workers.isEmpty()) s.workers = workers.toInt();

    auto progress = std::make_shared<vd::run::RunProgress>();
    QElapsedTimer timer;
    timer.start();
    vd::run::ProductionRun run(s, progress);
    run.run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (progress->job_status() != vd::run::JobStatus::End) return fail("the run failed", progress->message());
    std::printf("%s: run %.3f s, %lld error lines, cards placed as drawn ahead %lld, forecasts missed %lld, "
                "sheets' header rows drawn ahead on the pool %lld, drawn %lld\n",
                qPrintable(dir.dirName()), seconds, static_cast<long long>(progress->error_count.load()),
                static_cast<long long>(run.cards_drawn_ahead()), static_cast<long long>(run.forecasts_missed()),
                static_cast<long long>(headers_on_pool(run)), static_cast<long long>(headers_drawn(run)));
    // The first output at FILE, a split's n-th at FILE.n, the error file at
    // FILE.errors.
    const QString out = option(args, QStringLiteral("--out"));
    if (!out.isEmpty()) {
        if (run.output_files().isEmpty()) return fail("no output written");
        QStringList from = run.output_files(), to;
        for (qsizetype i = 0; i < from.size(); ++i) to << (i == 0 ? out : out + QLatin1Char('.') + QString::number(i + 1));
        from << QFileInfo(s.template_pdf).dir().filePath(QStringLiteral("error.txt"));
        to << out + QStringLiteral(".errors");
        for (qsizetype i = 0; i < from.size(); ++i) {
            QFile::remove(to[i]);
            if (!QFile::rename(from[i], to[i]) && !QFile::copy(from[i], to[i])) return fail("output not kept at", to[i]);
        }
    }
    return 0;
}
