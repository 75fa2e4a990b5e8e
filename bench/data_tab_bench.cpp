// The data tab of the variable-data window on a large data file: a file of
// 1,000,000 records of 10 fields is read through the data button, listed
// whole through "View Data" (and the list painted), sorted on two keys
// (text, then a number padded with "0") and saved; each stage reports its
// wall time and the process's peak memory so far. The same records are then
// sorted by GNU sort on the same keys, and the two orders are compared.
//
//     data_tab_bench [--records N] [--keep]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "shared/dialogs.h"
#include "shared/module1.h"
#include "variable_data/window/variable_data.h"

namespace {

long peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// A mailing list: id, surname, first name, street, city, postcode (a whole
// number without leading zeros), amount, date, code, note. Surnames repeat,
// so the second key decides often.
bool write_data(const QString& with_heading, const QString& body_only, qint64 records) {
    QFile a(with_heading), b(body_only);
    if (!a.open(QIODevice::WriteOnly) || !b.open(QIODevice::WriteOnly)) return false;
    a.write("Id\tSurname\tFirst\tStreet\tCity\tPostcode\tAmount\tDate\tCode\tNote\n");
    std::mt19937 rng(2024);
    const auto word = [&rng](int min, int max, bool capital) {
        std::uniform_int_distribution<int> len(min, max), letter(0, 25), upper(0, 9);
        QByteArray w;
        const int n = len(rng);
        for (int i = 0; i < n; ++i) w += char(((i == 0 && capital) || upper(rng) == 0 ? 'A' : 'a') + letter(rng));
        return w;
    };
    std::vector<QByteArray> surnames;
    for (int i = 0; i < 5000; ++i) surnames.push_back(word(3, 10, true));
    std::uniform_int_distribution<int> pick(0, 4999), postcode(0, 99999), cents(0, 999999), day(1, 28);
    QByteArray block;
    for (qint64 r = 1; r <= records; ++r) {
        QByteArray line = QByteArray::number(r) + '\t' + surnames[size_t(pick(rng))] + '\t' + word(3, 8, true) +
                          '\t' + QByteArray::number(postcode(rng) % 300) + ' ' + word(5, 12, true) + " Road\t" +
                          word(4, 9, true) + '\t' + QByteArray::number(postcode(rng)) + '\t' +
                          QByteArray::number(cents(rng) / 100.0, 'f', 2) + "\t2024-05-" +
                          QByteArray::number(day(rng)) + '\t' + word(6, 6, false).toUpper() + '\t' + word(0, 20, false) +
                          '\n';
        block += line;
        if (block.size() > (1 << 22)) {
            a.write(block);
            b.write(block);
            block.clear();
        }
    }
    a.write(block);
    b.write(block);
    return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
}

struct Stage {
    QElapsedTimer clock;
    explicit Stage() { clock.start(); }
    void report(const char* name) const {
        std::printf("%-34s %9.3f s   peak %6ld MB\n", name, double(clock.nsecsElapsed()) / 1e9, peak_rss_mb());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qint64 records = 1000000;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--records") && i + 1 < args.size())
            records = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
    }
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString data = dir.filePath("mailing.txt");
    const QString body = dir.filePath("mailing_body.txt");
    const QString saved = dir.filePath("sorted.txt");
    const QString gnu = dir.filePath("gnu_sorted.txt");
    std::printf("%lld records of 10 fields in %s\n", records, qPrintable(dir.path()));
    {
        const Stage s;
        if (!write_data(data, body, records)) return 1;
        s.report("write the data file");
    }
    std::printf("data file: %.1f MB\n", double(QFileInfo(data).size()) / 1e6);

    Module1::fonts = {"DejaVu Sans"};
    Module1::font_types = {"Normal", "Bold", "Italic", "BoldItalic"};
    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<variable_data> w(variable_data::create());
    w->resize(900, 600);
    w->data_list()->resize(760, 202);
    std::printf("%-34s %9s     peak %6ld MB\n", "window open", "", peak_rss_mb());

    {
        const Stage s;
        dialogs.answer_file(data);
        dialogs.answer_yes_no(true);
        w->data_button_Action();
        s.report("read (data button)");
    }
    if (w->filedata.size() != records) {
        std::printf("read %lld records, expected %lld\n", qint64(w->filedata.size()), records);
        return 1;
    }
    {
        const Stage s;
        w->view_rows()->setText("1-" + QString::number(records));
        w->view_data_button()->click();
        w->data_list()->grab();
        s.report("view whole (list filled, painted)");
    }
    std::printf("list rows: %d, columns: %d, widget items: none (model/view)\n", w->data_list()->rowCount(),
                w->data_list()->columnCount());
    {
        const Stage s;
        w->data_list()->scrollToBottom();
        w->data_list()->grab();
        s.report("scroll to the end, paint");
    }
    {
        const Stage s;
        w->sort_fields()->setText("2;6,0");
        w->sort_button()->click();
        s.report("sort on 2;6,0 (and view again)");
    }
    {
        const Stage s;
        dialogs.answer_file(saved);
        w->save_button()->click();
        s.report("save");
    }
    if (dialogs.messages().isEmpty() || !dialogs.messages().last().endsWith(" created.")) {
        std::printf("save failed: %s\n", qPrintable(dialogs.messages().join(" / ")));
        return 1;
    }

    // GNU sort on the same keys: surname ignoring case, then the postcode as
    // a number; stable, byte order.
    QElapsedTimer clock;
    clock.start();
    QProcess sort;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    sort.setProcessEnvironment(env);
    sort.start("sort", {"-s", "-f", "-t", "\t", "-k2,2", "-k6,6n", body, "-o", gnu});
    if (!sort.waitForFinished(-1) || sort.exitCode() != 0) {
        std::printf("GNU sort failed\n");
        return 1;
    }
    std::printf("%-34s %9.3f s   (its own process)\n", "GNU sort -s -f -t TAB -k2,2 -k6,6n", double(clock.nsecsElapsed()) / 1e9);

    // The same order: our file less its heading and the key field.
    QFile ours(saved), theirs(gnu);
    if (!ours.open(QIODevice::ReadOnly) || !theirs.open(QIODevice::ReadOnly)) return 1;
    ours.readLine();
    qint64 lines = 0, differ = 0;
    while (!theirs.atEnd()) {
        QByteArray a = ours.readLine(), b = theirs.readLine();
        if (a.endsWith('\n')) a.chop(1);
        if (b.endsWith('\n')) b.chop(1);
        a.truncate(a.lastIndexOf('\t'));
        if (a != b) ++differ;
        ++lines;
    }
    std::printf("orders compared: %lld lines, %lld differ\n", lines, differ);
    w.reset();
    return differ == 0 && lines == records ? 0 : 1;
}
