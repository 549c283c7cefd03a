#!/usr/bin/env bash
# Sound without visualisation in the main window: while it plays, the view shows the idle logo
# (drawn by the engine, which owns the window then), not a black or stale picture.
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
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=20 -c:a aac "$work/tone.m4a"

# Three shots 2 s apart; a slow start on a busy machine may still miss the first.
e2e_grab_player "$player" "$work/tone.m4a" "$work" first second third
grep -q 'playback started' "$work/player.out" || { echo "playback did not start:"; cat "$work/player.out"; exit 1; }
for name in second third; do convert "$work/$name.png" "$work/$name.ppm"; done

python3 - "$work" "$(dirname "$0")/../support" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from ppm import pixel, read_ppm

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
print("idle logo shown while the sound plays: %r" % counts)
PY
