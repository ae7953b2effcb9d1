#!/usr/bin/env bash
# A long fuzzing run of both targets (the module loader and replay, the program text), beside
# CI's minute each: builds the fuzz targets, seeds them, and runs each for SECONDS (default an
# hour) on its own corpus, which is kept between runs. Findings land in build-fuzz/findings/.
#   tests/fuzz/long_run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-3600}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKORVEX_FUZZ=ON -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF >/dev/null
cmake --build build-fuzz --target module_fuzzer module_seed_corpus program_fuzzer
mkdir -p build-fuzz/seeds build-fuzz/long-corpus build-fuzz/program-long-corpus \
    build-fuzz/program-seeds build-fuzz/findings
build-fuzz/tests/fuzz/module_seed_corpus build-fuzz/seeds
cp data/korvex.kvp build-fuzz/program-seeds/
# Half the time each.
half=$((seconds / 2))
build-fuzz/tests/fuzz/module_fuzzer -max_total_time="$half" -max_len=65536 -malloc_limit_mb=64 \
    -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/module- \
    build-fuzz/long-corpus build-fuzz/seeds
build-fuzz/tests/fuzz/program_fuzzer -max_total_time="$half" -max_len=16384 -malloc_limit_mb=64 \
    -rss_limit_mb=1024 -print_final_stats=1 -dict=tests/fuzz/program.dict \
    -artifact_prefix=build-fuzz/findings/program- build-fuzz/program-long-corpus \
    build-fuzz/program-seeds
