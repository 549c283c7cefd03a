#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# pelmora-probe playlist / convert: lists entries, converts between formats without losing any,
# and fails with a clear message on unreadable playlists.
set -euo pipefail
probe=$(cd "${1:?build folder}" && pwd)/tools/pelmora-probe
[[ -x $probe ]] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p music
printf '#EXTM3U\r\n#EXTINF:215,Artist - Song one\r\nmusic/one.mp3\r\n#EXTINF:-1,Radio\r\nhttp://127.0.0.1:8000/stream\r\nmusic\\two.ogg\r\n' > list.m3u

fail() { echo "FAIL: $*" >&2; exit 1; }

"$probe" playlist list.m3u > listed.txt
expected=$(printf '%s\t%s\t%s\n' "$work/music/one.mp3" "Song one" 215000000 \
  "http://127.0.0.1:8000/stream" "Radio" "" "$work/music/two.ogg" "music\\two.ogg" "")
[[ $(cat listed.txt) == "$expected" ]] || { diff <(echo "$expected") listed.txt >&2; fail "playlist output"; }

for ext in xspf pls m3u8 plml; do
  "$probe" convert list.m3u "out.$ext" > /dev/null || fail "convert to $ext"
  "$probe" playlist "out.$ext" | cut -f1 > "locations.$ext"
  cut -f1 listed.txt | cmp -s - "locations.$ext" || fail "locations changed through $ext"
done
grep -q $'\r$' out.pls || fail "PLS export without CR LF"

# Unreadable playlists: non-zero exit and a message naming the file.
printf '\x89\xfe\x00<?xm\x01\x02%.0s' {1..300} > broken.xspf
if "$probe" playlist broken.xspf 2> err.txt; then fail "binary bytes accepted"; fi
grep -q "broken.xspf" err.txt || fail "no clear message: $(cat err.txt)"
if "$probe" playlist missing.pls 2> err.txt; then fail "missing file accepted"; fi
grep -q "cannot open" err.txt || fail "no clear message: $(cat err.txt)"
if "$probe" convert list.m3u out.asx 2> err.txt; then fail "ASX written"; fi
echo "playlist probe: 6 checks passed"
