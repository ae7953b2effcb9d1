#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds Korvex, then plays it or runs the tests.
#   ./build.sh play [korvex options]   build (Release) and start korvex
#   ./build.sh test                     build and run the whole test suite
#   ./build.sh web [serve [PORT]]       build the WebAssembly page and Node renderer in build-web/
#                                       (and serve it on 127.0.0.1)
#   ./build.sh windows                  cross-build build-windows/korvex.exe (mingw-w64) and its
#                                       unit tests, which run under Wine, and
#                                       build-windows/korvex-tiny.exe
#   ./build.sh tiny                     build-tiny/korvex-tiny: the canonical program alone,
#                                       built for size and packed (at most 64 KiB), and
#                                       build-tiny/korvex-player, which korvex --pack fills
set -euo pipefail
cd "$(dirname "$0")"

# liblzma-dev: korvex --pack compresses songs with it.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libsdl2-dev libgtest-dev libbenchmark-dev
    pkg-config libcli11-dev liblzma-dev)
# Only for ./build.sh tiny: liblzma for the stub that unpacks the program, xz to pack it.
tiny_packages=(liblzma-dev xz-utils)
# Only for ./build.sh web: emscripten, acorn for its optimizer, and the LZMA SDK's decoder
# sources (lzma-dev) for the page that korvex --pack fills.
web_packages=(emscripten node-acorn nodejs python3 lzma-dev)
# Only for ./build.sh windows: the mingw-w64 cross compiler (POSIX threads, for std::thread),
# GoogleTest's sources to build the tests with it, and Wine to run them.
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64)
# The packed korvex-tiny.exe: the LZMA SDK's decoder sources (lzma-dev) and xz to pack it.
windows_tiny_packages=(lzma-dev xz-utils)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # Standard output carries only the program's own text.
    $sudo apt-get update >&2
    $sudo apt-get install -y "${missing[@]}" >&2
}

# As many compile jobs as the machine has cores (ninja's own default takes two more).
jobs=$(nproc 2>/dev/null || echo 2)

build() { # build DIR BUILD_TYPE [cmake --build options]
    # What the build says goes to standard error: standard output is korvex's (or ctest's) alone.
    local dir=$1 type=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
    cmake --build "$dir" -j "$jobs" "$@" >&2
}

command=${1:-}
shift || true
case "$command" in
play)
    install_missing
    # Only the program: the tests and benchmarks would keep the first sound waiting for minutes.
    build build Release --target korvex
    exec ./build/korvex "$@"
    ;;
test)
    install_missing
    build build Release
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
web)
    packages+=("${web_packages[@]}")
    # npm for the studio's editor: Debian packages it apart from nodejs, other builds of Node
    # bring their own.
    command -v npm >/dev/null || packages+=(npm)
    install_missing
    # The host build runs the compose tool that makes the embedded module (and korvex, which
    # the web tests compare with).
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$jobs" --target korvex_compose korvex >&2
    # The studio page's editor and its bundler, as the lock file pins them (from npm's cache
    # when it holds them).
    (cd web/studio && npm ci --no-audit --no-fund --prefer-offline >&2)
    # Debian's emscripten finds acorn only through NODE_PATH.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    emcmake cmake -S web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKORVEX_COMPOSE="$PWD/build/tools/korvex_compose" >/dev/null
    cmake --build build-web -j "$jobs" >&2
    if [ "${1:-}" = serve ]; then
        port=${2:-8000}
        echo "Korvex: http://127.0.0.1:$port/ (Ctrl-C ends the server)" >&2
        cd build-web
        exec python3 -m http.server --bind 127.0.0.1 "$port"
    fi
    ;;
windows)
    packages+=("${windows_packages[@]}" "${windows_tiny_packages[@]}")
    install_missing
    # The host build runs the compose tool that makes the embedded module.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$jobs" --target korvex_compose >&2
    cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DKORVEX_COMPOSE="$PWD/build/tools/korvex_compose" -DKORVEX_BENCH=OFF >/dev/null
    cmake --build build-windows -j "$jobs" >&2
    # The tiny program is built for size, in a build of its own.
    cmake -S . -B build-windows-tiny -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DKORVEX_COMPOSE="$PWD/build/tools/korvex_compose" -DKORVEX_TINY=ON >/dev/null
    cmake --build build-windows-tiny -j "$jobs" --target korvex_tiny korvex_pack_player >&2
    cp build-windows-tiny/korvex-tiny.exe build-windows/korvex-tiny.exe
    echo "Korvex for Windows: build-windows/korvex.exe, build-windows/korvex-tiny.exe" >&2
    ;;
tiny)
    packages+=("${tiny_packages[@]}")
    install_missing
    cmake -S . -B build-tiny -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DKORVEX_TINY=ON >/dev/null
    cmake --build build-tiny -j "$jobs" --target korvex_tiny korvex_pack_player >&2
    echo "Korvex, tiny: build-tiny/korvex-tiny ($(stat -c %s build-tiny/korvex-tiny) bytes)," \
        "and build-tiny/korvex-player, which korvex --pack fills" >&2
    ;;
*)
    echo "usage: ./build.sh play [korvex options] | ./build.sh test | ./build.sh web [serve [PORT]]" \
        "| ./build.sh windows | ./build.sh tiny" >&2
    exit 2
    ;;
esac
