// The production run on a real variable-data job: a one-page card template,
// a data file of N records chosen as the window chooses one (its first line
// a heading), eight text rows with data and functions, a QR code and a
// numbered Code 128 per card, ten cards up on SRA3 with cut marks. The field
// rows are the cells the field-adding action ("+") writes for their types,
// with positions, texts and sizes typed in. Reports cards per second, the
// peak memory during the run (and what it held before the run, the records
// included; reading the data file peaks apart, before the run), the memory
// the records hold and the process peak as a multiple of it, the output's
// size, then checks the first and the last sheet: their QR codes and Code
// 128s decode to their records (pdftoppm and zbarimg) and their texts are
// there (pdftotext).
//
//   run_bench [--records=N] [--workers=W] [--out=FILE] [--no-check] [--template=PDF]
//   run_bench --check=FILE [--records=N]   only the checks of a kept output of N records
//
// --template=PDF runs the job on a copy of that PDF in place of the card
// template (its first page under every card): the run's memory with a heavy
// template, at one worker and at many, tells whether the template is read
// once for the run or once per thread.
//
// bench/run_vs_pdflib.sh runs it beside the pdf-lib peer.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "variable_data/editor/field_types.h"
#include "variable_data/job/data_reader.h"
#include "variable_data/run/production_run.h"

namespace {

constexpr double kMm = 72.0 / 25.4;

// The cells "+" writes for a type (preferred unit mm, font "DejaVu Sans" in
// its first style, the type's colour preset), then what the operator types.
QStringList added_row(const QString& type, const QString& m, const QString& v, const QString& fill,
                      const QString& stroke)
{
    vd::editor::AddInputs in;
    in.type = type;
    in.m = m;
    in.v = v;
    in.h = QStringLiteral("Left");
    in.font_cell = QStringLiteral("DejaVu Sans*Normal");
    in.font_name = QStringLiteral("DejaVu Sans");
    in.colour = vd::editor::join_colour_spec(fill, stroke, QStringLiteral(".25"), QStringLiteral("100"),
                                             QStringLiteral("100"), false);
    in.unit = QStringLiteral("mm");
    QStringList cells = vd::editor::add_cells(in);
    while (cells.size() < 12) cells.append(QString());
    return cells;
}

QStringList text_row(const QString& text, const QString& x, const QString& y, const QString& size = QStringLiteral("8"))
{
    // "Text": fill "Black", stroke "None", aligned left and top.
    QStringList r = added_row(QStringLiteral("Text"), QStringLiteral("Left"), QStringLiteral("Top"),
                              QStringLiteral("0 0 0 1"), QStringLiteral("None"));
    r[1] = x;
    r[2] = y;
    r[7] = text;
    r[9] = size;
    return r;
}

QStringList code_row(const QString& type, const QString& text, const QString& x, const QString& y,
                     const QString& w = QString(), const QString& h = QString())
{
    // Barcodes: background "None", bar colour "Black", aligned left and bottom.
    QStringList r = added_row(type, QStringLiteral("Left"), QStringLiteral("Bottom"), QStringLiteral("None"),
                              QStringLiteral("0 0 0 1"));
    r[1] = x;
    r[2] = y;
    r[7] = text;
    if (!w.isEmpty()) r[5] = w;
    if (!h.isEmpty()) r[6] = h;
    return r;
}

bool make_template(const QString& file)
{
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    e.Append();
    e.SetPageWidth(85 * kMm);
    e.SetPageHeight(55 * kMm);
    e.SetFillColor(0.1, 0, 0, 0);
    e.Rectangle(0, 0, 85 * kMm, 12, 3);
    e.SetFont(QStringLiteral("DejaVu Sans"), 0, 7);
    e.SetFillColor(0, 0, 0, 1);
    e.WriteText(6, 6, QStringLiteral("Kelvory benchmark card"));
    e.EndPage();
    return e.CloseFile();
}

// Record i (from 0) as the peer makes it.
bool make_data(const QString& file, qint64 records)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray block = "first\tlast\tstreet\tcity\tzip\tmember\tpoints\n";
    for (qint64 i = 0; i < records; ++i) {
        block += QStringLiteral("Anna%1\tMiller\t%2 High Street\tSpringfield\t%3\tM%4\t%5\n")
                     .arg(i % 977)
                     .arg(i % 300 + 1)
                     .arg(10000 + i % 89999)
                     .arg(i, 7, 10, QLatin1Char('0'))
                     .arg(i % 5000)
                     .toUtf8();
        if (block.size() > (1 << 20)) {
            if (f.write(block) != block.size()) return false;
            block.clear();
        }
    }
    return f.write(block) == block.size() && f.flush();
}

long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double cpu_seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double thread_cpu_seconds() { return cpu_seconds(CLOCK_THREAD_CPUTIME_ID); }

// VmHWM of /proc/self/status: the peak resident memory since the process
// started or since reset_peak().
long hwm_kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Starts the peak over from the memory now held (Linux: "5" to clear_refs),
// so that the run's own peak is seen apart from reading the data file.
bool reset_peak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

long current_rss_kb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// A sheet (from 1) rendered by Poppler's pdftoppm and read by zbarimg: its
// QR codes must hold the members of its records (from `first`, 0-based) and
// its Code 128s their card numbers; and pdftotext must find each record's
// name, member, points and card number on it.
bool check_sheet(const QString& pdf, qint64 sheet, qint64 first, qint64 count)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("sheet"));
    const QString page = QString::number(sheet);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                              page, QStringLiteral("-l"), page,
                                              QStringLiteral("-gray"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, prefix});
    if (!render.waitForFinished(120000) || render.exitCode() != 0) {
        std::fprintf(stderr, "check: pdftoppm failed (poppler-utils)\n");
        return false;
    }
    QProcess scan;
    scan.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), prefix + QStringLiteral(".png")});
    if (!scan.waitForFinished(120000)) {
        std::fprintf(stderr, "check: zbarimg failed (zbar-tools)\n");
        return false;
    }
    QSet<QString> found;
    for (const QByteArray& line : scan.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) found.insert(QString::fromUtf8(line));
    QSet<QString> wanted;
    for (qint64 i = first; i < first + count; ++i) {
        wanted.insert(QStringLiteral("QR-Code:https://example.com/m/M%1").arg(i, 7, 10, QLatin1Char('0')));
        wanted.insert(QStringLiteral("CODE-128:%1").arg(i + 1));
    }
    if (found != wanted) {
        std::fprintf(stderr, "check: sheet %lld decodes to %lld symbols, not the %lld of records %lld to %lld:\n",
                     static_cast<long long>(sheet), static_cast<long long>(found.size()),
                     static_cast<long long>(2 * count), static_cast<long long>(first + 1),
                     static_cast<long long>(first + count));
        for (const QString& s : found) std::fprintf(stderr, "  %s\n", qPrintable(s));
        return false;
    }
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), page, QStringLiteral("-l"), page, pdf,
                                                QStringLiteral("-")});
    if (!extract.waitForFinished(120000) || extract.exitCode() != 0) {
        std::fprintf(stderr, "check: pdftotext failed (poppler-utils)\n");
        return false;
    }
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    for (qint64 i = first; i < first + count; ++i) {
        const QStringList texts{QStringLiteral("Anna%1 Miller").arg(i % 977),
                                QStringLiteral("Member M%1").arg(i, 7, 10, QLatin1Char('0')),
                                QStringLiteral("Points: %1").arg(i % 5000), QStringLiteral("Card %1").arg(i + 1)};
        for (const QString& t : texts)
            if (!text.contains(t)) {
                std::fprintf(stderr, "check: sheet %lld lacks the text \"%s\"\n", static_cast<long long>(sheet),
                             qPrintable(t));
                return false;
            }
    }
    std::printf("check: sheet %lld decodes to records %lld to %lld (%lld QR codes, %lld Code 128s), their texts are there\n",
                static_cast<long long>(sheet), static_cast<long long>(first + 1),
                static_cast<long long>(first + count), static_cast<long long>(count), static_cast<long long>(count));
    return true;
}

// The first and the last sheet of an output of `records` cards, ten up.
bool check_output(const QString& pdf, qint64 records)
{
    const qint64 sheets = (records + 9) / 10;
    if (!check_sheet(pdf, 1, 0, std::min<qint64>(records, 10))) return false;
    return sheets < 2 || check_sheet(pdf, sheets, 10 * (sheets - 1), records - 10 * (sheets - 1));
}

QString option(const QStringList& args, const QString& name)
{
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return QString();
}

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer process;
    process.start();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString records_text = option(args, QStringLiteral("--records"));
    const qint64 records = records_text.isEmpty() ? 10000 : records_text.toLongLong();
    if (records < 1) {
        std::fprintf(stderr, "--records=N needs N of 1 or more\n");
        return 2;
    }
    const QString check_only = option(args, QStringLiteral("--check"));
    if (!check_only.isEmpty()) return check_output(check_only, records) ? 0 : 1;
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("card.pdf"));
    const QString data = dir.filePath(QStringLiteral("members.txt"));
    const QString own_template = option(args, QStringLiteral("--template"));
    if (!(own_template.isEmpty() ? make_template(tpl) : QFile::copy(own_template, tpl)) || !make_data(data, records)) {
        std::fprintf(stderr, "template or data file not made in %s\n", qPrintable(dir.path()));
        return 1;
    }

    vd::run::RunSettings s;
    s.template_pdf = tpl;
    s.data_file = data;
    // The data as the window reads it: the first line answered as a heading.
    const long rss_before_records = current_rss_kb();
    std::optional<vdjob::LineSource> source = vdjob::LineSource::open(data, encodings::Encoding::Utf8);
    if (!source) return 1;
    for (const QString& name : source->read_line().split(QLatin1Char('\t'))) s.head.append(name.trimmed());
    s.filedata = vdjob::read_plain_records(*source, 1, QString(), QString()).records;
    source.reset();
    const long records_kb = current_rss_kb() - rss_before_records;
    s.pref_unit = QStringLiteral("mm");
    s.m_use_as_template = true;
    s.m_place_template = true;
    s.m_pg_no = QStringLiteral("1");
    s.m_pg_qty = QString::number(s.filedata.size());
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
    const QString workers = option(args, QStringLiteral("--workers"));
    if (!workers.isEmpty()) s.workers = workers.toInt();
    s.m_var = {text_row(QStringLiteral("[first] [last]"), QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("10")),
               text_row(QStringLiteral("[street]"), QStringLiteral("5"), QStringLiteral("41")),
               text_row(QStringLiteral("[zip] [city]"), QStringLiteral("5"), QStringLiteral("36")),
               text_row(QStringLiteral("@@upper{[city]}"), QStringLiteral("5"), QStringLiteral("31")),
               text_row(QStringLiteral("Member [member]"), QStringLiteral("5"), QStringLiteral("25")),
               text_row(QStringLiteral("Points: [points]"), QStringLiteral("45"), QStringLiteral("25")),
               text_row(QStringLiteral("Card [$number]"), QStringLiteral("45"), QStringLiteral("50")),
               text_row(QStringLiteral("@@right{[member]~4}"), QStringLiteral("45"), QStringLiteral("41")),
               code_row(QStringLiteral("QR Code"), QStringLiteral("https://example.com/m/[member]"),
                        QStringLiteral("62"), QStringLiteral("20"), QStringLiteral("18")),
               code_row(QStringLiteral("Code 128"), QStringLiteral("[$number]"), QStringLiteral("45"),
                        QStringLiteral("7"), QStringLiteral("35"), QStringLiteral("9"))};

    const long process_peak_before = peak_rss_kb();
    const long rss_before = current_rss_kb();
    const bool peak_reset = reset_peak();
    auto progress = std::make_shared<vd::run::RunProgress>();
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = thread_cpu_seconds(), process_cpu0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    vd::run::ProductionRun job(s, progress);
    s = vd::run::RunSettings();  // the run holds its own copy of the records
    job.run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double run_cpu = thread_cpu_seconds() - cpu0;
    const double process_cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_cpu0;
    if (progress->job_status() != vd::run::JobStatus::End) {
        std::fprintf(stderr, "the run failed: %s\n", qPrintable(progress->message()));
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& f : job.output_files()) bytes += QFileInfo(f).size();
    const QString out = option(args, QStringLiteral("--out"));
    const QString output = job.output_files().value(0);
    std::printf("records %lld: run %.3f s (its own thread busy %.3f s), %.0f cards/s; whole process %.3f s; "
                "errors %lld\n",
                static_cast<long long>(records), seconds, run_cpu, double(records) / seconds,
                double(process.nsecsElapsed()) / 1e9, static_cast<long long>(progress->error_count.load()));
    std::printf("cores busy %.1f on average (processor time %.3f s); cards drawn ahead on the pool %lld\n",
                process_cpu / seconds, process_cpu, static_cast<long long>(job.cards_drawn_ahead()));
    const long run_peak = peak_reset ? hwm_kb() : peak_rss_kb();
    std::printf("peak RSS %.1f MB (%.1f MB before the run, records included); output %.2f MB\n",
                double(run_peak) / 1024.0, double(rss_before) / 1024.0, double(bytes) / 1e6);
    const long process_peak = std::max({peak_rss_kb(), process_peak_before, run_peak});
    std::printf("the run's own memory %.1f MB at its peak; process peak %.1f MB (reading the data file: %.1f MB); "
                "the records hold %.1f MB, the process peak is %.2f times that\n",
                double(run_peak - rss_before) / 1024.0, double(process_peak) / 1024.0,
                double(process_peak_before) / 1024.0, double(records_kb) / 1024.0,
                records_kb > 0 ? double(process_peak) / double(records_kb) : 0.0);
    std::fflush(stdout);
    if (!out.isEmpty()) {
        QFile::remove(out);
        if (!QFile::rename(output, out) && !QFile::copy(output, out)) {
            std::fprintf(stderr, "output not kept at %s\n", qPrintable(out));
            return 1;
        }
    }
    if (args.contains(QStringLiteral("--no-check"))) return 0;
    return check_output(out.isEmpty() ? output : out, records) ? 0 : 1;
}
