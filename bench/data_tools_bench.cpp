// Runs one data generator tool on big files, for bench/data_tools.sh to time
// against coreutils.
//
//     data_tools_bench make FILE ROWS        a data file of ROWS rows, 8 fields
//     data_tools_bench split FILE PER_FILE   SPLIT FILE (numbered, no heading)
//     data_tools_bench rowwise OUT IN...     ROW WISE with a TAB
//     data_tools_bench interleave OUT IN...  INTERLEAVE
//     data_tools_bench append OUT IN...      APPEND FILES
//     data_tools_bench unique OUT COUNT DIGITS
//                                            GENERATE DATA: COUNT random
//                                            numbers of DIGITS digits, Unique;
//                                            reports the time and the peak
//
// Exit status 1 when the tool reports a failure.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

#include "data_tools/data_generator_engine.h"
#include "platform/files/safe_file.h"

namespace {

int make(const QString& path, qint64 rows) {
    files::SafeFile out(path);
    if (!out.open()) return 1;
    QByteArray line;
    for (qint64 i = 1; i <= rows; ++i) {
        // Eight fields as a mailing job has them.
        line = QByteArray::number(i) + "\tCustomer " + QByteArray::number(i) + "\t" +
               QByteArray::number(100000 + i % 900000) + "\tMain Street " + QByteArray::number(i % 500) +
               "\tChennai\tTN\t6000" + QByteArray::number(i % 99) + "\tCODE" +
               QByteArray::number(i * 7919 % 1000003);
        if (i > 1) out.put('\n');
        out.write(line);
    }
    return out.commit() ? 0 : 1;
}

int done(const data_tools::Result& r) {
    std::fprintf(stderr, "%s\n", qPrintable(r.message));
    return r.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4) {
        std::fprintf(stderr, "usage: data_tools_bench make|split|rowwise|interleave|append ...\n");
        return 2;
    }
    const QString tool = a[1];
    if (tool == "make") return make(a[2], a[3].toLongLong());
    if (tool == "unique" && a.size() >= 5) {
        data_tools::NumberingOptions o;
        o.start_num.clear();
        o.num_count = a[3];
        o.no_digits = a[4];
        o.random_numbers = true;
        o.unique = true;
        data_tools::Rng rng(20240601);
        QElapsedTimer timer;
        timer.start();
        const data_tools::Result r = data_tools::generate_data(o, a[2], rng);
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("unique %s x %s digits: %.2f s, peak RSS %.1f MB, %lld records\n", qPrintable(a[3]),
                    qPrintable(a[4]), timer.nsecsElapsed() / 1e9, u.ru_maxrss / 1024.0,
                    static_cast<long long>(r.records));
        return done(r);
    }
    if (tool == "split") {
        data_tools::SplitOptions o;
        o.input = a[2];
        o.per_file = a[3];
        return done(data_tools::split_file(o));
    }
    const QStringList inputs = a.mid(3);
    if (tool == "rowwise") return done(data_tools::row_wise(inputs, a[2], QString()));
    if (tool == "interleave") return done(data_tools::interleave(inputs, a[2]));
    if (tool == "append") return done(data_tools::append_files(inputs, a[2]));
    return 2;
}
