#!/usr/bin/env bash
# Checks the Windows build under Wine against the Linux one:
# - the unit tests, cross-built, run as .exe files (ctest runs them through Wine);
# - --help and --version say the same (but for --help's line on playing without a sound device);
# - a bare argument starting with '/' is a module's path, never an option;
# - every test module rendered by korvex.exe is byte-identical to Linux's WAV, into a file, into
#   a file replaced, into standard output (redirected and piped) and cut short by --seconds;
# - renders with the player's options (rate, interpolation, gain, stereo, mute, solo) are
#   byte-identical to Linux's, and --info says the same;
# - refused files, outputs and option values give the same one-line reason and exit code, and
#   write nothing;
# - the built-in song is identical or differs by at most 4 LSB in a sample (Windows makes its
#   sounds with the portable sin, exp, pow..., Linux with glibc's, which differ in the last
#   bits); how many samples differ is printed;
# - --dump-slots makes its folders and writes the same slots, each sample within 2^20 units in
#   the last place of the slot's peak (2^-32 of it) of Linux's;
# - live play without a sound card ends with the sound system's reason, as on Linux;
# - with ALSA's null device as the sound card, live play's keys (mute, solo, volume, loop,
#   pause, the instrument list and the keys' help, quit) work from a terminal.
# - given the web build too, the built-in song rendered by the web's Node renderer is Windows's
#   WAV byte for byte (both make its sounds with the portable functions).
#   tests/windows/run.sh BUILD_DIR WINDOWS_BUILD_DIR [WEB_BUILD_DIR]
set -euo pipefail

[ $# -eq 2 ] || [ $# -eq 3 ] ||
    { echo "usage: tests/windows/run.sh BUILD_DIR WINDOWS_BUILD_DIR [WEB_BUILD_DIR]" >&2; exit 2; }
build=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
web=""
[ $# -eq 3 ] && web=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
export WINEDEBUG=-all
# Wine reads the command line in the locale's encoding: UTF-8, so that any file name passes.
export LC_ALL=C.UTF-8
# Wine's own prefix, made on the first start, kept apart from the user's.
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-korvex}
# Without Wine's .NET and HTML engines: nothing here needs them, and the first start would offer
# to download them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# Made on the first start (its 32-bit half is missing without wine32, which nothing here needs).
[ -d "$WINEPREFIX" ] || wineboot --init || true
trap 'rm -rf "$tmp"' EXIT
source "$root/tests/support/render_checks.sh"

# Generous limits: a slow machine may take a minute where this one takes seconds.
korvex() { timeout 600 "$build/korvex" "$@" 2>"$tmp/linux.err"; }
korvex_exe() { timeout 600 wine "$windows/korvex.exe" "$@" 2>"$tmp/windows.err"; }
# Text the Windows program writes has CR LF line ends.
text() { tr -d '\r'; }

echo "unit tests under Wine:"
ctest --test-dir "$windows" --output-on-failure -j 2 || fail "unit tests"

# --help is Linux's but for the last line: without a sound device Windows has no SDL to ask.
korvex_exe --help | text >"$tmp/help.windows"
korvex --help >"$tmp/help.linux"
[ "$(head -n -1 "$tmp/help.windows")" = "$(head -n -1 "$tmp/help.linux")" ] || fail "--help differs"
[ "$(tail -n 1 "$tmp/help.windows")" = "Without a sound device: korvex --render OUT.wav" ] ||
    fail "--help on Windows: its last line is '$(tail -n 1 "$tmp/help.windows")'"
! grep -q SDL "$tmp/help.windows" || fail "--help on Windows speaks of SDL"
[ "$(korvex_exe --version | text)" = "$(korvex --version)" ] || fail "--version differs"

# The test modules and a busy 32-channel one.
make_test_modules "$tmp/modules"
"$build/bench/korvex_busy_module" "$tmp/modules/busy.xm" 0.5
for module in "$tmp"/modules/*.xm; do
    name=$(basename "$module" .xm)
    korvex --module "$module" --render "$tmp/$name.linux.wav"
    korvex_exe --module "$module" --render "$tmp/$name.windows.wav" ||
        { cat "$tmp/windows.err" >&2; fail "$name: render"; continue; }
    cmp -s "$tmp/$name.linux.wav" "$tmp/$name.windows.wav" || fail "$name: the WAV files differ"
done
echo "modules: $(ls "$tmp"/modules/*.xm | wc -l) rendered, compared byte for byte"

module="$tmp/modules/korvex.xm"
# Cut short; then the same file replaced by a second render.
korvex --module "$module" --render "$tmp/limited.linux.wav" --seconds 7.5
korvex_exe --module "$module" --render "$tmp/limited.windows.wav" --seconds 7.5 || fail "--seconds: render"
cmp -s "$tmp/limited.linux.wav" "$tmp/limited.windows.wav" || fail "--seconds 7.5: the WAV files differ"
korvex_exe --module "$module" --render "$tmp/limited.windows.wav" || fail "a render over a file"
cmp -s "$tmp/korvex.linux.wav" "$tmp/limited.windows.wav" || fail "the replaced file differs"
[ -z "$(ls "$tmp" | grep 'windows\.wav\.')" ] || fail "a temporary file was left behind"

# A bare path that starts with '/' is a module there as here, not an option.
korvex_exe "$module" --render "$tmp/slash.windows.wav" || fail "a bare /-path: render"
cmp -s "$tmp/korvex.linux.wav" "$tmp/slash.windows.wav" || fail "a bare /-path: the WAV files differ"

# File names beyond ASCII, in and out.
cp "$module" "$tmp/café ü.xm"
korvex_exe --module "$tmp/café ü.xm" --render "$tmp/naïve.windows.wav" || fail "a UTF-8 file name"
cmp -s "$tmp/korvex.linux.wav" "$tmp/naïve.windows.wav" || fail "the UTF-8 named render differs"

# Standard output: redirected into a file the header is finished; through a pipe it keeps the
# stream's sizes, and the samples are the same bytes. Binary either way: no CR is added.
korvex_exe --module "$module" --render - >"$tmp/stdout.windows.wav" || fail "--render - into a file"
cmp -s "$tmp/korvex.linux.wav" "$tmp/stdout.windows.wav" || fail "--render - into a file differs"
korvex_exe --module "$module" --render - | cat >"$tmp/piped.windows.wav" || fail "--render - into a pipe"
korvex --module "$module" --render - | cat >"$tmp/piped.linux.wav"
cmp -s "$tmp/piped.linux.wav" "$tmp/piped.windows.wav" || fail "--render - into a pipe differs"
# A device: NUL takes everything.
korvex_exe --module "$module" --render NUL --seconds 2 || fail "--render NUL"

# Refused files and outputs: the same one-line reason, exit code 2, no output.
printf 'not a module at all\n' >"$tmp/bad.xm"
head -c 200 "$module" >"$tmp/short.xm"
mkdir "$tmp/folder.xm"
check_refused() { # check_refused NAME ARGUMENTS...
    local name=$1 linux_code=0 windows_code=0
    shift
    korvex "$@" || linux_code=$?
    korvex_exe "$@" || windows_code=$?
    local linux_reason windows_reason
    linux_reason=$(cat "$tmp/linux.err")
    windows_reason=$(grep -v '^ALSA' "$tmp/windows.err" | text)
    [ "$linux_code" = 2 ] && [ "$windows_code" = 2 ] || fail "$name: exit codes $linux_code and $windows_code"
    [ -n "$linux_reason" ] && [ "$linux_reason" = "$windows_reason" ] ||
        fail "$name: reasons differ: '$linux_reason' and '$windows_reason'"
}
for refused in bad short missing folder; do
    check_refused "$refused.xm" --module "$tmp/$refused.xm" --render "$tmp/refused.wav"
    [ ! -e "$tmp/refused.wav" ] || fail "$refused.xm: a file was written"
done
check_refused "--info bad.xm" --info "$tmp/bad.xm"
check_refused "a folder as output" --module "$module" --render "$tmp/folder.xm"
check_refused "the module as output" --module "$module" --render "$module"
check_refused "an unknown option" --frobnicate
check_refused "a /-path that is no file" /frobnicate
check_refused "a bad --seconds" --seconds abc

# The player's options, one set a row, over the built-in song's module and a seed module of
# four channels of every effect; the first 10 s are enough to hear every setting.
option_sets=(
    "--rate 48000"
    "--rate 8000"
    "--interpolation none"
    "--interpolation cubic"
    "--gain -6"
    "--stereo 0"
    "--mute 1,3"
    "--solo 2"
    "--rate 96000 --interpolation cubic --gain=-3.5 --stereo 40 --mute 2 --solo 1-3"
)
for options_module in "$module" "$tmp/modules/replay_linear.xm"; do
    name=$(basename "$options_module" .xm)
    for i in "${!option_sets[@]}"; do
        read -ra options <<<"${option_sets[$i]}"
        out="$tmp/options-$name-$i"
        korvex --module "$options_module" "${options[@]}" --seconds 10 --render "$out.linux.wav"
        korvex_exe --module "$options_module" "${options[@]}" --seconds 10 \
            --render "$out.windows.wav" ||
            { cat "$tmp/windows.err" >&2; fail "$name ${option_sets[$i]}: render"; continue; }
        cmp -s "$out.linux.wav" "$out.windows.wav" || fail "$name ${option_sets[$i]}: the WAVs differ"
    done
    korvex --info "$options_module" >"$tmp/info.linux"
    korvex_exe --info "$options_module" | text >"$tmp/info.windows" || fail "$name: --info"
    cmp -s "$tmp/info.linux" "$tmp/info.windows" || fail "$name: --info differs"
done
echo "options: ${#option_sets[@]} sets on 2 modules, rendered and compared byte for byte"

# Refused option values: one line, the same on both, exit code 2 and no file.
for refused in "--rate 7" "--mute 40" "--interpolation sinc" "--gain abc" "--stereo 101"; do
    read -ra options <<<"$refused"
    check_refused "$refused" --module "$module" "${options[@]}" --render "$tmp/refused.wav"
    [ "$(wc -l <"$tmp/linux.err")" = 1 ] || fail "$refused: not one line: $(cat "$tmp/linux.err")"
    [ ! -e "$tmp/refused.wav" ] || { fail "$refused: a file was written"; rm -f "$tmp/refused.wav"; }
done

# The built-in song, to its 120 s and to a limit of its own.
korvex --render "$tmp/builtin.linux.wav"
korvex_exe --render "$tmp/builtin.windows.wav" || fail "built-in song: render"
node "$root/tests/support/compare_wav.mjs" "$tmp/builtin.linux.wav" "$tmp/builtin.windows.wav" 4 ||
    fail "built-in song"
if [ -n "$web" ]; then
    timeout 600 node "$web/korvex_render.js" "$tmp/builtin.web.wav" 2>"$tmp/web.err" ||
        fail "built-in song: web render"
    cmp -s "$tmp/builtin.windows.wav" "$tmp/builtin.web.wav" ||
        fail "built-in song: the web's render differs from Windows's"
fi
korvex --render "$tmp/builtin10.linux.wav" --seconds 10.25
korvex_exe --render "$tmp/builtin10.windows.wav" --seconds 10.25 || fail "built-in song, 10.25 s: render"
node "$root/tests/support/compare_wav.mjs" "$tmp/builtin10.linux.wav" "$tmp/builtin10.windows.wav" 4 ||
    fail "built-in song, --seconds 10.25"

# The rendered sounds, into folders made on the way (with Windows separators too).
korvex --dump-slots "$tmp/slots/linux"
korvex_exe --dump-slots "$tmp\\slots\\windows\\made" || fail "--dump-slots"
[ "$(ls "$tmp/slots/linux")" = "$(ls "$tmp/slots/windows/made" 2>/dev/null)" ] ||
    fail "--dump-slots wrote other files"
node "$root/tests/support/compare_slots.mjs" "$tmp/slots/linux" "$tmp/slots/windows/made" 1048576 ||
    fail "--dump-slots: the slots differ from Linux's"

# Live play: Wine has no sound card here, so the device cannot open; as on Linux the program
# says why and, with no keys to wait for, ends with exit code 1.
live_code=0
timeout 120 wine "$windows/korvex.exe" --module "$module" </dev/null >"$tmp/live.out" 2>"$tmp/live.err" ||
    live_code=$?
grep -q '^korvex: no sound: ' "$tmp/live.err" && [ "$live_code" = 1 ] ||
    fail "live play without a device: exit code $live_code, $(grep -v '^ALSA' "$tmp/live.err")"
head -1 "$tmp/live.out" | text | grep -q "^Playing $module" || fail "live play: no header"

# Live play's keys: ALSA's null device stands in for a sound card (it takes the sound and plays
# nothing), and a terminal on standard input becomes Wine's console. Each key is typed once the
# status line shows what the previous one did; a row past the first shows that the device plays,
# and the right arrow seeks inside it.
printf 'pcm.!default { type null }\n' >"$tmp/null-sound.conf"
keys_code=0
ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$tmp/null-sound.conf" \
    python3 "$here/type_keys.py" "$tmp/keys.out" 120 \
    'row +[1-9].*mute 4  loop\n' '2' \
    'mute 2,4  loop\n' '#' \
    'mute 1-2,4  loop\n' '#' \
    'bpm \d+  loop\n' '--' \
    'vol -4 dB  loop\n' '+' \
    'vol -2 dB  loop\n' '\x1b[C' \
    '0:1\d\.\d\d / .*vol -2 dB  loop\n' ' ' \
    'vol -2 dB  loop  paused\n' 'l' \
    'vol -2 dB  paused\n' 'i' \
    'instrument +sample \(64\)' '?' \
    'keys:' 'q' \
    -- wine "$windows/korvex.exe" "$tmp/modules/replay_linear.xm" --mute 4 --loop \
    2>"$tmp/keys.err" || keys_code=$?
[ "$keys_code" = 0 ] ||
    fail "live keys: exit code $keys_code, $(grep -v '^ALSA' "$tmp/keys.err" | tail -n 3)"
text <"$tmp/keys.out" | grep -q "^Playing $tmp/modules/replay_linear.xm" || fail "live keys: no header"

[ "$failed" -eq 0 ] || { echo "windows tests: $failed failed" >&2; exit 1; }
echo "windows tests: passed"
