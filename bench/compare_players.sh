#!/usr/bin/env bash
# Renders XM modules whole to WAV with korvex and with the peer players xmp and openmpt123 (both
# set to linear interpolation at 44100 Hz), in alternating rounds (korvex, xmp, openmpt123,
# korvex, ...), and reports each player's real-time factor (seconds of audio it wrote / wall
# seconds), the median over the rounds, and korvex's ratio to the faster peer. A second table
# counts processor seconds (user + system) in place of wall seconds: on a machine busy with other
# work it moves less.
#
#   bench/compare_players.sh [-k KORVEX] [-r ROUNDS] MODULE.xm...
#
# KORVEX is build/korvex by default; ROUNDS is 5. A peer that is not installed is left out
# (Debian: apt-get install xmp openmpt123). The WAV files go to a temporary folder on /dev/shm
# when there is one, so that the disk weighs as little as possible.
set -euo pipefail

korvex=build/korvex
rounds=5
usage() {
    echo "usage: $0 [-k KORVEX] [-r ROUNDS] MODULE.xm..." >&2
    exit 2
}
while getopts "k:r:h" option; do
    case $option in
    k) korvex=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage
[ -x "$korvex" ] || { echo "$0: $korvex is not an executable (build it or give -k)" >&2; exit 2; }

players=(korvex)
command -v xmp >/dev/null && players+=(xmp) || echo "xmp not installed: left out" >&2
command -v openmpt123 >/dev/null && players+=(openmpt123) || echo "openmpt123 not installed: left out" >&2

scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/compare_players.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# render PLAYER MODULE OUT.wav: the whole song once, nothing on the terminal.
render() {
    local player=$1 module=$2 out=$3
    case $player in
    # The song plays to its end; the limit only has to lie beyond it (and within what one WAV
    # file holds: korvex refuses more than about 6 hours).
    korvex) "$korvex" --module "$module" --render "$out" --seconds 20000 ;;
    xmp) xmp --quiet --norc --interpolation linear --frequency 44100 --output-file "$out" "$module" ;;
    openmpt123) openmpt123 --batch --quiet --no-progress --samplerate 44100 --filter 2 --no-float \
        --force --output "$out" "$module" ;;
    esac >/dev/null 2>&1 </dev/null
}

# Seconds of 16-bit stereo 44100 Hz audio in a WAV file: the size of its data chunk, found by
# walking the RIFF chunks (the players write different headers).
audio_seconds() {
    local file=$1 offset=12 size id length
    size=$(stat -c %s "$file")
    while [ $((offset + 8)) -le "$size" ]; do
        id=$(dd if="$file" bs=1 skip=$offset count=4 status=none)
        length=$(od -An -tu4 -j $((offset + 4)) -N4 "$file" | tr -d ' ')
        if [ "$id" = data ]; then
            # A writer that streams may leave the length at its largest: take what is there.
            [ $((offset + 8 + length)) -le "$size" ] || length=$((size - offset - 8))
            awk -v bytes="$length" 'BEGIN { printf "%.3f", bytes / 4 / 44100 }'
            return
        fi
        offset=$((offset + 8 + length + length % 2))
    done
    echo 0
}

# timed PLAYER MODULE OUT.wav: renders and prints "wall processor" seconds.
timed() {
    local TIMEFORMAT='%R %U %S' times
    times=$({ time render "$@"; } 2>&1) || return 1
    awk '{ printf "%s %.3f", $1, $2 + $3 }' <<<"$times"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# header TITLE: a table's title and column heads.
header() {
    printf '\n%s\n%-32s %9s' "$1" module "audio s"
    for player in "${players[@]}"; do printf ' %12s' "$player"; done
    printf ' %14s\n' "korvex/faster"
}

# row MODULE AUDIO_SECONDS KIND: the medians of factors[PLAYER.KIND] and korvex's ratio to the
# faster peer.
row() {
    local module=$1 audio=$2 kind=$3 faster=0 factor korvex_factor=0
    printf '%-32s %9s' "$module" "$audio"
    for player in "${players[@]}"; do
        factor=$(tr ' ' '\n' <<<"${factors[$player.$kind]}" | grep . | median)
        printf ' %12s' "$factor"
        if [ "$player" = korvex ]; then
            korvex_factor=$factor
        else
            faster=$(awk -v a="$faster" -v b="$factor" 'BEGIN { m = (b > a) ? b : a; print m }')
        fi
    done
    if [ "$faster" = 0 ]; then
        printf ' %14s\n' "-"
    else
        awk -v k="$korvex_factor" -v f="$faster" 'BEGIN { printf " %14.2f\n", k / f }'
    fi
}

declare -A factors=() seconds=() rows=()
modules=()
for module in "$@"; do
    [ -r "$module" ] || { echo "$0: cannot read $module" >&2; exit 2; }
    name=$(basename "$module")
    modules+=("$name")
    for player in "${players[@]}"; do
        factors[$player.wall]=""
        factors[$player.cpu]=""
    done
    for ((round = 1; round <= rounds; ++round)); do
        for player in "${players[@]}"; do
            out="$scratch/$player.wav"
            rm -f "$out"
            if ! times=$(timed "$player" "$module" "$out"); then
                echo "$0: $player failed on $module" >&2
                exit 1
            fi
            audio=$(audio_seconds "$out")
            seconds[$name.$player]=$audio
            read -r wall cpu <<<"$times"
            factors[$player.wall]+="$(awk -v a="$audio" -v t="$wall" 'BEGIN { printf "%.2f", (t > 0) ? a / t : 0 }') "
            factors[$player.cpu]+="$(awk -v a="$audio" -v t="$cpu" 'BEGIN { printf "%.2f", (t > 0) ? a / t : 0 }') "
        done
    done
    for kind in wall cpu; do
        rows[$name.$kind]=$(row "$name" "${seconds[$name.korvex]}" $kind)
    done
done

header "Real-time factor, wall clock (median of $rounds)"
for name in "${modules[@]}"; do echo "${rows[$name.wall]}"; done
header "Real-time factor, processor time (median of $rounds)"
for name in "${modules[@]}"; do echo "${rows[$name.cpu]}"; done

# Seconds of audio a peer wrote, where it differs from korvex's by more than a second (a peer
# may end the song elsewhere or play a tail).
for name in "${modules[@]}"; do
    for player in "${players[@]}"; do
        [ "$player" = korvex ] && continue
        awk -v a="${seconds[$name.$player]}" -v k="${seconds[$name.korvex]}" \
            'BEGIN { exit !(a - k > 1 || k - a > 1) }' &&
            echo "$name: $player wrote ${seconds[$name.$player]} s, korvex ${seconds[$name.korvex]} s"
    done
done
true
