#!/usr/bin/env bash
# What the live status costs while a song plays under a terminal: runs korvex under a
# pseudo-terminal (script(1)) and, over a window of wall time after a few seconds of start, reports
# the processor time the program used (user + system, as a share of one core) and the bytes it
# wrote to the terminal per second, for:
#   built-in song       korvex, with SDL's dummy driver (silent, in real time)
#   built-in, no sound  korvex, with a driver that does not exist (the status stays at the start)
#   module player       korvex MODULE.xm, with the dummy driver
#
#   bench/status_cost.sh [-k KORVEX] [-s SECONDS] [MODULE.xm]
#
# KORVEX is build/korvex by default, SECONDS (the window) 10, MODULE the embedded module as a
# file (korvex.xm beside the build's data). Each run is ended by an interrupt after its window.
set -euo pipefail

korvex=build/korvex
seconds=10
settle=3 # seconds before the window: the render phase and the load are not the status loop
usage() {
    echo "usage: $0 [-k KORVEX] [-s SECONDS] [MODULE.xm]" >&2
    exit 2
}
while getopts "k:s:h" option; do
    case $option in
    k) korvex=$OPTARG ;;
    s) seconds=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
[ -x "$korvex" ] || { echo "$0: $korvex is not an executable (build it or give -k)" >&2; exit 2; }
korvex=$(cd "$(dirname "$korvex")" && pwd)/$(basename "$korvex")
module=${1:-$(dirname "$korvex")/data/korvex.xm}
[ -r "$module" ] || { echo "$0: cannot read $module" >&2; exit 2; }
command -v script >/dev/null || { echo "$0: script(1) is needed (Debian: bsdutils)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ticks=$(getconf CLK_TCK)

# Processor ticks (user + system) the process has used so far.
cpu_ticks() {
    # The command name, in parentheses, may hold spaces: the fields are counted after it.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# measure LABEL DRIVER [KORVEX ARGUMENTS...]: one run under its own terminal.
measure() {
    local label=$1 driver=$2
    shift 2
    local out=$scratch/out pidfile=$scratch/pid
    rm -f "$pidfile"
    # The shell writes its process number and becomes korvex, which keeps it.
    script -q -e -c "echo \$\$ >'$pidfile'; SDL_AUDIODRIVER=$driver exec '$korvex' $*" /dev/null \
        >"$out" 2>&1 </dev/null &
    local script_pid=$!
    for _ in $(seq 100); do
        [ -s "$pidfile" ] && break
        sleep 0.05
    done
    local pid
    pid=$(cat "$pidfile")
    sleep "$settle"
    local cpu0 bytes0 cpu1 bytes1
    cpu0=$(cpu_ticks "$pid")
    bytes0=$(stat -c %s "$out")
    sleep "$seconds"
    cpu1=$(cpu_ticks "$pid")
    bytes1=$(stat -c %s "$out")
    kill -INT "$pid"
    wait "$script_pid" || true
    awk -v l="$label" -v c=$((cpu1 - cpu0)) -v b=$((bytes1 - bytes0)) -v s="$seconds" -v t="$ticks" \
        'BEGIN { printf "%-20s %8.1f %% of a core %14.0f bytes/s\n", l, 100 * c / t / s, b / s }'
}

echo "status loop under a terminal, over ${seconds} s after ${settle} s of start:"
measure "built-in song" dummy
measure "built-in, no sound" no-such-driver
measure "module player" dummy "'$module'"
