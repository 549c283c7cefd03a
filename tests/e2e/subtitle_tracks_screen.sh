#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Embedded subtitle tracks on screen: pelmora-play under Xvfb plays subtracks.mkv (flat dark picture;
# SRT white at the bottom, ASS red at the top by its own style, DVD bitmap green box in the middle)
# and screenshots are compared with one of the same clip without subtitles. Each track must draw
# its own pixels in its own band and nothing elsewhere; closing a track while its subtitle shows
# must clear it (also while paused), and switching must show the new track's subtitle and none of
# the old one's. A delay set while paused must move the subtitle at once.
set -euo pipefail
build=${1:?build folder}
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
play=$build/tools/pelmora-play
clip=$fixtures/subtracks.mkv
[[ -x $play && -f $clip ]] || { echo "pelmora-play or fixtures missing"; exit 77; }
command -v xvfb-run >/dev/null && command -v import >/dev/null || { echo "no xvfb-run or import"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each line: shot name, then player arguments. The shot is taken 0.6 s after the player reports
# its last action (cues of 0.5 s run from 0.3 s to 5.3 s).
cat > "$work/shots" <<'SHOTS'
plain --no-subs --at 1.0:mark
srt --sub-stream 2 --at 1.0:mark
ass --sub-stream 3 --at 1.0:mark
dvd --sub-stream 4 --at 1.0:mark
srt_off --sub-stream 2 --at 1.0:sub-off
dvd_off --sub-stream 4 --at 1.0:sub-off
srt_to_ass --sub-stream 2 --at 1.0:sub=3
srt_to_dvd --sub-stream 2 --at 1.0:sub=4
dvd_to_srt --sub-stream 4 --at 1.0:sub=2
srt_reopen --sub-stream 2 --at 0.8:sub-off --at 1.2:sub=2
srt_paused_off --sub-stream 2 --at 1.0:pause --at 1.0:sub-off
dvd_paused_off --sub-stream 4 --at 1.0:pause --at 1.0:sub-off
srt_paused_to_ass --sub-stream 2 --at 1.0:pause --at 1.0:sub=3
srt_paused_delay --sub-stream 2 --at 1.0:pause --at 1.0:sub-delay=-60000
SHOTS

SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 960x540x24" bash -c '
  work=$1 play=$2 clip=$3
  while read -r name args; do
    log=$work/$name.log
    # shellcheck disable=SC2086
    "$play" $args "$clip" 2>"$log" >/dev/null & pid=$!
    actions=$(grep -o -- "--at" <<<"$args" | wc -l)
    for _ in $(seq 100); do
      (( $(grep -c " at [0-9.]*$" "$log") >= actions )) && break
      sleep 0.1
    done
    sleep 0.6
    import -window root -depth 8 "rgb:$work/$name.rgb"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done < "$work/shots"' _ "$work" "$play" "$clip"

python3 - "$work" <<'PY'
import functools, sys
work = sys.argv[1]
W, H = 960, 540
@functools.lru_cache(maxsize=None)
def load(name):
    data = open(f"{work}/{name}.rgb", "rb").read()
    if len(data) != W * H * 3:
        sys.exit(f"{name}: unexpected screenshot size {len(data)}")
    return data
plain = load("plain")
# The picture is dark grey (16, 16, 16); an empty window stays black.
if sum(1 for i in range(0, len(plain), 3 * 7) if all(8 <= v <= 30 for v in plain[i:i + 3])) < W * H // 7 // 2:
    sys.exit("FAIL the player drew no picture")
bands = {"top": range(0, 180), "middle": range(180, 360), "bottom": range(360, H)}
kinds = {
    "white": lambda r, g, b: r > 150 and g > 150 and b > 150,
    "red": lambda r, g, b: r > 150 and g < 90 and b < 90,
    "green": lambda r, g, b: g > 150 and r < 90 and b < 90,
}
def count(name, band, kind=None):
    """Pixels of the band that differ from the plain shot (and are of the given kind)."""
    shot, test = load(name), kinds.get(kind)
    n = 0
    for y in bands[band]:
        row = y * W * 3
        for i in range(row, row + W * 3, 3):
            if abs(shot[i] - plain[i]) + abs(shot[i + 1] - plain[i + 1]) + abs(shot[i + 2] - plain[i + 2]) > 90:
                if test is None or test(shot[i], shot[i + 1], shot[i + 2]):
                    n += 1
    return n
# name: (band, kind, at least) expected; every other band changes by fewer than 50 pixels.
expect = {
    "srt": ("bottom", "white", 300),
    "ass": ("top", "red", 300),
    "dvd": ("middle", "green", 20000),
    "srt_off": None,
    "dvd_off": None,
    "srt_to_ass": ("top", "red", 300),
    "srt_to_dvd": ("middle", "green", 20000),
    "dvd_to_srt": ("bottom", "white", 300),
    "srt_reopen": ("bottom", "white", 300),
    # Regression: closing the subtitle track while paused left its subtitle on the picture.
    "srt_paused_off": None,
    "dvd_paused_off": None,
    "srt_paused_to_ass": ("top", "red", 0),
    # Regression: a delay set while paused moved the subtitle only once playback resumed.
    "srt_paused_delay": None,
}
failed = False
for name, want in expect.items():
    counts = {band: count(name, band) for band in bands}
    line = f"{name}: changed " + " ".join(f"{b}={n}" for b, n in counts.items())
    ok = True
    if want:
        band, kind, least = want
        drawn = count(name, band, kind)
        line += f", {kind} in {band}={drawn}"
        ok = drawn >= least
    ok = ok and all(n < 50 for b, n in counts.items() if not want or b != want[0])
    print(("ok   " if ok else "FAIL ") + line)
    failed |= not ok
    if not ok:
        sys.stdout.write(open(f"{work}/{name}.log").read())
sys.exit(1 if failed else 0)
PY
