// The production run on jobs of several shapes, each card three text rows
// with data, a Code 128 and a QR Code over a one-page (or, front and back, a
// two-page) card template:
//
//   2up         two cards across a sheet
//   page        every card on a page of its own (no card layout)
//   1up         one card on a sheet
//   1up-header  one card on a sheet under a header row
//   front-back  every card a front page and, after a "Next Page" row, a back
//   cond-font   2up, with a last row in a font of its own under an If that
//               holds for some records and not for others
//   fonts       2up, the texts of each record in one of three fonts, chosen
//               by the record (rows under an If)
//   split       every card on a page of its own, in a file of its own (a
//               quantity per file of 1)
//   1up-counter 1up under a header row that moves the counter
//   1up-mixed   1up, the name and the city each beside an Arabic one on
//               their line (a line of two scripts and two directions)
//   1up-scripts 1up, each record its own name and city, the first name and
//               the city's name in Arabic, Hebrew, Greek or Cyrillic beside
//               Latin ones on their line (lines of two scripts, and of two
//               directions half the time); the card its three text rows
//               alone
//   1up-scripts-latin
//               the same job with every name in Latin letters
//   header-random
//               1up under a header row that draws a number in a random
//               colour (as many colours as the number has digits), the
//               card one text row
//   header-random-fonts
//               1up under a header row with the page, a number in a random
//               colour and the counter moved, the card's last rows in one of
//               three fonts chosen by the record
//   card-random 1up, the card's last row a number from 5 to 14 in a random
//               colour (a colour a digit): how many numbers a card draws
//               changes from card to card half the time, and the cards
//               drawn ahead from the count the card before drew are drawn
//               again when it changed
//   record-draws
//               3-up, a row drawing two random characters under an If the
//               record decides (its flag A on half the records): how many
//               numbers a card draws follows from its record
//   header-if   2 x 2 over a front and a back template page, a header
//               row that moves the page
//               number and draws its colours at random under an If on the
//               sheet's first record, a row that skips page numbers under
//               another, a row under an If on the counter and the last
//               rows, each drawing a random number, in one of three fonts
//               chosen by the record, fitted to a width (with two random
//               letters)
//   header-draw 1up under a header row with the page and a random number
//               in black (a number drawn a sheet)
//   header-draw-qr
//               the same with the page and the number in a QR Code
//   header-random-if
//               3-up under a header row that draws the page and a number in
//               random colours under an If on the record (which the header
//               pass does not read), the card one text row
//   header-if-token
//               1up under a header row whose If reads a constant holding
//               "[$counter+1]" (not read), the card a text row with the
//               counter, the number and a random number
//   split-header
//               every card on a page of its own, seven to a file, under a
//               header row that draws the page and a number in random
//               colours
//
// One job a process: bench/run_shapes.sh times them whole process against
// whole process, beside the builds of earlier commits (the program reads no
// more of the run's interface than those builds have too).
//
//   run_shapes --shape=NAME [--records=N] [--workers=W] [--out=FILE]
//
// FILE takes the output; a split's n-th file goes to FILE.n.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <time.h>

#include <cstdio>
#include <memory>

#include "platform/pdf/pdf_engine.h"
#include "variable_data/run/production_run.h"

namespace {

constexpr double kMm = 72.0 / 25.4;
const QString kBlack = QStringLiteral("0 0 0 1,None,.25,100,100,0");
const QString kBars = QStringLiteral("None,0 0 0 1,.25,100,100,0");

QStringList cells(std::initializer_list<QString> list)
{
    QStringList r(list);
    while (r.size() < 12) r.append(QString());
    return r;
}

QStringList text_row(const QString& text, const QString& x, const QString& y, const QString& font = "DejaVu Sans",
                     const QString& condition = QString())
{
    QStringList r = cells({"Text", x, y, "L", "0", "", "", text, font + "*Normal", "8", kBlack});
    r[11] = condition;
    return r;
}

QStringList code_row(const QString& type, const QString& text, const QString& x, const QString& y, const QString& w,
                     const QString& h)
{
    return cells({type, x, y, "LB", "0", w, h, text, "DejaVu Sans*Normal", "10,0,4", kBars});
}

bool make_template(const QString& file, int pages)
{
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int p = 1; p <= pages; ++p) {
        e.Append();
        e.SetPageWidth(85 * kMm);
        e.SetPageHeight(55 * kMm);
        e.SetFillColor(0.1, 0, 0, 0);
        e.Rectangle(0, 0, 85 * kMm, 12, 3);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 7);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(6, 6, p == 1 ? QStringLiteral("Kelvory benchmark card") : QStringLiteral("Kelvory card back"));
        e.EndPage();
    }
    return e.CloseFile();
}

// Record i (from 0): a member of the benchmark's list, whether the record
// has the conditional row, its style (1 to 3), an Arabic name and city,
// and its flag (A on half the records, B or C on the others), all
// scattered.
QStringList make_records(qint64 records)
{
    const QStringList arabic_names = QString::fromUtf8("أحمد فاطمة محمد ليلى يوسف مريم عمر سارة خالد نور").split(' ');
    const QStringList arabic_cities = QString::fromUtf8("القاهرة دبي بيروت عمّان الرباط تونس").split(' ');
    QStringList r;
    r.reserve(records);
    for (qint64 i = 0; i < records; ++i) {
        const quint64 h = quint64(i) * 2654435761u;
        r << QStringLiteral("Anna%1\tMiller\t%2 High Street\tSpringfield\t%3\tM%4\t%5\t%6\t%7 %8\t%9\t%10")
                 .arg(i % 977)
                 .arg(i % 300 + 1)
                 .arg(10000 + i % 89999)
                 .arg(i, 7, 10, QLatin1Char('0'))
                 .arg((h >> 7) % 3 == 0 ? QStringLiteral("Y") : QStringLiteral("N"))
                 .arg((h >> 9) % 3 + 1)
                 .arg(arabic_names[qsizetype(i % arabic_names.size())])
                 .arg(arabic_names[qsizetype((h >> 11) % arabic_names.size())])
                 .arg(arabic_cities[qsizetype((h >> 13) % arabic_cities.size())])
                 .arg(QChar(u"AABC"[(h >> 13) % 4]));
    }
    return r;
}

// Record i (from 0) of the scripts jobs: its own first name and city name
// of syllables of one of four scripts (Latin letters alone for `latin`),
// beside a Latin last name, a street and a Latin place.
QStringList make_script_records(qint64 records, bool latin)
{
    const QStringList syllables[] = {
        QString::fromUtf8("مح مد نو ري سا لم فا طم").split(' '), QString::fromUtf8("דו ני אל מי רה שי לו נע").split(' '),
        QString::fromUtf8("Νι κο Ελ έν Γι ώρ Μα ρί").split(' '), QString::fromUtf8("Ан на Ив ан Ол ег Ми ла").split(' ')};
    const QStringList latin_syllables = QStringLiteral("Mo ha Nu ri Sa lim Fa tem").split(' ');
    const QStringList last = QStringLiteral("Mil ler Ber g Son ta Ko vak Ro sa").split(' ');
    const QStringList places = QStringLiteral("Springfield Riverside Oakland Lakeview Fairview").split(' ');
    const auto word = [](const QStringList& from, quint64 n, int parts) {
        QString w;
        for (int k = 0; k < parts; ++k, n /= quint64(from.size())) w += from[qsizetype(n % quint64(from.size()))];
        return w;
    };
    QStringList r;
    r.reserve(records);
    for (qint64 i = 0; i < records; ++i) {
        const quint64 h = quint64(i) * 2654435761u;
        const QStringList& own = latin ? latin_syllables : syllables[i % 4];
        r << QStringLiteral("%1\t%2\t%3 High Street\t%4 %5\t%6\tM%7")
                 .arg(word(own, quint64(i) / 4, 3), word(last, h >> 5, 3))
                 .arg(i % 300 + 1)
                 .arg(word(own, h >> 17, 2), places[qsizetype((h >> 9) % places.size())])
                 .arg(10000 + i % 89999)
                 .arg(i, 7, 10, QLatin1Char('0'));
    }
    return r;
}

double cpu_seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Builds that draw cards ahead say how many were placed as drawn.
template <class Job>
void report_ahead(const Job& job)
{
    if constexpr (requires { job.cards_drawn_ahead(); })
        std::printf("cards placed as drawn ahead: %lld\n", static_cast<long long>(job.cards_drawn_ahead()));
    if constexpr (requires { job.forecasts_missed(); })
        std::printf("cards drawn ahead from a start not reached: %lld\n", static_cast<long long>(job.forecasts_missed()));
    if constexpr (requires { job.headers_drawn(); job.headers_on_pool(); })
        std::printf("sheets' header rows drawn: %lld, drawn ahead on the pool: %lld\n",
                    static_cast<long long>(job.headers_drawn()), static_cast<long long>(job.headers_on_pool()));
}

// Builds whose run takes a seed draw the same random numbers every time:
// their outputs can be compared.
template <class Settings>
void seed(Settings& s)
{
    if constexpr (requires { s.seed; }) s.seed = 20240611;
}

QString option(const QStringList& args, const QString& name)
{
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return QString();
}

// The card's rows: the front's texts and the symbols.
std::vector<QStringList> card_rows(const QString& font = "DejaVu Sans", const QString& condition = QString())
{
    return {text_row("[first] [last]", "5", "50", font, condition), text_row("[street]", "5", "44", font, condition),
            text_row("[zip] [city]", "5", "38", font, condition)};
}

std::vector<QStringList> symbol_rows()
{
    return {code_row("Code 128", "[member]", "5", "16", "40", "9"),
            code_row("QR Code", "https://example.com/m/[member]", "62", "20", "18", "3")};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString shape = option(args, QStringLiteral("--shape"));
    const QString records_text = option(args, QStringLiteral("--records"));
    const qint64 records = records_text.isEmpty() ? 6300 : records_text.toLongLong();
    const QStringList shapes{"2up", "page", "1up", "1up-header", "front-back", "cond-font", "fonts", "split", "1up-counter",
                              "header-random", "header-random-fonts", "card-random", "record-draws",
                              "header-if", "header-draw", "header-draw-qr", "1up-mixed", "1up-scripts",
                              "1up-scripts-latin", "header-random-if", "header-if-token", "split-header"};
    if (!shapes.contains(shape) || records < 1 || records > 10000000) {
        std::fprintf(stderr, "run_shapes --shape=%s [--records=N] [--workers=W] [--out=FILE]\n",
                     qPrintable(shapes.join('|')));
        return 2;
    }
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("card.pdf"));
    if (!make_template(tpl, shape == "front-back" || shape == "header-if" ? 2 : 1)) {
        std::fprintf(stderr, "no template made in %s\n", qPrintable(dir.path()));
        return 1;
    }

    vd::run::RunSettings s;
    s.template_pdf = tpl;
    s.head = QStringList{"first", "last", "street", "city", "zip", "member", "vip", "style", "arabic", "arabic_city",
                         "flag"};
    const bool scripts = shape.startsWith(QStringLiteral("1up-scripts"));
    s.filedata = scripts ? make_script_records(records, shape == QStringLiteral("1up-scripts-latin")) : make_records(records);
    if (scripts) s.head = QStringList{"first", "last", "street", "city", "zip", "member"};
    s.pref_unit = QStringLiteral("mm");
    s.m_use_as_template = true;
    s.m_place_template = true;
    s.m_pg_no = QStringLiteral("1");
    s.m_pg_qty = QString::number(records);
    s.m_cardx = QStringLiteral("85");
    s.m_cardy = QStringLiteral("55");
    s.m_start = QStringLiteral("TL");
    s.m_reg_mark = QStringLiteral("None");
    const QString workers = option(args, QStringLiteral("--workers"));
    if (!workers.isEmpty()) s.workers = workers.toInt();

    const bool sheets = shape != "page" && shape != "front-back" && shape != "split" && shape != "split-header";
    if (sheets) {
        const bool two = shape == "2up" || shape == "cond-font" || shape == "fonts" || shape == "header-if";
        const bool three = shape == "record-draws" || shape == "header-random-if", grid = shape == "header-if";
        s.m_layout = true;
        s.m_cols = two ? QStringLiteral("2") : three ? QStringLiteral("3") : QStringLiteral("1");
        s.m_rows = grid ? QStringLiteral("2") : QStringLiteral("1");
        s.m_sheetx = two ? QStringLiteral("200") : three ? QStringLiteral("295") : QStringLiteral("105");
        s.m_sheety = grid ? QStringLiteral("140") : QStringLiteral("75");
        s.m_printx = s.m_sheetx;
        s.m_printy = s.m_sheety;
        s.m_gutterx = QStringLiteral("10");
        s.m_guttery = QStringLiteral("10");
        s.m_marginl = QStringLiteral("10");
        s.m_marginb = QStringLiteral("10");
        s.m_orient.assign((two ? 2 : three ? 3 : 1) * (grid ? 2 : 1), 0);
        s.m_reg_mark = QStringLiteral("Cut Marks");
        s.m_bleed = QStringLiteral("0");
        s.m_rm_offset = QStringLiteral("2");
        s.m_rm_width = QStringLiteral("4");
        s.m_rm_stroke = 0.25;
    }
    const bool random_header = shape.startsWith("header-random");
    if (shape == "header-random") {
        s.m_var = {text_row("[first] [last]", "5", "50")};
    } else if (shape == "fonts" || shape == "header-random-fonts") {
        const char* fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
        if (shape == "header-random-fonts") s.m_var = symbol_rows();
        for (int style = 1; style <= 3; ++style)
            for (const QStringList& r : card_rows(fonts[style - 1], QStringLiteral("[style]=%1").arg(style)))
                s.m_var.push_back(r);
    } else if (shape == "1up-mixed") {
        s.m_var = {text_row("[first] [last] · [arabic]", "5", "50"), text_row("[street]", "5", "44"),
                   text_row("[zip] [city] · [arabic_city]", "5", "38")};
    } else {
        s.m_var = card_rows();
    }
    if (shape == "header-if") {
        const QString random = QStringLiteral("Random,None,.25,100,100,0");
        s.m_pg_no = QStringLiteral("1,2");
        s.m_var = {text_row("[first] [last]", "5", "50"),
                   cells({"h_Text", "3", "3", "L", "0", "", "", "[$+1]N[$number]", "DejaVu Sans*Normal", "5", random,
                          "[flag]=A"}),
                   text_row("[$skip]", "48", "16", "DejaVu Sans", "[flag]=B"),
                   text_row("[street]", "5", "44", "DejaVu Sans", "@@mod{[$counter]~3}=0")};
        const char* fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
        for (int style = 1; style <= 3; ++style) {
            // Fitted to a width, with random letters: each card ends in a
            // size of its own.
            QStringList fitted = text_row("[zip] @@randoma{2} @@randomr{1~9}", "5", "38", fonts[style - 1],
                                          QStringLiteral("[style]=%1").arg(style));
            fitted[5] = QStringLiteral("10");
            s.m_var.push_back(fitted);
        }
        seed(s);
    } else if (shape == "record-draws") {
        s.m_var = {text_row("[first] [last]", "5", "50"), text_row("@@randoma{2} [first]", "45", "50", "DejaVu Sans", "[flag]=A")};
        seed(s);
    } else if (shape == "header-random-if" || shape == "split-header") {
        s.m_var = {text_row("[first] [last]", "5", "50"),
                   cells({"h_Text", "20", "5", "L", "0", "", "", "S[$page] @@randomr{1~999}", "DejaVu Sans*Normal", "5",
                          "Random,None,.25,100,100,0", shape == "split-header" ? "" : "[flag]=A"})};
        if (shape == "split-header") s.m_qty_per_file = QStringLiteral("7");
        seed(s);
    } else if (shape == "header-if-token") {
        s.konstant.set(QStringLiteral("tok"), QStringLiteral("[$counter+1]"));
        s.m_var = {text_row("[first] [last] c[$counter] n[$number] R@@randomr{1~999}", "5", "50"),
                   cells({"h_Text", "2", "2", "L", "0", "", "", "S[$page]", "DejaVu Sans*Normal", "6", kBlack, "[tok]<>0"})};
        seed(s);
    } else if (shape == "header-draw" || shape == "header-draw-qr") {
        if (shape == "header-draw")
            s.m_var.push_back(cells({"h_Text", "2", "2", "L", "0", "", "", "S[$page] @@randomr{1~99}", "DejaVu Sans*Normal",
                                     "5", kBlack}));
        else
            s.m_var.push_back(code_row("QR Code", "SHEET [$page] @@randomr{1~9}", "2", "2", "12", "2"));
        seed(s);
    }
    if (shape == "front-back") {
        s.m_pg_no = QStringLiteral("1,2");
        s.m_var.push_back(cells({"Next Page"}));
        s.m_var.push_back(text_row("Member [member]", "5", "50"));
    }
    if (!random_header && shape != "header-if" && shape != "record-draws" && shape != "header-random-if" &&
        shape != "header-if-token" && shape != "split-header" && !scripts)
        for (const QStringList& r : symbol_rows()) s.m_var.push_back(r);
    if (shape == "cond-font") s.m_var.push_back(text_row("VIP [first]", "45", "50", "DejaVu Serif", "[vip]=Y"));
    if (shape == "1up-header") s.m_var.push_back(cells({"h_Text", "3", "3", "L", "0", "", "", "Sheet", "DejaVu Sans*Normal", "6", kBlack}));
    if (shape == "1up-counter")
        s.m_var.push_back(cells({"h_Text", "3", "3", "L", "0", "", "", "Sheet [$counter+1]", "DejaVu Sans*Normal", "6", kBlack}));
    if (shape == "card-random") {
        s.m_var.push_back(cells({"Text", "45", "50", "L", "0", "", "", "@@randomr{5~14}", "DejaVu Sans*Normal", "8",
                                 "Random,None,.25,100,100,0"}));
        seed(s);
    }
    if (random_header) {
        const QString text = shape == "header-random" ? QStringLiteral("@@randomr{1~99}")
                                                      : QStringLiteral("S[$page] @@randomr{1~99} [$counter+1]");
        s.m_var.push_back(cells({"h_Text", "3", "3", "L", "0", "", "", text, "DejaVu Sans*Normal", "6",
                                 "Random,None,.25,100,100,0"}));
        seed(s);
    }
    if (shape == "split") s.m_qty_per_file = QStringLiteral("1");

    auto progress = std::make_shared<vd::run::RunProgress>();
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID), process_cpu0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    vd::run::ProductionRun job(s, progress);
    s = vd::run::RunSettings();
    job.run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double run_cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    const double process_cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_cpu0;
    if (progress->job_status() != vd::run::JobStatus::End) {
        std::fprintf(stderr, "the run failed: %s\n", qPrintable(progress->message()));
        return 1;
    }
    if (progress->error_count.load() != 0) {
        std::fprintf(stderr, "the run wrote %lld error lines\n", static_cast<long long>(progress->error_count.load()));
        return 1;
    }
    const QString output = job.output_files().value(0);
    std::printf("%s, %lld records: run %.3f s (its own thread busy %.3f s, processor time %.3f s), %.0f cards/s, "
                "output %.2f MB\n",
                qPrintable(shape), static_cast<long long>(records), seconds, run_cpu, process_cpu,
                double(records) / seconds, double(QFileInfo(output).size()) / 1e6);
    report_ahead(job);
    if (job.output_files().size() > 1) std::printf("output files: %lld\n", static_cast<long long>(job.output_files().size()));
    // The first output at FILE, the n-th (a split's) at FILE.n.
    const QString out = option(args, QStringLiteral("--out"));
    for (qsizetype i = 0; !out.isEmpty() && i < job.output_files().size(); ++i) {
        const QString from = job.output_files()[i], to = i == 0 ? out : out + QLatin1Char('.') + QString::number(i + 1);
        QFile::remove(to);
        if (!QFile::rename(from, to) && !QFile::copy(from, to)) {
            std::fprintf(stderr, "output not kept at %s\n", qPrintable(to));
            return 1;
        }
    }
    return 0;
}
