#!/usr/bin/env bash
# The size of korvex-tiny, part by part: what each part of the engine takes in the unpacked
# program (its functions and data, found by the source file the debug information names, or by
# the name of a table that has none; code inlined across parts counts for the function it was
# inlined into; a Windows program's debug information names the source of few symbols, so there
# most of the engine counts as other), the rest of the program (the C and C++ run-time's share,
# headers and tables), the compressed payload and the stub that unpacks it.
# Given korvex's build folder too, it packs songs with that folder's player (korvex --pack) and
# prints what each weighs against its module file.
#   bench/tiny_sizes.sh TINY_BUILD_DIR [BUILD_DIR]        (after ./build.sh tiny)
#   bench/tiny_sizes.sh WINDOWS_TINY_BUILD_DIR [BUILD_DIR] (after ./build.sh windows)
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: bench/tiny_sizes.sh TINY_BUILD_DIR [BUILD_DIR]" >&2; exit 2; }
dir=$(cd "$1" && pwd)
build=${2:+$(cd "$2" && pwd)}
if [ -e "$dir/korvex-tiny.exe" ]; then
    packed=$dir/korvex-tiny.exe program=$dir/korvex-tiny-program.exe nm=x86_64-w64-mingw32-nm
else
    packed=$dir/korvex-tiny program=$dir/korvex-tiny-program nm=nm
fi
stripped=$dir/tiny/korvex-tiny-stripped
payload=$packed.lzma
[ -e "$packed" ] || { echo "no korvex-tiny in $dir" >&2; exit 2; }

# The part a source file belongs to.
part_of_file() {
    case "$1" in
    */synth/*) echo synth ;;
    */module/*) echo module ;;
    */replay/*) echo replay ;;
    */player/*) echo mixer ;;
    */platform/* | */live/*) echo platform ;;
    */library/*) echo library ;;
    */data/*) echo data ;;
    */driver/* | */tiny/*) echo program ;;
    *) echo other ;;
    esac
}

# Tables that the debug information gives no line for, by their names.
part_of_name() {
    case "$1" in
    embedded_module* | *L5BYTESE | *L6FLOATSE | *L11INSTRUMENTSE | *INTSE) echo data ;;
    OP_TABLE | *BAND_HI_HZE | *BAND_LO_HZE | *REVERB_COMBSE | *SLOT_NAMESE) echo synth ;;
    EFFECT_TABLE | EXTENDED_EFFECT_TABLE | VOLUME_COLUMN_TABLE) echo replay ;;
    empty_sample | empty_instrument | MEMORY_STREAM_CALLBACKS) echo module ;;
    MIXER_KERNELS*) echo mixer ;;
    *render_phase_print_banner*) echo program ;;
    *) echo other ;;
    esac
}

declare -A bytes=([synth]=0 [module]=0 [replay]=0 [mixer]=0 [platform]=0 [library]=0 [data]=0
    [program]=0 [other]=0)
# Every function and datum that takes room in the file (not .bss), with its source line if known.
while read -r _ size type name file; do
    case "$type" in b | B) continue ;; esac
    if [ -n "${file:-}" ]; then
        part=$(part_of_file "$file")
    else
        part=$(part_of_name "$name")
    fi
    bytes[$part]=$((bytes[$part] + 16#$size))
done < <("$nm" -S -l --size-sort --defined-only "$program" |
    awk 'NF >= 4 && $2 ~ /^[0-9a-f]+$/ && length($3) == 1 { print $1, $2, $3, $4, $5 }')

total_unpacked=$(stat -c %s "$stripped")
attributed=0
for part in synth module replay mixer platform library data program; do
    attributed=$((attributed + bytes[$part]))
done
packed_size=$(stat -c %s "$packed")
payload_size=$(stat -c %s "$payload")
packer_size=$((packed_size - payload_size))

row() { printf '  %-44s %9s bytes\n' "$1" "$2"; }
echo "$(basename "$packed"): the unpacked program, $total_unpacked bytes (stripped)"
row "synth (render program interpreter, generators)" "${bytes[synth]}"
row "module (song model, XM loader, streams)" "${bytes[module]}"
row "replay (replay engine)" "${bytes[replay]}"
row "mixer (block fill, scalar mixer)" "${bytes[mixer]}"
row "platform (sound device, console, live engine)" "${bytes[platform]}"
row "library (the public API)" "${bytes[library]}"
row "data (embedded module and render program)" "${bytes[data]}"
row "program (banner, status line, main)" "${bytes[program]}"
row "run-time share, headers, tables, other" "$((total_unpacked - attributed))"
echo "$(basename "$packed"): packed, $packed_size bytes of at most 65536"
row "payload (the program, LZMA)" "$payload_size"
row "packer (unpacking stub, sizes)" "$packer_size"

[ -n "$build" ] || exit 0
# Packed songs: the player with each song behind it.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
suffix=${packed##*korvex-tiny}
player=$dir/korvex-player$suffix
[ -e "$player" ] || { echo "no korvex-player$suffix in $dir" >&2; exit 2; }
"$build/korvex" --export-xm "$tmp/korvex.xm" 2>/dev/null
root=$(cd "$(dirname "$0")/.." && pwd)
echo "packed songs (korvex --pack, korvex-player$suffix of $(stat -c %s "$player") bytes)"
pack_row() { # pack_row LABEL MODULE_OR_EMPTY [korvex options]
    local label=$1 module=$2 size
    shift 2
    KORVEX_PLAYERS=$dir "$build/korvex" ${module:+"$module"} "$@" --pack "$tmp/packed$suffix" >/dev/null
    size=$(stat -c %s "$tmp/packed$suffix")
    printf '  %-44s %9s bytes (song %s bytes; the .xm: %s)\n' "$label" "$size" \
        "$((size - $(stat -c %s "$player")))" "$([ -n "$module" ] && stat -c %s "$module" || echo none)"
}
pack_row "Korvex's own song" ""
pack_row "korvex.xm with its render program" "$tmp/korvex.xm" --program "$root/data/korvex.kvp"
pack_row "korvex.xm, its samples stored" "$tmp/korvex.xm"
if [ -x "$build/bench/korvex_busy_module" ]; then
    "$build/bench/korvex_busy_module" "$tmp/busy.xm" 0.5
    pack_row "a busy module (bench/korvex_busy_module)" "$tmp/busy.xm"
fi
