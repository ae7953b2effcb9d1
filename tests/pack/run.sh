#!/usr/bin/env bash
# Checks korvex --pack with the Linux player (./build.sh tiny), or with the Windows player
# (./build.sh windows) under Wine when PLAYER_BUILD_DIR holds korvex-player.exe:
# - a packed program plays what korvex --render renders: with KORVEX_PCM_OUT its PCM is the
#   WAV's data, byte for byte, for Korvex's own song (with its program and with another), for
#   the test modules, and for a module with a program that fills its samples (on Windows, for
#   fewer of them, each within 4 LSB a sample: the C libraries' sin, exp... differ in the last
#   bits);
# - it is a program (mode 755) and the sizes are printed;
# - the song a program fills is stored silent: the packed korvex.xm is far smaller than the file;
# - refusals, one line and exit code 2 each: a name of no kind, a kind whose player was not
#   built (a web page too), an output that is the song or the program, a file of another kind without --force;
# - damaged packed programs (cut, flipped bytes, wrong sizes in the trailer) end with one line
#   and exit code 2, never a crash.
#   tests/pack/run.sh BUILD_DIR PLAYER_BUILD_DIR      (build-tiny or build-windows-tiny)
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: tests/pack/run.sh BUILD_DIR PLAYER_BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
tiny=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$root/tests/support/render_checks.sh"
players=$tiny
korvex() { KORVEX_PLAYERS=$players "$build/korvex" "$@"; }
# The kind of program made and how it runs.
exe="" run=()
if [ -e "$tiny/korvex-player.exe" ]; then
    exe=.exe run=(wine)
    export WINEDEBUG=-all
    export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-korvex}
    export WINEDLLOVERRIDES="mscoree=;mshtml="
    [ -d "$WINEPREFIX" ] || wineboot --init || true
fi

# pack_and_compare NAME [korvex song options...]: packs the song, runs it with KORVEX_PCM_OUT
# and compares its PCM with korvex --render's WAV data.
pack_and_compare() {
    local name=$1
    shift
    korvex "$@" --render "$tmp/$name.wav" 2>"$tmp/$name.render.err" ||
        { fail "$name: korvex --render"; return; }
    local out=$tmp/$name$exe
    korvex "$@" --pack "$out" >"$tmp/$name.sizes" 2>"$tmp/$name.pack.err" ||
        { fail "$name: --pack: $(cat "$tmp/$name.pack.err")"; return; }
    [ -n "$exe" ] || [ "$(stat -c %a "$out")" = 755 ] || fail "$name: mode $(stat -c %a "$out")"
    grep -q "total .* $(stat -c %s "$out" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') bytes" \
        "$tmp/$name.sizes" || fail "$name: the sizes printed: $(cat "$tmp/$name.sizes")"
    local code=0
    KORVEX_PCM_OUT="$tmp/$name.pcm" timeout 600 "${run[@]}" "$out" >"$tmp/$name.out" \
        2>"$tmp/$name.err" || code=$?
    [ "$code" = 0 ] || { fail "$name: the packed program: exit code $code, $(cat "$tmp/$name.err")"; return; }
    if [ -z "$exe" ]; then
        tail -c +45 "$tmp/$name.wav" | cmp -s - "$tmp/$name.pcm" ||
            fail "$name: the packed program's PCM differs from korvex --render's"
    else
        # The comparison takes WAV files: the Windows PCM behind the Linux WAV's header.
        { head -c 44 "$tmp/$name.wav"; cat "$tmp/$name.pcm"; } >"$tmp/$name.windows.wav"
        node "$root/tests/support/compare_wav.mjs" "$tmp/$name.wav" "$tmp/$name.windows.wav" 4 \
            >/dev/null || fail "$name: the packed program's PCM"
    fi
}

make_test_modules "$tmp/modules"
# A program of our own: the built-in one with its first action's length changed.
korvex --print-program | sed '0,/length = [0-9.]*/s//length = 1.3/' >"$tmp/other.kvp"
cmp -s "$tmp/other.kvp" <(korvex --print-program) && fail "the other program is the built-in one"

pack_and_compare korvex-own
pack_and_compare korvex-other --program "$tmp/other.kvp"
# Korvex's own song shows what korvex --render shows on standard error, up to its own line: the
# banner, the render progress and the "+" marks (Windows writes its lines' ends as \r\n).
for name in korvex-own korvex-other; do
    tr -d '\r' <"$tmp/$name.out" | tr '\n' '\r' >"$tmp/$name.shown"
    grep -q "KORVEX'08" "$tmp/$name.shown" || fail "$name: no banner"
    tr -d '\r' <"$tmp/$name.render.err" | tr '\n' '\r' | head -c "$(stat -c %s "$tmp/$name.shown")" |
        cmp -s - "$tmp/$name.shown" || fail "$name: the banner and progress differ from korvex's"
done
# Under Wine every program takes seconds to start: two of the test modules there.
modules=("$tmp"/modules/*.xm)
[ -z "$exe" ] || modules=("${modules[0]}" "${modules[1]}")
for module in "${modules[@]}"; do
    pack_and_compare "module-$(basename "$module" .xm)" "$module"
done
pack_and_compare korvex-xm-filled "$tmp/modules/korvex.xm" --program "$root/data/korvex.kvp"
# A module's title takes the banner's place.
title=$(korvex --info "$tmp/modules/korvex.xm" | sed -n 's/^title: *//p')
[ -n "$title" ] && grep -qF "            $title" "$tmp/korvex-xm-filled.out" ||
    fail "korvex-xm-filled: the banner does not show the title '$title'"
echo "packed$exe: $(ls "$tmp"/*.pcm | wc -l) programs played, compared with korvex --render"
# The samples the program fills are stored silent: its packed song is a fraction of the file.
good=$tmp/korvex-xm-filled$exe
packed=$(stat -c %s "$good") player=$(stat -c %s "$tiny/korvex-player$exe")
[ $((packed - player)) -lt $(($(stat -c %s "$tmp/modules/korvex.xm") / 20)) ] ||
    fail "korvex.xm with its program packs to $((packed - player)) bytes of song"

# refuses WHY ARGS...: korvex ARGS must end with exit code 2 and one line naming WHY.
# (The same on every kind: checked with the Linux player alone.)
refuses() {
    local why=$1 code=0
    shift
    korvex "$@" >"$tmp/refused.out" 2>"$tmp/refused.err" || code=$?
    [ "$code" = 2 ] && [ "$(wc -l <"$tmp/refused.err")" = 1 ] && grep -q -- "$why" "$tmp/refused.err" ||
        fail "korvex $*: exit code $code, '$(cat "$tmp/refused.err")' (expected: $why)"
}
if [ -z "$exe" ]; then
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
fi

# Damaged packed programs: korvex-xm-filled cut, its bytes flipped, its trailer's sizes wrong.
# Each ends with one line and exit code 2. (A file cut inside the stub, which the system loads
# and runs as it is, is no program at all and cannot tell anything.)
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
# Under Wine, where each run takes seconds, these few: the trailer's checks are the same code on
# both systems.
wine_cases="cut after the stub|cut in the song|program byte flipped|song byte 40 flipped|no mark"
damage() { # damage NAME COMMAND...: a copy of the good program, COMMAND run on it, then run
    local name=$1 code=0
    shift
    if [ -n "$exe" ] && ! [[ "$name" =~ ^($wine_cases)$ ]]; then return; fi
    local damaged_program=$tmp/damaged$exe
    cp "$good" "$damaged_program"
    "$@"
    KORVEX_PCM_OUT="$tmp/damaged.pcm" timeout 60 "${run[@]}" "$damaged_program" >/dev/null \
        2>"$tmp/damaged.err" </dev/null || code=$?
    [ "$code" = 2 ] && [ "$(wc -l <"$tmp/damaged.err")" = 1 ] ||
        fail "damaged ($name): exit code $code, '$(head -c 300 "$tmp/damaged.err")'"
    damaged=$((damaged + 1))
}
trailer=$((size - 32))
stub=$(od -An -tu4 -j $((size - 8)) -N4 "$good" | tr -d ' ')
target=$tmp/damaged$exe
damage "cut after the stub" truncate -s $((stub + 10)) "$target"
damage "cut in the program" truncate -s $((player / 2)) "$target"
damage "cut in the song" truncate -s $((player + song_packed / 2)) "$target"
damage "cut in the trailer" truncate -s $((size - 5)) "$target"
damage "last byte gone" truncate -s $((size - 1)) "$target"
for at in 40 $((song_packed / 3)) $((song_packed / 2)) $((song_packed - 33)); do
    damage "song byte $at flipped" flip "$target" $((player - 32 + at))
done
damage "program byte flipped" flip "$target" $((player / 2))
damage "program's size" le32_at "$target" "$trailer" 1000
damage "program's packed size" le32_at "$target" $((trailer + 4)) 20
damage "program's checksum" le32_at "$target" $((trailer + 8)) 12345
damage "song's size too large" le32_at "$target" $((trailer + 12)) 4000000000
damage "song's size" le32_at "$target" $((trailer + 12)) 100
damage "song's packed size" le32_at "$target" $((trailer + 16)) 7
damage "song's checksum" le32_at "$target" $((trailer + 20)) 0
damage "program's offset" le32_at "$target" $((trailer + 24)) 3
damage "no mark" flip "$target" $((size - 1))
echo "damaged$exe: $damaged packed programs, each one line and exit code 2"

[ "$failed" -eq 0 ] || { echo "pack tests: $failed failed" >&2; exit 1; }
echo "pack tests: passed"
