#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds Korvex, then plays it or runs the tests.
#   ./build.sh play [korvex options]   build (Release) and start korvex
#   ./build.sh test                     build and run the whole test suite
#   ./build.sh web [serve [PORT]]       build the WebAssembly page and Node renderer in build-web/
#                                       (and serve it on 127.0.0.1)
#   ./build.sh windows                  cross-build build-windows/korvex.exe (mingw-w64) and its
#                                       unit tests, which run under Wine
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libsdl2-dev libgtest-dev libbenchmark-dev
    pkg-config libcli11-dev)
# Only for ./build.sh web: emscripten, and acorn for its optimizer.
web_packages=(emscripten node-acorn nodejs python3)
# Only for ./build.sh windows: the mingw-w64 cross compiler (POSIX threads, for std::thread),
# GoogleTest's sources to build the tests with it, and Wine to run them.
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64)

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
    install_missing
    # The host build runs the compose tool that makes the embedded module (and korvex, which
    # the web tests compare with).
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$jobs" --target korvex_compose korvex >&2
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
    packages+=("${windows_packages[@]}")
    install_missing
    # The host build runs the compose tool that makes the embedded module.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$jobs" --target korvex_compose >&2
    cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DKORVEX_COMPOSE="$PWD/build/tools/korvex_compose" -DKORVEX_BENCH=OFF >/dev/null
    cmake --build build-windows -j "$jobs" >&2
    echo "Korvex for Windows: build-windows/korvex.exe" >&2
    ;;
*)
    echo "usage: ./build.sh play [korvex options] | ./build.sh test | ./build.sh web [serve [PORT]]" \
        "| ./build.sh windows" >&2
    exit 2
    ;;
esac
