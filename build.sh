#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds Korvex, then plays it or runs the tests.
#   ./build.sh play [korvex options]   build (Release) and start korvex
#   ./build.sh test                     build and run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libsdl2-dev libgtest-dev libbenchmark-dev
    pkg-config libcli11-dev)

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

build() { # build DIR BUILD_TYPE [cmake options]
    # What the build says goes to standard error: standard output is korvex's (or ctest's) alone.
    local dir=$1 type=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" >&2
}

command=${1:-}
shift || true
case "$command" in
play)
    install_missing
    build build Release
    exec ./build/korvex "$@"
    ;;
test)
    install_missing
    build build Release
    ctest --test-dir build --output-on-failure -j 2
    ;;
*)
    echo "usage: ./build.sh play [korvex options] | ./build.sh test" >&2
    exit 2
    ;;
esac
