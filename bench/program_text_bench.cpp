// The text form's cost: reading the built-in program's text (parsing and assembling its
// streams), and printing it back.
#include "synth/program_text.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads the whole file at KORVEX_BUILTIN_TEXT in binary, so the parser sees its bytes unchanged.
std::string builtin_text() {
    std::ifstream in(KORVEX_BUILTIN_TEXT, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh ProgramData and error list on each iteration, so each one parses from scratch; the
// throughput is counted in bytes of text.
void parse_and_assemble(benchmark::State& state) {
    std::string text = builtin_text();
    for (auto _ : state) {
        ProgramData data;
        std::vector<std::string> errors;
        if (!program_text_parse(text, "korvex.kvp", data, errors)) state.SkipWithError("bad text");
        benchmark::DoNotOptimize(data.floats.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse_and_assemble);

// The text is parsed once, outside the loop, and that result is not checked; only printing is
// timed.
void print(benchmark::State& state) {
    ProgramData data;
    std::vector<std::string> errors;
    program_text_parse(builtin_text(), "korvex.kvp", data, errors);
    for (auto _ : state) {
        std::string text, reason;
        if (!program_text_print(data, text, reason)) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(print);

} // namespace

BENCHMARK_MAIN();
