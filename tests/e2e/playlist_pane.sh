#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The playlist pane in the main window under Xvfb: `pelmora list.m3u` on screen:
# the pane at the right shows three rows, the playing one in its own colour (screenshot kept in
# BUILD/e2e-shots).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source "$(dirname "$0")/../support/e2e_player.sh"
player=$build/pelmora
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run import convert python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $player ]] || { echo "skipped: not built"; exit 77; }
[[ -f $fixtures/long.mp4 ]] || { echo "fixtures missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
e2e_isolated_home "$work"

printf '%s\n' "$fixtures/long.mp4" "$fixtures/small.mp4" "$fixtures/audio_only.wav" > "$work/list.m3u"
e2e_grab_player "$player" "$work/list.m3u" "$work" shot
mkdir -p "$build/e2e-shots"
cp "$work/shot.png" "$build/e2e-shots/playlist_pane.png"
convert "$work/shot.png" "$work/shot.ppm"

# The window sits at the top left (no window manager); the pane docks at its right quarter.
python3 - "$work/shot.ppm" "$(dirname "$0")/../support" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from ppm import pixel, read_ppm
image = read_ppm(sys.argv[1])
# One column of the pane, in an empty cell area (right of the numbers in the "#" column).
column = [pixel(image, 780, y) for y in range(80, 600)]  # below the search box and the header
current = sum(1 for p in column if p == (240, 248, 255))
white = sum(1 for p in column if p == (255, 255, 255))
background = sum(1 for p in column if p == (255, 250, 250))
print(f"pane column: current row {current} px, white rows {white} px, list background {background} px")
ok = 40 <= current <= 50 and 80 <= white <= 100 and background > 100
sys.exit(0 if ok else 1)
PY
echo "playlist pane docked with its rows"
