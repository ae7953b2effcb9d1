#!/usr/bin/env bash
# Checks the WebAssembly build against the native one, then the page in headless Chromium:
# - every test module rendered by korvex_render.js is byte-identical to korvex --render's WAV,
#   and so are a module cut short by --seconds and the loader's reasons for refused files;
# - the built-in song (whose rendered instruments use the C library's sin, pow...) is identical
#   or differs by at most 4 LSB in a sample; how many samples differ is printed;
# - real_time_test.mjs holds each module's length in frames and seeks in frames to those WAVs;
# - browser_test.mjs plays the page in headless Chromium (see there);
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

# Refused files: the same one-line reason (after the program's name), exit code 2, no output.
printf 'not a module at all\n' >"$tmp/bad.xm"
head -c 200 "$tmp/modules/korvex.xm" >"$tmp/short.xm"
for refused in bad short; do
    native_code=0 web_code=0
    korvex --module "$tmp/$refused.xm" --render "$tmp/refused.native.wav" || native_code=$?
    web_render "$tmp/refused.web.wav" "$tmp/$refused.xm" || web_code=$?
    native_reason=$(sed -n 's/^korvex: //p' "$tmp/native.err")
    web_reason=$(sed -n 's/^korvex_render: //p' "$tmp/web.err")
    [ "$native_code" = 2 ] && [ "$web_code" = 2 ] || fail "$refused.xm: exit codes $native_code and $web_code"
    [ -n "$web_reason" ] && [ "$native_reason" = "$web_reason" ] ||
        fail "$refused.xm: reasons differ: '$native_reason' and '$web_reason'"
    [ ! -e "$tmp/refused.web.wav" ] || fail "$refused.xm: the web render wrote a file"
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
title=$("$build/korvex" --info "$tmp/modules/korvex.xm" | sed -n 's/^title: *//p')
timeout 600 node --experimental-websocket "$here/browser_test.mjs" "$web" \
    "$tmp/modules/korvex.xm" "$title" "$tmp/bad.xm" "$bad_reason" "$tmp/korvex.native.wav" || fail "the page in Chromium"

# The studio in headless Chromium (see studio_test.mjs): its sounds against korvex's own.
mkdir -p "$tmp/studio"
timeout 600 node --experimental-websocket "$here/studio_test.mjs" "$web" "$build/korvex" \
    "$root/data/korvex.kvp" "$tmp/studio" || fail "the studio in Chromium"

[ "$failed" -eq 0 ] || { echo "web tests: $failed failed" >&2; exit 1; }
echo "web tests: passed"
