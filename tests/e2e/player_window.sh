#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player itself under Xvfb: `pelmora clip` shows the video in the main window with the control
# bar beneath, and the elapsed-time label advances (two screenshots compared).
#   tests/e2e/player_window.sh BUILD_DIR     (exit 77 = skipped)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source "$(dirname "$0")/../support/e2e_player.sh"
player=$build/pelmora
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run import convert python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $player ]] || { echo "skipped: $player not built"; exit 77; }
[[ -f $fixtures/long.mp4 ]] || { echo "fixtures missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
e2e_isolated_home "$work"

e2e_grab_player "$player" "$fixtures/long.mp4" "$work" first second
grep -q 'playback started' "$work/player.out" || { echo "playback did not start:"; cat "$work/player.out"; exit 1; }
convert "$work/first.png" "$work/first.ppm"
convert "$work/second.png" "$work/second.ppm"

# The window sits at the top left (no window manager), 960 x 600: menu bar, view, control bar
# (76 high: seek bar and times above, buttons below) and status bar.
python3 - "$work" "$(dirname "$0")/../support" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from ppm import pixel, read_ppm

work = sys.argv[1]
first, second = read_ppm(work + "/first.ppm"), read_ppm(work + "/second.ppm")
failures = []

# Video: the test picture's many colours across the middle of the view, not the black idle view.
row = [pixel(first, x, 270) for x in range(200, 760, 4)]
colours = {p for p in row}
coloured = [p for p in row if max(p) - min(p) > 60]
if len(colours) < 8 or len(coloured) < 10:
    failures.append("no video in the view: %d colours, %d coloured pixels" % (len(colours), len(coloured)))

# Control bar beneath the view: light bar background right under the picture.
bar = [pixel(first, x, 565) for x in range(300, 380)]
light = [p for p in bar if min(p) > 150]
if len(light) < len(bar) // 2:
    failures.append("no control bar beneath the view: %r" % bar[:4])

# The elapsed-time label (left of the seek bar) changed between the two screenshots.
changed = sum(pixel(first, x, y) != pixel(second, x, y) for x in range(0, 66) for y in range(504, 524))
dark = sum(min(pixel(first, x, y)) < 100 for x in range(0, 66) for y in range(504, 524))
if dark < 10:
    failures.append("no elapsed-time text")
if changed < 5:
    failures.append("the elapsed time did not advance")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("video, control bar and advancing time label present")
PY
