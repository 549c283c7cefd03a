#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound without visualisation in the main window: while it plays, the view shows its disc (drawn
# by the engine, which owns the window then) with the title and artist beside it, not a black or
# stale picture, nor the idle logo with its Play button that looks stopped.
#   tests/e2e/audio_only_logo.sh BUILD_DIR     (exit 77 = skipped)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source "$(dirname "$0")/../support/e2e_player.sh"
player=$build/pelmora
for tool in xvfb-run import convert python3 ffmpeg; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $player ]] || { echo "skipped: $player not built"; exit 77; }

work=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
e2e_isolated_home "$work"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=20 -metadata title="Concert Pitch Tone" \
  -metadata artist="Tuning Fork" -c:a aac "$work/tone.m4a"

# Three shots 2 s apart; a slow start on a busy machine may still miss the first.
e2e_grab_player "$player" "$work/tone.m4a" "$work" first second third
grep -q 'playback started' "$work/player.out" || { echo "playback did not start:"; cat "$work/player.out"; exit 1; }
for name in second third; do convert "$work/$name.png" "$work/$name.ppm"; done

python3 - "$work" "$(dirname "$0")/../support" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from ppm import pixel, read_ppm

def title_pixels(image):
    # The title's light text (235, 235, 235) right of the disc; the idle logo has none of it.
    count = 0
    for y in range(80, 480):
        for x in range(150, 700):
            r, g, b = pixel(image, x, y)
            count += abs(r - 235) < 8 and abs(g - 235) < 8 and abs(b - 235) < 8
    return count

def logo_pixels(image):
    # The built-in logo's disc (70, 130, 180) inside the view (left of the playlist pane, whose
    # caption has the same colour) of the 960 x 600 window.
    count = 0
    for y in range(80, 480, 2):
        for x in range(10, 700, 2):
            r, g, b = pixel(image, x, y)
            count += abs(r - 70) < 25 and abs(g - 130) < 25 and abs(b - 180) < 25
    return count

work = sys.argv[1]
counts = [logo_pixels(read_ppm(work + "/" + name + ".ppm")) for name in ("second", "third")]
if min(counts) < 300:
    print("no idle logo while the sound plays: %r logo pixels" % counts)
    sys.exit(1)
titles = [title_pixels(read_ppm(work + "/" + name + ".ppm")) for name in ("second", "third")]
if min(titles) < 40:
    print("no title beside the disc while the sound plays: %r text pixels" % titles)
    sys.exit(1)
print("disc and title shown while the sound plays: %r, %r" % (counts, titles))
PY
