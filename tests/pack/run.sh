#!/usr/bin/env bash
# Checks korvex --pack with the Linux player (./build.sh tiny):
# - a packed program plays what korvex --render renders: with KORVEX_PCM_OUT its PCM is the
#   WAV's data, byte for byte, for Korvex's own song (with its program and with another), for
#   the test modules, and for a module with a program that fills its samples;
# - it is a program (mode 755) and the sizes are printed;
# - the song a program fills is stored silent: the packed korvex.xm is far smaller than the file;
# - refusals, one line and exit code 2 each: a name of no kind, a kind whose player was not
#   built, an output that is the song or the program, a file of another kind without --force;
# - damaged packed programs (cut, flipped bytes, wrong sizes in the trailer) end with one line
#   and exit code 2, never a crash.
#   tests/pack/run.sh BUILD_DIR TINY_BUILD_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: tests/pack/run.sh BUILD_DIR TINY_BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
tiny=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$root/tests/support/render_checks.sh"
players=$tiny
korvex() { KORVEX_PLAYERS=$players "$build/korvex" "$@"; }

# pack_and_compare NAME [korvex song options...]: packs the song, runs it with KORVEX_PCM_OUT
# and compares its PCM with korvex --render's WAV data.
pack_and_compare() {
    local name=$1
    shift
    korvex "$@" --render "$tmp/$name.wav" 2>/dev/null || { fail "$name: korvex --render"; return; }
    korvex "$@" --pack "$tmp/$name" >"$tmp/$name.sizes" 2>"$tmp/$name.pack.err" ||
        { fail "$name: --pack: $(cat "$tmp/$name.pack.err")"; return; }
    [ "$(stat -c %a "$tmp/$name")" = 755 ] || fail "$name: mode $(stat -c %a "$tmp/$name")"
    grep -q "total .* $(stat -c %s "$tmp/$name" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') bytes" \
        "$tmp/$name.sizes" || fail "$name: the sizes printed: $(cat "$tmp/$name.sizes")"
    local code=0
    KORVEX_PCM_OUT="$tmp/$name.pcm" timeout 600 "$tmp/$name" >/dev/null 2>"$tmp/$name.err" ||
        code=$?
    [ "$code" = 0 ] || { fail "$name: the packed program: exit code $code, $(cat "$tmp/$name.err")"; return; }
    tail -c +45 "$tmp/$name.wav" | cmp -s - "$tmp/$name.pcm" ||
        fail "$name: the packed program's PCM differs from korvex --render's"
}

make_test_modules "$tmp/modules"
# A program of our own: the built-in one with its first action's length changed.
korvex --print-program | sed '0,/length = [0-9.]*/s//length = 1.3/' >"$tmp/other.kvp"
cmp -s "$tmp/other.kvp" <(korvex --print-program) && fail "the other program is the built-in one"

pack_and_compare korvex-own
pack_and_compare korvex-other --program "$tmp/other.kvp"
for module in "$tmp"/modules/*.xm; do
    pack_and_compare "module-$(basename "$module" .xm)" "$module"
done
pack_and_compare korvex-xm-filled "$tmp/modules/korvex.xm" --program "$root/data/korvex.kvp"
echo "packed: $(ls "$tmp"/*.pcm | wc -l) programs played, compared byte for byte"
# The samples the program fills are stored silent: its packed song is a fraction of the file.
packed=$(stat -c %s "$tmp/korvex-xm-filled") player=$(stat -c %s "$tiny/korvex-player")
[ $((packed - player)) -lt $(($(stat -c %s "$tmp/modules/korvex.xm") / 20)) ] ||
    fail "korvex.xm with its program packs to $((packed - player)) bytes of song"

# refuses WHY ARGS...: korvex ARGS must end with exit code 2 and one line naming WHY.
refuses() {
    local why=$1 code=0
    shift
    korvex "$@" >"$tmp/refused.out" 2>"$tmp/refused.err" || code=$?
    [ "$code" = 2 ] && [ "$(wc -l <"$tmp/refused.err")" = 1 ] && grep -q -- "$why" "$tmp/refused.err" ||
        fail "korvex $*: exit code $code, '$(cat "$tmp/refused.err")' (expected: $why)"
}
refuses "no kind of program" --pack "$tmp/out.txt"
mkdir "$tmp/no-players"
players=$tmp/no-players
refuses "./build.sh tiny" --pack "$tmp/out"
refuses "./build.sh windows" --pack "$tmp/out.exe"
refuses "./build.sh web" --pack "$tmp/out.html"
players=$tiny
cp "$tmp/modules/korvex.xm" "$tmp/song"
refuses "it is the module" "$tmp/song" --pack "$tmp/song" --force
cmp -s "$tmp/song" "$tmp/modules/korvex.xm" || fail "--pack replaced its song"
cp "$tmp/other.kvp" "$tmp/program"
refuses "it is the module $tmp/program" --program "$tmp/program" --pack "$tmp/program" --force
cmp -s "$tmp/program" "$tmp/other.kvp" || fail "--pack replaced its program"
printf 'my notes\n' >"$tmp/notes"
refuses "not replaced" --pack "$tmp/notes"
korvex --pack "$tmp/notes" --force >/dev/null || fail "--pack --force over a file of another kind"
korvex --pack "$tmp/korvex-own" >/dev/null || fail "--pack over a program it packed"

# Damaged packed programs: korvex-xm-filled cut, its bytes flipped, its trailer's sizes wrong.
# Each ends with one line and exit code 2. (A file cut inside the stub, which the system loads
# and runs as it is, is no program at all and cannot tell anything.)
good=$tmp/korvex-xm-filled
size=$(stat -c %s "$good")
song_packed=$((size - player))
flip() { # flip FILE OFFSET: inverts the byte at OFFSET
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
le32_at() { # le32_at FILE OFFSET VALUE: writes VALUE there, 4 bytes little endian
    local shift out=""
    for shift in 0 8 16 24; do out+=$(printf '\\%03o' $(($3 >> shift & 255))); done
    printf "$out" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
damaged=0
damage() { # damage NAME COMMAND...: a copy of the good program, COMMAND run on it, then run
    local name=$1 code=0
    shift
    cp "$good" "$tmp/damaged"
    "$@"
    KORVEX_PCM_OUT="$tmp/damaged.pcm" timeout 60 "$tmp/damaged" >/dev/null 2>"$tmp/damaged.err" </dev/null ||
        code=$?
    [ "$code" = 2 ] && [ "$(wc -l <"$tmp/damaged.err")" = 1 ] ||
        fail "damaged ($name): exit code $code, '$(head -c 300 "$tmp/damaged.err")'"
    damaged=$((damaged + 1))
}
trailer=$((size - 32))
stub=$(od -An -tu4 -j $((size - 8)) -N4 "$good" | tr -d ' ')
damage "cut after the stub" truncate -s $((stub + 10)) "$tmp/damaged"
damage "cut in the program" truncate -s $((player / 2)) "$tmp/damaged"
damage "cut in the song" truncate -s $((player + song_packed / 2)) "$tmp/damaged"
damage "cut in the trailer" truncate -s $((size - 5)) "$tmp/damaged"
damage "last byte gone" truncate -s $((size - 1)) "$tmp/damaged"
for at in 40 $((song_packed / 3)) $((song_packed / 2)) $((song_packed - 33)); do
    damage "song byte $at flipped" flip "$tmp/damaged" $((player - 32 + at))
done
damage "program byte flipped" flip "$tmp/damaged" $((player / 2))
damage "program's size" le32_at "$tmp/damaged" "$trailer" 1000
damage "program's packed size" le32_at "$tmp/damaged" $((trailer + 4)) 20
damage "program's checksum" le32_at "$tmp/damaged" $((trailer + 8)) 12345
damage "song's size too large" le32_at "$tmp/damaged" $((trailer + 12)) 4000000000
damage "song's size" le32_at "$tmp/damaged" $((trailer + 12)) 100
damage "song's packed size" le32_at "$tmp/damaged" $((trailer + 16)) 7
damage "song's checksum" le32_at "$tmp/damaged" $((trailer + 20)) 0
damage "program's offset" le32_at "$tmp/damaged" $((trailer + 24)) 3
damage "no mark" flip "$tmp/damaged" $((size - 1))
echo "damaged: $damaged packed programs, each one line and exit code 2"

[ "$failed" -eq 0 ] || { echo "pack tests: $failed failed" >&2; exit 1; }
echo "pack tests: passed"
