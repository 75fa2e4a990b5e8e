// The check before a run of the variable-data tool (does a field text refer
// to a data field?) on long texts with many argument tokens: the one-pass
// check against the search from the start it replaced, in one process, on
// the same texts. The answers of the two are compared before anything is
// timed; each shape reports both times and their ratio.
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

#include "support/data_check_reference.h"
#include "variable_data/job/data_check.h"

namespace {

using Check = std::function<vdjob::DataReference(const QString&)>;

double seconds(const Check& check, const QString& text, vdjob::DataReference* answer) {
    QElapsedTimer clock;
    clock.start();
    *answer = check(text);
    return double(clock.nsecsElapsed()) / 1e9;
}

bool run(const char* shape, const QString& text) {
    const QStringList constants = {QStringLiteral("Company")};
    const Check one_pass = [&](const QString& t) { return vdjob::refers_to_data(t, "[", "]", constants); };
    const Check from_start = [&](const QString& t) {
        return testsupport::searched_from_the_start(t, "[", "]", constants);
    };
    vdjob::DataReference a, b;
    const double old_time = seconds(from_start, text, &a);
    // The one-pass check is short: the best of a few runs.
    double new_time = seconds(one_pass, text, &b);
    for (int n = 0; n < 4; ++n) {
        vdjob::DataReference again;
        new_time = std::min(new_time, seconds(one_pass, text, &again));
    }
    if (a.refers != b.refers || a.unterminated != b.unterminated) {
        std::printf("%s: the answers differ\n", shape);
        return false;
    }
    std::printf("%-34s %8.2f MB  from the start %9.3f s   one pass %9.4f s   %8.0f x   refers %d\n", shape,
                double(text.size()) / (1024 * 1024), old_time, new_time, old_time / std::max(new_time, 1e-9),
                int(b.refers));
    std::fflush(stdout);
    return true;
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
    bool same = run("text, then the tokens", QString(kilobytes * 1024, QLatin1Char('x')) + tail);
    same = run("the tokens alone", tail) && same;
    same = run("the tokens nested", nested) && same;
    // A field still left after the tokens.
    same = run("text, the tokens, then a field", QString(kilobytes * 1024, QLatin1Char('x')) + tail +
                                                     QStringLiteral("[City]")) && same;
    return same ? 0 : 1;
}
