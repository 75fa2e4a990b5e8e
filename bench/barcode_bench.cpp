// The QR Codes of the production run's job (version 2) and longer ones
// (version 9) encoded on one reused Zint symbol:
//   ZintChoosesMask  Zint scoring the eight masks itself (how every QR Code
//                    was encoded before the choice moved out of Zint);
//   ZintGivenMask    Zint given the mask, no choice made at all;
//   MaskChosenHere   given the mask, then the choice made in the barcode
//                    layer and put on;
//   EncodeSymbol     encode_symbol whole: the choice, the modules read into
//                    rectangles and the path.
// Before anything is timed, every symbol chosen here is checked to be Zint's
// own, module for module.
//
//   barcode_bench [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zint.h>

#include "platform/barcode/qr_mask.h"
#include "platform/barcode/symbol.h"

namespace {

// The job's QR texts (a member's address), or the same made longer.
std::vector<std::string> texts(bool long_texts)
{
    std::vector<std::string> out;
    for (int i = 1; i <= 64; ++i) {
        char member[16];
        std::snprintf(member, sizeof member, "M%07d", i);
        std::string t = "https://example.com/m/" + std::string(member);
        if (long_texts) t += "?campaign=autumn-catalogue&segment=returning-customers&" + std::string(120, 'x');
        out.push_back(t);
    }
    return out;
}

zint_symbol* shared_symbol()
{
    static zint_symbol* s = ZBarcode_Create();
    return s;
}

// Encodes on the shared symbol: Zint choosing (-1), given the mask (0) or
// with the choice made here (1). Returns the mask put on here, or -1.
int encode(const std::string& t, int how)
{
    zint_symbol* s = shared_symbol();
    ZBarcode_Clear(s);
    s->symbology = BARCODE_QRCODE;
    s->option_3 = 0;
    if (how >= 0) barcode::detail::qr_give_mask(s);
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(t.data()), int(t.size()));
    return how > 0 ? barcode::detail::qr_put_best_mask(s) : -1;
}

void check_outputs()
{
    static unsigned char zint[sizeof zint_symbol::encoded_data];
    for (bool long_texts : {false, true})
        for (const std::string& t : texts(long_texts)) {
            encode(t, -1);
            std::memcpy(zint, shared_symbol()->encoded_data, sizeof zint);
            const int width = shared_symbol()->width;
            if (encode(t, 1) < 0 || shared_symbol()->width != width ||
                std::memcmp(zint, shared_symbol()->encoded_data, sizeof zint) != 0) {
                std::fprintf(stderr, "the mask chosen for \"%s\" is not Zint's\n", t.c_str());
                std::exit(1);
            }
        }
    std::printf("check: %d symbols chosen here are Zint's own\n", int(2 * texts(false).size()));
}

void run(benchmark::State& state, int how)
{
    const std::vector<std::string> all = texts(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode(all[i], how));
        i = (i + 1) % all.size();
    }
    state.SetLabel(state.range(0) ? "version 9" : "version 2");
}

void ZintChoosesMask(benchmark::State& state) { run(state, -1); }
void ZintGivenMask(benchmark::State& state) { run(state, 0); }
void MaskChosenHere(benchmark::State& state) { run(state, 1); }

void EncodeSymbol(benchmark::State& state)
{
    std::vector<barcode::SymbolKey> keys;
    for (const std::string& t : texts(state.range(0) != 0)) {
        barcode::SymbolKey k;
        k.symbology = barcode::kQrCode;
        k.data = QByteArray::fromStdString(t);
        keys.push_back(k);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(barcode::encode_symbol(keys[i]));
        i = (i + 1) % keys.size();
    }
    state.SetLabel(state.range(0) ? "version 9" : "version 2");
}

BENCHMARK(ZintChoosesMask)->Arg(0)->Arg(1);
BENCHMARK(ZintGivenMask)->Arg(0)->Arg(1);
BENCHMARK(MaskChosenHere)->Arg(0)->Arg(1);
BENCHMARK(EncodeSymbol)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    check_outputs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
