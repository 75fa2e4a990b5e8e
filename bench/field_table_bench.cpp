// The variable-data window's field table with a long Text cell: a file whose
// first line is long (1 MB unless told) is read into the selected row
// through "Read text from file", then the field table and the whole window
// are painted a few times. Reports the read, the time of one paint (the best
// and the mean) and the process's peak memory; the cell is checked to hold
// the whole line before the paints are timed.
//
//     field_table_bench [kilobytes] [paints]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "shared/dialogs.h"
#include "shared/module1.h"
#include "variable_data/window/variable_data.h"

namespace {

long peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void paints(const char* what, int count, const std::function<void()>& paint) {
    double best = 1e300, total = 0;
    for (int n = 0; n < count; ++n) {
        QElapsedTimer clock;
        clock.start();
        paint();
        const double s = double(clock.nsecsElapsed()) / 1e9;
        best = std::min(best, s);
        total += s;
    }
    std::printf("%-30s best %8.4f s   mean %8.4f s   peak %6ld MB\n", what, best, total / count, peak_rss_mb());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const qint64 kilobytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int count = argc > 2 ? std::atoi(argv[2]) : 5;
    if (kilobytes < 1 || kilobytes > 256 * 1024 || count < 1 || count > 1000) {
        std::fprintf(stderr, "usage: field_table_bench [kilobytes 1-262144] [paints 1-1000]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("line.txt");
    QByteArray line(kilobytes * 1024 - 6, 'w');
    line += "[Name]";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(line + "\nsecond line\n") != line.size() + 13) return 1;
    }

    Module1::fonts = {"DejaVu Sans"};
    Module1::font_types = {"Normal", "Bold", "Italic", "BoldItalic"};
    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<variable_data> w(variable_data::create());
    w->resize(1100, 760);
    w->show();
    const int row = w->add_field_row();
    for (int c = 0; c < 8; ++c) w->set_cell(row, c, c == 0 ? QStringLiteral("Text") : QStringLiteral("1"));
    w->crow = row;
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    dialogs.answer_file(path);
    w->reat_text()->click();
    std::printf("%-30s %8.4f s   peak %6ld MB   line of %lld KB\n", "read text from file",
                double(clock.nsecsElapsed()) / 1e9, peak_rss_mb(), kilobytes);
    if (w->cell(row, 7) != QString::fromLatin1(line)) {
        std::printf("the cell does not hold the whole line\n");
        return 1;
    }
    paints("paint the field table", count, [&] { w->variable_box()->grab(); });
    paints("paint the window", count, [&] { w->grab(); });
    w.reset();
    return 0;
}
