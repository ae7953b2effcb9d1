#!/usr/bin/env bash
# Checks the WebAssembly build against the native one, then the page in headless Chromium:
# - every test module rendered by korvex_render.js is byte-identical to korvex --render's WAV,
#   and so are a module cut short by --seconds and the loader's reasons for refused files;
# - the built-in song (whose rendered instruments use the C library's sin, pow...) is identical
#   or differs by at most 4 LSB in a sample; how many samples differ is printed;
# - real_time_test.mjs holds each module's length in frames and seeks in frames to those WAVs;
# - browser_test.mjs plays the page in headless Chromium (see there);
# - pages made by korvex --pack OUT.html hold songs that render as korvex --render renders them,
#   and play in Chromium from file:// addresses (packed_page_test.mjs);
# - studio_test.mjs drives the studio page there (see there).
#   web/tests/run.sh BUILD_DIR WEB_BUILD_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: web/tests/run.sh BUILD_DIR WEB_BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$root/tests/support/render_checks.sh"

# Generous limits: a slow machine may take a minute where this one takes seconds.
korvex() { timeout 600 "$build/korvex" "$@" 2>"$tmp/native.err"; }
web_render() { timeout 600 node "$web/korvex_render.js" "$@" 2>"$tmp/web.err"; }

make_test_modules "$tmp/modules"
for module in "$tmp"/modules/*.xm; do
    name=$(basename "$module" .xm)
    korvex --module "$module" --render "$tmp/$name.native.wav"
    web_render "$tmp/$name.web.wav" "$module" || { cat "$tmp/web.err" >&2; fail "$name: web render"; continue; }
    cmp -s "$tmp/$name.native.wav" "$tmp/$name.web.wav" || fail "$name: the WAV files differ"
done
echo "modules: $(ls "$tmp"/modules/*.xm | wc -l) rendered, compared byte for byte"

# Real time: each module's length in frames, the frames a player counts and seeks in frames,
# held to the native renders.
pairs=()
for module in "$tmp"/modules/*.xm; do
    pairs+=("$module" "$tmp/$(basename "$module" .xm).native.wav")
done
timeout 600 node "$here/real_time_test.mjs" "$web" "${pairs[@]}" || fail "real time in the web engine"

# A module stopped by --seconds rather than by its end.
korvex --module "$tmp/modules/korvex.xm" --render "$tmp/limited.native.wav" --seconds 7.5
web_render "$tmp/limited.web.wav" "$tmp/modules/korvex.xm" --seconds 7.5 || fail "--seconds: web render"
cmp -s "$tmp/limited.native.wav" "$tmp/limited.web.wav" || fail "--seconds 7.5: the WAV files differ"

# refused_alike WHAT MODULE [OPTIONS...]: korvex --render and the web render refuse alike: the
# same one-line reason (after the program's name), exit code 2 and no output.
refused_alike() {
    local what=$1 module=$2 native_code=0 web_code=0
    shift 2
    korvex --module "$module" --render "$tmp/refused.native.wav" "$@" || native_code=$?
    web_render "$tmp/refused.web.wav" "$module" "$@" || web_code=$?
    local native_reason web_reason
    native_reason=$(sed -n 's/^korvex: //p' "$tmp/native.err")
    web_reason=$(sed -n 's/^korvex_render: //p' "$tmp/web.err")
    [ "$native_code" = 2 ] && [ "$web_code" = 2 ] || fail "$what: exit codes $native_code and $web_code"
    [ -n "$web_reason" ] && [ "$native_reason" = "$web_reason" ] ||
        fail "$what: reasons differ: '$native_reason' and '$web_reason'"
    [ ! -e "$tmp/refused.web.wav" ] || fail "$what: the web render wrote a file"
}

# The controls, as korvex takes them: each render is korvex --render's with the same options,
# byte for byte; refused values give korvex's reason and exit code 2.
controlled=$tmp/modules/crowded.xm
for options in "--rate 48000" "--rate 8000" "--interpolation none" "--interpolation cubic" \
    "--gain -6" "--stereo 0" "--mute 1,3" "--solo 2" \
    "--rate 96000 --interpolation cubic --gain=3.5 --stereo 50 --mute 2-4"; do
    name=controls-$(printf '%s' "$options" | tr -c 'a-z0-9' '-')
    # shellcheck disable=SC2086 # the options are words
    korvex --module "$controlled" --render "$tmp/$name.native.wav" $options
    # shellcheck disable=SC2086
    web_render "$tmp/$name.web.wav" "$controlled" $options ||
        { cat "$tmp/web.err" >&2; fail "$options: web render"; continue; }
    cmp -s "$tmp/$name.native.wav" "$tmp/$name.web.wav" || fail "$options: the WAV files differ"
done
for options in "--rate 7" "--rate 192001" "--mute 40" "--solo 0" "--mute 3-1" "--interpolation sinc" \
    "--gain abc" "--gain -61" "--stereo 101"; do
    # shellcheck disable=SC2086 # the options are words
    refused_alike "$options" "$controlled" $options
done
echo "controls: renders with options and refused values compared with korvex's"

# Refused files: the same one-line reason (after the program's name), exit code 2, no output.
printf 'not a module at all\n' >"$tmp/bad.xm"
head -c 200 "$tmp/modules/korvex.xm" >"$tmp/short.xm"
for refused in bad short; do
    refused_alike "$refused.xm" "$tmp/$refused.xm"
done

# The built-in song, to its 120 s and to a limit of its own.
korvex --render "$tmp/builtin.native.wav"
web_render "$tmp/builtin.web.wav" || fail "built-in song: web render"
node "$root/tests/support/compare_wav.mjs" "$tmp/builtin.native.wav" "$tmp/builtin.web.wav" 4 || fail "built-in song"
korvex --render "$tmp/builtin10.native.wav" --seconds 10.25
web_render "$tmp/builtin10.web.wav" --seconds 10.25 || fail "built-in song, 10.25 s: web render"
node "$root/tests/support/compare_wav.mjs" "$tmp/builtin10.native.wav" "$tmp/builtin10.web.wav" 4 ||
    fail "built-in song, --seconds 10.25"

# The page in headless Chromium: the refused file's reason is the native loader's.
"$build/korvex" --info "$tmp/bad.xm" >/dev/null 2>"$tmp/info.err" || true
bad_reason=$(sed -n "s|^korvex: $tmp/bad.xm: ||p" "$tmp/info.err")
"$build/korvex" --info "$tmp/modules/korvex.xm" >"$tmp/korvex.info"
title=$(sed -n 's/^title: *//p' "$tmp/korvex.info")
timeout 600 node --experimental-websocket "$here/browser_test.mjs" "$web" "$tmp/modules/korvex.xm" \
    "$title" "$tmp/bad.xm" "$bad_reason" "$tmp/korvex.native.wav" "$tmp/korvex.info" ||
    fail "the page in Chromium"

# Pages made by korvex --pack OUT.html with this build's player page: the song inside each,
# played by the engine calls the page makes, is korvex --render's (a module with its program
# byte for byte, Korvex's own song within 4 LSB); in Chromium from file:// addresses they play
# (see packed_page_test.mjs).
korvex_pack() { KORVEX_PLAYERS="$web" korvex "$@" >/dev/null; }
korvex_pack --pack "$tmp/own.html" || fail "--pack own.html"
# A page it made is replaced; any other page is not, unless --force.
korvex_pack --pack "$tmp/own.html" || fail "--pack over a page it made"
printf '<!DOCTYPE html>\n<p>my page</p>\n' >"$tmp/mine.html"
code=0
korvex_pack --pack "$tmp/mine.html" || code=$?
[ "$code" = 2 ] && grep -q "not replaced" "$tmp/native.err" && grep -q "my page" "$tmp/mine.html" ||
    fail "--pack over another page: exit code $code, '$(cat "$tmp/native.err")'"
korvex_pack "$tmp/modules/korvex.xm" --program "$root/data/korvex.kvp" --pack "$tmp/module.html" ||
    fail "--pack module.html"
korvex "$tmp/modules/korvex.xm" --program "$root/data/korvex.kvp" --render "$tmp/module-program.native.wav"
timeout 600 node "$here/packed_render_test.mjs" "$web" "$tmp/module.html" "$tmp/module.packed.wav" \
    >"$tmp/module.packed.out" || fail "module.html: its song does not play"
cmp -s "$tmp/module-program.native.wav" "$tmp/module.packed.wav" || fail "module.html: the WAV files differ"
timeout 600 node "$here/packed_render_test.mjs" "$web" "$tmp/own.html" "$tmp/own.packed.wav" \
    >"$tmp/own.packed.out" || fail "own.html: its song does not play"
node "$root/tests/support/compare_wav.mjs" "$tmp/builtin.native.wav" "$tmp/own.packed.wav" 4 || fail "own.html"
marks=$(sed -n 's/^marks: //p' "$tmp/own.packed.out")
korvex --render "$tmp/marks.wav" # its console text goes to standard error
[ -n "$marks" ] && [ "$marks" = "$(tr -cd + <"$tmp/native.err")" ] || fail "own.html: its marks are not korvex's"
# One base64 digit changed in the middle of the module's song.
python3 - "$tmp/module.html" "$tmp/damaged.html" <<'PYTHON'
import sys
page = open(sys.argv[1]).read()
at = page.index('>', page.index('data-crc="')) + 200
page = page[:at] + ('B' if page[at] == 'A' else 'A') + page[at + 1:]
open(sys.argv[2], 'w').write(page)
PYTHON
timeout 600 node --experimental-websocket "$here/packed_page_test.mjs" "$tmp/own.html" "$marks" \
    "$tmp/module.html" "$title" "$tmp/damaged.html" "$web/korvex-player.html" || fail "packed pages in Chromium"

# The studio in headless Chromium (see studio_test.mjs): its sounds against korvex's own.
mkdir -p "$tmp/studio"
timeout 600 node --experimental-websocket "$here/studio_test.mjs" "$web" "$build/korvex" \
    "$root/data/korvex.kvp" "$tmp/studio" || fail "the studio in Chromium"

[ "$failed" -eq 0 ] || { echo "web tests: $failed failed" >&2; exit 1; }
echo "web tests: passed"
