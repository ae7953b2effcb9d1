#!/usr/bin/env bash
# Packs a program behind its self-extracting stub: STUB, then PROGRAM compressed by xz in the
# .lzma format (which xz writes with an end mark and no size), then the trailer of
# face/pack_trailer.h with no song (korvex --pack adds one).
#   tiny/pack.sh STUB PROGRAM OUT
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: tiny/pack.sh STUB PROGRAM OUT" >&2; exit 2; }
stub=$1 program=$2 out=$3
# xz's strongest preset, with the longest matches, and positions taken byte by byte (pb=0): x86
# code has no 4-byte rhythm; measured on korvex-tiny this is some 230 bytes smaller than the preset.
xz --format=lzma --lzma1=preset=9e,lc=3,lp=0,pb=0,nice=273 --stdout "$program" >"$out.lzma"
le32() { # the 4 bytes of $1, little endian
    local shift
    for shift in 0 8 16 24; do
        printf "\\$(printf '%03o' $(($1 >> shift & 255)))"
    done
}
# gzip's last 8 bytes are the data's CRC-32 and size: the CRC is the first 4, little endian.
crc=$(gzip -c "$program" | tail -c 8 | head -c 4 | od -An -tu4 | tr -d ' ')
{
    cat "$stub" "$out.lzma"
    le32 "$(stat -c %s "$program")"
    le32 "$(stat -c %s "$out.lzma")"
    le32 "$crc"
    le32 0
    le32 0
    le32 0
    le32 "$(stat -c %s "$stub")"
    printf KVX1
} >"$out.tmp"
chmod +x "$out.tmp"
mv "$out.tmp" "$out"
