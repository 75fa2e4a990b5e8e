// The checks before a run (does a field text refer to a data field?) of the
// variable-data tool and of its earlier versions, on long texts with many
// argument tokens: each one-pass check against the search from the start it
// replaced, in one process, on the same texts. The answers of the two are
// compared before anything is timed; each shape reports both times and
// their ratio.
//
//     data_check_bench [kilobytes] [tokens]
//
// The shapes: a text of the given size (1024 KB unless told) followed by
// the given count (30,000 unless told) of "[$number+1]"; the tokens alone;
// and the tokens nested inside one another ("[$num" ... "[$number+1]" ...
// "ber+1]"), where each removal makes the next token across its join.

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "earlier/old_run.h"
#include "support/data_check_reference.h"
#include "variable_data/job/data_check.h"

namespace {

// An answer as a number, so that the two checks' answers compare.
using Check = std::function<int(const QString&)>;

double seconds(const Check& check, const QString& text, int* answer) {
    QElapsedTimer clock;
    clock.start();
    *answer = check(text);
    return double(clock.nsecsElapsed()) / 1e9;
}

bool run(const char* check, const char* shape, const QString& text, const Check& from_start,
         const Check& one_pass) {
    // The answers first; then the search from the start once and the
    // one-pass check, which is short, the best of a few runs.
    if (from_start(text) != one_pass(text)) {
        std::printf("%s, %s: the answers differ\n", check, shape);
        return false;
    }
    int answer = 0;
    const double old_time = seconds(from_start, text, &answer);
    double new_time = seconds(one_pass, text, &answer);
    for (int n = 0; n < 4; ++n) new_time = std::min(new_time, seconds(one_pass, text, &answer));
    std::printf("%-8s %-32s %6.2f MB  from the start %9.3f s   one pass %9.4f s   %8.0f x   answer %d\n", check,
                shape, double(text.size()) / (1024 * 1024), old_time, new_time, old_time / std::max(new_time, 1e-9),
                answer);
    std::fflush(stdout);
    return true;
}

// Every shape under both checks.
bool run_all(const char* shape, const QString& text) {
    const QStringList constants = {QStringLiteral("Company")};
    const auto answer = [](const vdjob::DataReference& r) { return int(r.refers) + 2 * int(r.unterminated); };
    bool same = run(
        "current", shape, text,
        [&](const QString& t) { return answer(testsupport::searched_from_the_start(t, "[", "]", constants)); },
        [&](const QString& t) { return answer(vdjob::refers_to_data(t, "[", "]", constants)); });
    same = run(
               "earlier", shape, text,
               [&](const QString& t) {
                   return int(testsupport::earlier_searched_from_the_start(t, "[", "]", constants));
               },
               [&](const QString& t) { return int(earlier::needs_data_file(t, "[", "]", constants)); }) &&
           same;
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    const qsizetype kilobytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const qsizetype tokens = argc > 2 ? std::atoll(argv[2]) : 30000;
    if (kilobytes < 0 || tokens < 0 || kilobytes > 64 * 1024 || tokens > 10 * 1000 * 1000) {
        std::fprintf(stderr, "usage: data_check_bench [kilobytes up to 65536] [tokens up to 10000000]\n");
        return 2;
    }
    const QString token = QStringLiteral("[$number+1]");
    QString tail;
    tail.reserve(tokens * token.size());
    for (qsizetype n = 0; n < tokens; ++n) tail += token;
    QString nested = QString(QStringLiteral("[$num")).repeated(tokens) + token +
                     QString(QStringLiteral("ber+1]")).repeated(tokens);
    bool same = run_all("text, then the tokens", QString(kilobytes * 1024, QLatin1Char('x')) + tail);
    same = run_all("the tokens alone", tail) && same;
    same = run_all("the tokens nested", nested) && same;
    // A field still left after the tokens.
    same = run_all("text, the tokens, then a field", QString(kilobytes * 1024, QLatin1Char('x')) + tail +
                                                         QStringLiteral("[City]")) && same;
    return same ? 0 : 1;
}
