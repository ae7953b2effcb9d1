#!/usr/bin/env bash
# Installs a build of Korvex into a temporary prefix, checks what was installed, builds the
# consumer (consumer.c) against that prefix only, through the CMake package and through a
# pkg-config command line, each with the shared and the static library, and checks that every
# render of every consumer is byte-identical to the build's `korvex --render`.
#   tests/install/run.sh BUILD_DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: tests/install/run.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The library's version, as its header says, names the shared library's files.
version=$(sed -n 's/^#define KORVEX_VERSION_STRING "\(.*\)"$/\1/p' "$root/include/korvex/korvex.h")
major=${version%%.*}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
passed=0
failed=0

quietly() { # runs a command, showing its output only when it fails
    "$@" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; return 1; }
}

check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $what" >&2
        failed=$((failed + 1))
    fi
}

quietly cmake --install "$build" --prefix "$prefix"
pc=$(find "$prefix" -name korvex.pc)
libdir=$(dirname "$(dirname "$pc")")
lib=${libdir#"$prefix"/}

# Only the library, its header and the two package descriptions are installed.
(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' |
    sed 's/korvexTargets-[a-z]*\.cmake$/korvexTargets-CONFIG.cmake/' | sort) >"$tmp/installed"
sort >"$tmp/expected" <<EOF
include/korvex/korvex.h
$lib/libkorvex.a
$lib/libkorvex.so
$lib/libkorvex.so.$major
$lib/libkorvex.so.$version
$lib/pkgconfig/korvex.pc
$lib/cmake/korvex/korvexConfig.cmake
$lib/cmake/korvex/korvexConfigVersion.cmake
$lib/cmake/korvex/korvexTargets.cmake
$lib/cmake/korvex/korvexTargets-CONFIG.cmake
EOF
check "installed files" diff -u "$tmp/expected" "$tmp/installed"
check "libkorvex.so.$major is the SONAME" \
    bash -c "objdump -p '$libdir/libkorvex.so.$version' | grep -q 'SONAME *libkorvex.so.$major\$'"
# The shared library exports its korvex_* functions and nothing else (KORVEX_$major is the
# version node of the linker script).
nm -D --defined-only "$libdir/libkorvex.so.$version" | awk '{print $3}' | sed 's/@.*//' |
    grep -v "^KORVEX_$major\$" | sort >"$tmp/exported"
check "exported symbols are korvex_* only" \
    bash -c "[ -s '$tmp/exported' ] && ! grep -v '^korvex_' '$tmp/exported'"

# The references: korvex --render of the built-in song and of three modules: the embedded
# module as a file, and two of the loader fuzzer's seed modules (every effect, both frequency
# tables).
mkdir -p "$tmp/ref" "$tmp/modules" "$tmp/out"
c++ -std=c++20 -O1 -I"$root" -I"$root/include" "$root/tests/fuzz/module_seed_corpus.cpp" \
    "$root/module/xm_writer.cpp" -o "$tmp/seed_corpus"
"$tmp/seed_corpus" "$tmp/modules"
cp "$build/data/korvex.xm" "$tmp/modules/korvex.xm"
modules="korvex replay_linear replay_amiga"
quietly "$build/korvex" --render "$tmp/ref/builtin.wav"
for m in $modules; do
    quietly "$build/korvex" --module "$tmp/modules/$m.xm" --render "$tmp/ref/$m.wav"
done

# The CMake consumer, found through CMAKE_PREFIX_PATH only.
quietly cmake -S "$here/cmake_consumer" -B "$tmp/cmake-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
check "find_package(korvex) finds the temporary prefix" \
    grep -q "^korvex_DIR:PATH=$prefix/" "$tmp/cmake-build/CMakeCache.txt"
quietly cmake --build "$tmp/cmake-build"

# The pkg-config consumer: a plain compiler command line, korvex.pc from the prefix only.
export PKG_CONFIG_LIBDIR=$libdir/pkgconfig
strict="-std=c99 -pedantic -Wall -Wextra -Werror"
# shellcheck disable=SC2046,SC2086
cc $strict "$here/consumer.c" -o "$tmp/pkg-config-shared" $(pkg-config --cflags --libs korvex) \
    -Wl,-rpath,"$(pkg-config --variable=libdir korvex)"
# shellcheck disable=SC2046,SC2086
cc $strict "$here/consumer.c" -o "$tmp/pkg-config-static" -static \
    $(pkg-config --static --cflags --libs korvex)

check "shared consumers load the installed libkorvex" bash -c "
    ldd '$tmp/cmake-build/consumer' | grep -q '=> $libdir/libkorvex.so.$major ' &&
    ldd '$tmp/pkg-config-shared' | grep -q '=> $libdir/libkorvex.so.$major ' &&
    ! ldd '$tmp/cmake-build/consumer_static' | grep -q libkorvex"

for consumer in cmake-build/consumer cmake-build/consumer_static pkg-config-shared \
    pkg-config-static; do
    name=${consumer/cmake-build\//cmake-}
    check "$name: built-in song runs" quietly "$tmp/$consumer" "$tmp/out/$name-builtin"
    for kind in blocks chunks; do
        check "$name: built-in song, $kind" \
            cmp "$tmp/ref/builtin.wav" "$tmp/out/$name-builtin.$kind.wav"
    done
    for m in $modules; do
        check "$name: $m.xm runs" quietly "$tmp/$consumer" "$tmp/out/$name-$m" "$tmp/modules/$m.xm"
        for kind in blocks chunks memory; do
            check "$name: $m.xm, $kind" cmp "$tmp/ref/$m.wav" "$tmp/out/$name-$m.$kind.wav"
        done
    done
done

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
