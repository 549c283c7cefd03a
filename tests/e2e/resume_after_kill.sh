#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Nothing lost when the player is killed: a 60 s clip plays, `kill -9` 40 s in; the next start of
# the same clip resumes at 30 s or later (the position is stored every 30 s while playing). Then a
# playlist of three entries survives a normal close and shows again at the next start.
#   tests/e2e/resume_after_kill.sh BUILD_DIR     (exit 77 = skipped)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source "$(dirname "$0")/../support/e2e_player.sh"
player=$build/pelmora
for tool in xvfb-run ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $player ]] || { echo "skipped: $player not built"; exit 77; }

if [[ -z ${PELMORA_E2E_INNER:-} ]]; then
  export PELMORA_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
e2e_isolated_home "$work"
mkdir -p "$XDG_CONFIG_HOME/Pelmora"
printf '[v2]\nContinuePlayback=1\n' > "$XDG_CONFIG_HOME/Pelmora/Pelmora.conf"
fail() { echo "FAIL: $*"; tail -n 20 "$work"/*.out 2>/dev/null; exit 1; }

clip=$work/minute.mp4
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=160x120:rate=5:duration=60 \
  -f lavfi -i sine=frequency=440:sample_rate=22050:duration=60 -c:v libx264 -preset ultrafast -g 10 \
  -pix_fmt yuv420p -c:a aac -b:a 32k -shortest "$clip"

wait_for() {  # FILE TEXT
  for _ in $(seq 1 150); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

"$player" "$clip" > "$work/first.out" 2>&1 &
pid=$!
wait_for "$work/first.out" 'playback started' || fail "playback did not start"
sleep 40
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true

"$player" "$clip" > "$work/second.out" 2>&1 &
pid=$!
wait_for "$work/second.out" 'playback started' || fail "second start did not play"
kill -TERM "$pid"
wait "$pid" || true
resumed=$(sed -n 's/.*resume at \([0-9.]*\) s.*/\1/p' "$work/second.out" | head -n 1)
[[ -n $resumed ]] || fail "the second start did not resume"
python3 -c "import sys; sys.exit(0 if 30 <= float('$resumed') <= 42 else 1)" || fail "resumed at $resumed s"
echo "killed 40 s in, resumed at $resumed s"

# A playlist of three entries, a normal close, and it is there again. The clip played above is
# listed too (what plays is listed): the list starts empty here.
rm -f "$XDG_DATA_HOME/Pelmora/Playlist.plml"
printf '%s\n' "$clip" "$clip" "$clip" > "$work/three.m3u"
"$player" "$work/three.m3u" > "$work/third.out" 2>&1 &
pid=$!
wait_for "$work/third.out" 'playback started' || fail "the playlist did not play"
kill -TERM "$pid"
wait "$pid" || true
python3 - "$XDG_DATA_HOME/Pelmora/Playlist.plml" <<'PY' || fail "the playlist was not saved whole"
import sys
data = open(sys.argv[1], "rb").read()
# Class record, schema 2, then the count as a 32-bit little-endian number.
name = b"CPlayListItem"
at = data.index(name) + len(name)
count = int.from_bytes(data[at + 4:at + 8], "little")
sys.exit(0 if count == 3 else 1)
PY
"$player" > "$work/fourth.out" 2>&1 &
pid=$!
sleep 3
kill -TERM "$pid"
wait "$pid" || true
grep -q 'playlist: 3 entries' "$work/fourth.out" || fail "the saved playlist did not come back"
echo "three entries saved at close and shown again at the next start"
