#!/usr/bin/env bash
# Checks korvex-tiny (./build.sh tiny) against korvex, and korvex-tiny.exe (./build.sh windows)
# under Wine when it is given:
# - each packed program is at most 65,536 bytes;
# - with KORVEX_PCM_OUT its PCM is the data of korvex --render's WAV: byte for byte on Linux,
#   within 4 LSB a sample on Windows (the C libraries' sin, exp, pow... differ in the last bits);
# - it shows the banner, the render progress and the six "+" marks as korvex does;
# - without a sound device and without keys it says why, as korvex does, and ends with code 1;
# - a PCM file that cannot be written is one line and exit code 2.
#   tests/tiny/run.sh BUILD_DIR TINY_BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail

[ $# -ge 2 ] && [ $# -le 3 ] ||
    { echo "usage: tests/tiny/run.sh BUILD_DIR TINY_BUILD_DIR [WINDOWS_BUILD_DIR]" >&2; exit 2; }
build=$(cd "$1" && pwd)
tiny=$(cd "$2" && pwd)
windows=${3:+$(cd "$3" && pwd)}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$root/tests/support/render_checks.sh"

LIMIT=65536
check_size() { # check_size FILE
    local size
    size=$(stat -c %s "$1")
    echo "$(basename "$1"): $size bytes (at most $LIMIT)"
    [ "$size" -le "$LIMIT" ] || fail "$(basename "$1") is $size bytes, over $LIMIT"
}

check_size "$tiny/korvex-tiny"
"$build/korvex" --render "$tmp/korvex.wav" 2>"$tmp/korvex.err"
# The WAV's data follows its 44-byte header.
tail -c +45 "$tmp/korvex.wav" >"$tmp/korvex.pcm"

KORVEX_PCM_OUT="$tmp/tiny.pcm" timeout 600 "$tiny/korvex-tiny" >"$tmp/tiny.out" 2>"$tmp/tiny.err" ||
    fail "korvex-tiny with KORVEX_PCM_OUT: exit code $?"
cmp -s "$tmp/korvex.pcm" "$tmp/tiny.pcm" || fail "korvex-tiny's PCM differs from korvex --render's"
[ ! -s "$tmp/tiny.err" ] || fail "korvex-tiny wrote to standard error: $(head -c 200 "$tmp/tiny.err")"
# korvex --render shows the same text on standard error, up to the line of its own.
head -c "$(stat -c %s "$tmp/tiny.out")" "$tmp/korvex.err" | cmp -s - "$tmp/tiny.out" ||
    fail "korvex-tiny's banner and progress differ from korvex's"
[ "$(tr -cd + <"$tmp/tiny.out")" = "++++++" ] || fail "korvex-tiny: not six '+' marks"

# No sound device (SDL is given a driver that does not exist) and no terminal: the same words.
SDL_AUDIODRIVER=none-such timeout 600 "$build/korvex" </dev/null >"$tmp/korvex.live" 2>"$tmp/korvex.live.err" &&
    fail "korvex without a device: exit code 0"
code=0
SDL_AUDIODRIVER=none-such timeout 600 "$tiny/korvex-tiny" </dev/null >"$tmp/tiny.live" 2>"$tmp/tiny.live.err" ||
    code=$?
[ "$code" = 1 ] || fail "korvex-tiny without a device: exit code $code"
cmp -s "$tmp/korvex.live.err" "$tmp/tiny.live.err" ||
    fail "korvex-tiny without a device says '$(cat "$tmp/tiny.live.err")'"
cmp -s "$tmp/korvex.live" "$tmp/tiny.live" || fail "korvex-tiny without a device shows other text"

code=0
KORVEX_PCM_OUT="$tmp/no/such/folder.pcm" "$tiny/korvex-tiny" >/dev/null 2>"$tmp/tiny.err" || code=$?
[ "$code" = 2 ] && [ "$(wc -l <"$tmp/tiny.err")" = 1 ] ||
    fail "an unwritable PCM file: exit code $code, '$(cat "$tmp/tiny.err")'"

if [ -n "$windows" ]; then
    export WINEDEBUG=-all
    export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-korvex}
    export WINEDLLOVERRIDES="mscoree=;mshtml="
    [ -d "$WINEPREFIX" ] || wineboot --init || true
    check_size "$windows/korvex-tiny.exe"
    KORVEX_PCM_OUT="$tmp/windows.pcm" timeout 600 wine "$windows/korvex-tiny.exe" \
        >"$tmp/windows.out" 2>"$tmp/windows.err" || fail "korvex-tiny.exe with KORVEX_PCM_OUT: exit code $?"
    # The comparison takes WAV files: the Windows PCM behind the Linux WAV's header.
    { head -c 44 "$tmp/korvex.wav"; cat "$tmp/windows.pcm"; } >"$tmp/windows.wav"
    node "$root/tests/support/compare_wav.mjs" "$tmp/korvex.wav" "$tmp/windows.wav" 4 ||
        fail "korvex-tiny.exe's PCM"
    [ "$(tr -cd + <"$tmp/windows.out")" = "++++++" ] || fail "korvex-tiny.exe: not six '+' marks"
fi

[ "$failed" -eq 0 ] || { echo "tiny tests: $failed failed" >&2; exit 1; }
echo "tiny tests: passed"
