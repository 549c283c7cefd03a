#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A dialog closed over a paused picture leaves no image of itself behind: under openbox on Xvfb the
# player pauses a one-colour clip, Ctrl+N opens the network dialog over the video and Escape closes
# it; the screen where the dialog was shows the picture again (regression: the dialog's image
# stayed on the video until the next picture, which a paused player never draws).
#   tests/e2e/dialog_repaint.sh BUILD_DIR     (exit 77 = skipped)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../support/e2e_player.sh
source "$src/tests/support/e2e_player.sh"
e2e_window_work "$build"
ffmpeg -nostdin -v error -f lavfi -i color=c=0x3070c0:size=320x240:rate=10:duration=30 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$work/Clip.mp4" || fail "no clip"

cat > "$work/run.sh" <<'SH'
set -u
exe=$1 work=$2
step() { echo "$*" >> "$work/steps"; }
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
"$exe" "$work/Clip.mp4" > "$work/player.out" 2>&1 &
pid=$!
main=""
for _ in $(seq 100); do main=$(xdotool search --onlyvisible --name " - Pelmora$" 2>/dev/null | head -n 1); [[ -n $main ]] && break; sleep 0.1; done
[[ -n $main ]] || { step "no window"; kill $pid $wm; exit 0; }
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key space
sleep 3  # the "Pause" OSD has gone
import -window root "$work/before.png"
xdotool key ctrl+n
dialog=""
for _ in $(seq 50); do dialog=$(xdotool search --onlyvisible --name "^Network stream$" 2>/dev/null | head -n 1); [[ -n $dialog ]] && break; sleep 0.1; done
if [[ -n $dialog ]]; then
  sleep 1
  xdotool getwindowgeometry --shell "$dialog" > "$work/dialog.geometry"
  import -window root "$work/open.png"
  xdotool key Escape
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^Network stream$" >/dev/null 2>&1 || break; sleep 0.1; done
  sleep 1
  import -window root "$work/closed.png"
  step "dialog shown and closed"
fi
kill "$pid" 2>/dev/null
wait "$pid"
kill $wm
wait $wm 2>/dev/null
SH
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$exe" "$work"
grep -qxF "dialog shown and closed" "$work/steps" 2>/dev/null || fail "the network dialog did not come and go"
for shot in before open closed; do convert "$work/$shot.png" "$work/$shot.ppm" || fail "no $shot screenshot"; done

python3 - "$work" "$src/tests/support" <<'PY' || fail "the dialog's place does not show the picture again"
import sys

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import ppm

geometry = dict(line.strip().split("=", 1) for line in open(f"{work}/dialog.geometry") if "=" in line)
x0, y0 = int(geometry["X"]), int(geometry["Y"])
x1, y1 = x0 + int(geometry["WIDTH"]), y0 + int(geometry["HEIGHT"])
before, opened, closed = (ppm.read_ppm(f"{work}/{name}.ppm") for name in ("before", "open", "closed"))
picture = ppm.pixel(before, (x0 + x1) // 2, (y0 + y1) // 2)


def near(p, q):
    return all(abs(a - b) <= 8 for a, b in zip(p, q))


# The dialog's place where the picture was before it came (the video view, not the bars or the list).
spots = [(x, y) for y in range(y0, y1, 3) for x in range(x0, x1, 3) if near(ppm.pixel(before, x, y), picture)]
covered = sum(1 for x, y in spots if not near(ppm.pixel(opened, x, y), picture))
shown = sum(1 for x, y in spots if near(ppm.pixel(closed, x, y), picture))
print(f"picture {picture}: {len(spots)} spots under the dialog, {covered} covered while open, {shown} the picture after")
ok = picture[2] > 150 and picture[0] < 100 and len(spots) > 500 and covered > len(spots) // 2 and shown == len(spots)
sys.exit(0 if ok else 1)
PY
echo "the picture comes back where a closed dialog was"
