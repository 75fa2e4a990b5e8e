// Each conversion of the Tamil converter over a 10 MB text: Unicode Tamil
// prose (10 MB as UTF-8), and its TAM and TACE16 forms. Reports the input's
// file size per second, the peak heap memory a conversion adds (its result
// and working memory), and that with the input in memory as a multiple of
// the input's file size. iconv of the Unicode file to UTF-16 is
// timed beside them for scale.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "converter/tamil_engine.h"

namespace {

constexpr qint64 target_size = qint64(10) << 20;

const QString& unicode_text() {
    static const QString text = [] {
        QFile f(QStringLiteral(KELVORY_PROSE));
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QByteArray page = f.readAll() + '\n';
        QByteArray all;
        while (all.size() < target_size) all += page;
        return QString::fromUtf8(all.left(all.lastIndexOf('\n', target_size) + 1));
    }();
    return text;
}
const QByteArray& tam_text() {
    static const QByteArray tam = tamil::tau_tam(unicode_text(), false, tamil::TamFor::MacRoman);
    return tam;
}
const QString& tace_text() {
    static const QString tace = tamil::tau_tac(unicode_text(), false);
    return tace;
}

// The heap memory in use, in bytes (freed memory that the allocator keeps
// for reuse does not count).
double in_use() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// Times convert(no progress); then runs it once more, sampling the heap in
// use at every progress point and once the result is complete, for the
// peak the conversion adds. memory_x_input sets that peak plus the input in
// memory against the input's file size.
template <class Convert>
void run(benchmark::State& state, qint64 input_bytes, qint64 input_in_memory, Convert convert) {
    for (auto _ : state) benchmark::DoNotOptimize(convert(tamil::Progress()));
    const double base = in_use();
    double peak = base;
    {
        const auto result = convert([&](qint64) { peak = std::max(peak, in_use()); });
        peak = std::max(peak, in_use());
        benchmark::DoNotOptimize(result);
    }
    const double mb = 1 << 20;
    state.SetBytesProcessed(state.iterations() * input_bytes);
    state.counters["input_MB"] = double(input_bytes) / mb;
    state.counters["added_MB"] = (peak - base) / mb;
    state.counters["memory_x_input"] = (peak - base + double(input_in_memory)) / double(input_bytes);
}

qint64 utf8_size(const QString& s) { return s.toUtf8().size(); }

void UnicodeToTam(benchmark::State& state) {
    const QString& in = unicode_text();
    run(state, utf8_size(in), in.size() * 2, [&](const tamil::Progress& p) { return tamil::tau_tam(in, false, tamil::TamFor::MacRoman, p); });
}
void UnicodeToTace16(benchmark::State& state) {
    const QString& in = unicode_text();
    run(state, utf8_size(in), in.size() * 2, [&](const tamil::Progress& p) { return tamil::tau_tac(in, false, p); });
}
void TamToUnicode(benchmark::State& state) {
    const QByteArray& in = tam_text();
    run(state, in.size(), in.size(), [&](const tamil::Progress& p) { return tamil::tam_tau(in, false, p); });
}
void TamToTace16(benchmark::State& state) {
    const QByteArray& in = tam_text();
    run(state, in.size(), in.size(), [&](const tamil::Progress& p) { return tamil::tam_tac(in, false, p); });
}
void Tace16ToTam(benchmark::State& state) {
    const QString& in = tace_text();
    run(state, utf8_size(in), in.size() * 2, [&](const tamil::Progress& p) { return tamil::tac_tam(in, false, tamil::TamFor::MacRoman, p); });
}
void Tace16ToUnicode(benchmark::State& state) {
    const QString& in = tace_text();
    run(state, utf8_size(in), in.size() * 2, [&](const tamil::Progress& p) { return tamil::tac_tau(in, false, p); });
}

// iconv of the Unicode file to UTF-16, the whole command.
void IconvUtf8ToUtf16(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prose.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    const QByteArray bytes = unicode_text().toUtf8();
    f.write(bytes);
    f.close();
    const std::string command = "iconv -f UTF-8 -t UTF-16 '" + path.toStdString() + "' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("iconv failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

}  // namespace

BENCHMARK(UnicodeToTam)->Unit(benchmark::kMillisecond);
BENCHMARK(UnicodeToTace16)->Unit(benchmark::kMillisecond);
BENCHMARK(TamToUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(TamToTace16)->Unit(benchmark::kMillisecond);
BENCHMARK(Tace16ToTam)->Unit(benchmark::kMillisecond);
BENCHMARK(Tace16ToUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvUtf8ToUtf16)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
