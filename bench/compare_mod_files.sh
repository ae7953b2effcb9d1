#!/usr/bin/env bash
# Plays real MOD files to their end with korvex and with the peer player xmp, and compares what
# they give: the length of the audio each writes, and its loudness (RMS of both channels, in dB
# below full scale). Korvex plays a MOD as FastTracker 2 does, with channels panned hard left and
# right; xmp is set alike (hard default panning and 100 % separation, linear interpolation, 44100 Hz). A file's line ends
# with korvex's length over xmp's and the loudness difference in dB.
#
#   bench/compare_mod_files.sh [-k KORVEX] [MODULE.mod...]
#
# KORVEX is build/korvex by default. Without files it takes the MOD music that Debian's game
# packages ship, where installed (apt-get install freedroid-data tecnoballz-data); it says so
# and stops when there are none, or when xmp is not installed (apt-get install xmp).
set -euo pipefail

korvex=build/korvex
while getopts "k:h" option; do
    case $option in
    k) korvex=$OPTARG ;;
    *)
        echo "usage: $0 [-k KORVEX] [MODULE.mod...]" >&2
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))

if ! command -v xmp > /dev/null; then
    echo "xmp is not installed (apt-get install xmp): nothing to compare with" >&2
    exit 0
fi
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    shopt -s nullglob
    files=(/usr/share/games/freedroid/sound/*.mod /usr/share/games/tecnoballz/musics/*.mod)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "no MOD files given or installed (apt-get install freedroid-data tecnoballz-data)" >&2
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-mods.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Length in seconds and RMS in dB of a 16-bit stereo WAV file.
measure() {
    python3 - "$1" << 'PY'
import math, struct, sys
with open(sys.argv[1], 'rb') as f:
    data = f.read()
at = 12
while data[at:at + 4] != b'data':
    at += 8 + struct.unpack_from('<I', data, at + 4)[0]
size = min(struct.unpack_from('<I', data, at + 4)[0], len(data) - at - 8)
values = memoryview(data[at + 8:at + 8 + size - size % 4]).cast('h')
power = sum(v * v for v in values) / max(len(values), 1)
rms = 10 * math.log10(power / 32768.0 ** 2) if power > 0 else float('-inf')
print(f"{len(values) / 2 / 44100:.2f} {rms:.2f}")
PY
}

printf "%-34s %-26s %9s %9s %7s %8s %8s %7s\n" file format korvex_s xmp_s ratio korvex_dB xmp_dB diff_dB
for file in "${files[@]}"; do
    name=$(basename "$file")
    format=$("$korvex" --info "$file" 2> /dev/null | sed -n 's/^format: *//p')
    if ! "$korvex" "$file" --render "$work/k.wav" > /dev/null 2>&1; then
        printf "%-34s korvex does not play it\n" "$name"
        continue
    fi
    xmp -q --nocmd -P 100 -p 100 -i linear -f 44100 -o "$work/x.wav" "$file" > /dev/null 2>&1 || true
    read -r k_seconds k_db <<< "$(measure "$work/k.wav")"
    read -r x_seconds x_db <<< "$(measure "$work/x.wav")"
    awk -v n="$name" -v f="$format" -v ks="$k_seconds" -v xs="$x_seconds" -v kd="$k_db" \
        -v xd="$x_db" 'BEGIN { printf "%-34s %-26s %9.2f %9.2f %7.3f %8.2f %8.2f %+7.2f\n",
            n, f, ks, xs, ks / xs, kd, xd, kd - xd }'
done
