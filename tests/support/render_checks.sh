# Shared by the scripts that compare another build's renders with the Linux build's
# (web/tests/run.sh, tests/windows/run.sh); sourced, with $root and $build set.

failed=0

# Counts a failed check and says which; the script goes on to the next one.
fail() {
    echo "FAILED: $*" >&2
    failed=$((failed + 1))
}

# Writes the test modules into folder $1: the loader fuzzer's seeds (every effect, both
# frequency tables, ADPCM, crowded instruments...) and the embedded module as a file with its
# own samples.
make_test_modules() {
    mkdir -p "$1"
    c++ -std=c++20 -O1 -I"$root" -I"$root/include" "$root/tests/fuzz/module_seed_corpus.cpp" \
        "$root/module/xm_writer.cpp" -o "$1/seed_corpus"
    "$1/seed_corpus" "$1"
    rm "$1/seed_corpus"
    cp "$build/data/korvex.xm" "$1/korvex.xm"
}
