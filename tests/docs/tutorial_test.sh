#!/usr/bin/env bash
# Runs every command of the tutorial, in the order written, in a fresh folder; then checks what
# the commands made. A command that plays live runs without a sound card (SDL's dummy driver)
# and is stopped after a few seconds if it has not ended by then: it must have started playing.
#   tutorial_test.sh KORVEX TUTORIAL.md
set -euo pipefail
korvex_binary=$(realpath "$1")
tutorial=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The commands: every line of the ```sh blocks, heredocs included.
awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0; next } inside { print }' \
    "$tutorial" >commands.sh
[ -s commands.sh ] || { echo "no commands found in $tutorial"; exit 1; }

export SDL_AUDIODRIVER=dummy
korvex() {
    local writes=no
    for arg in "$@"; do
        case $arg in
        --render | --export-xm | --dump-slots | --info | --print-program) writes=yes ;;
        esac
    done
    echo "+ korvex $*" >&2
    if [ $writes = yes ]; then
        "$korvex_binary" "$@"
        return
    fi
    local status=0
    timeout 4 "$korvex_binary" "$@" </dev/null >live.out 2>&1 || status=$?
    if [ $status -ne 0 ] && [ $status -ne 124 ]; then
        cat live.out >&2
        return $status
    fi
    grep -q '^Playing ' live.out || { echo "did not start playing:" >&2; cat live.out >&2; return 1; }
}
export -f korvex
export korvex_binary

bash -euo pipefail commands.sh

# What the commands made.
fail() { echo "tutorial: $*" >&2; exit 1; }
for file in bass.wav korvex.xm with-bass.wav with-bass.xm check.wav slots/slot12.xi \
    slots/slot12.wav slots/slot12-16bit.wav; do
    [ -s "$file" ] || fail "$file was not made"
done
head -c 17 with-bass.xm | grep -q '^Extended Module: $' || fail "with-bass.xm is not a module"
head -c 21 slots/slot12.xi | grep -q '^Extended Instrument: $' || fail "slot12.xi is not an instrument"
# The exported module plays as the song with the program.
cmp -s with-bass.wav check.wav || fail "the exported module does not sound as the song with the bass"
# The bass took the first instrument's place: the song sounds other than Korvex's own.
"$korvex_binary" korvex.xm --render own.wav 2>/dev/null
cmp -s own.wav with-bass.wav && fail "the bass did not change the song"
echo "tutorial: every command ran"
