#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's keys and playlist after some use, on a real X server under a window manager
# (openbox), keys typed with xdotool into the focused window:
# - after a click in the playlist, F enters and F leaves full screen; letters (T, M) and the
#   second speed key "]" still work after it; Help > Keyboard shortcuts opens its window; Ctrl+Q quits;
# - the file given on the command line is listed (saved playlist) and its row is marked playing;
# - the next start resumes where Ctrl+Q left it and the OSD says so.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../support/e2e_player.sh
source "$src/tests/support/e2e_player.sh"
e2e_window_work "$build"
# A minute: long enough that a jump of 10 s and back stays far from the end.
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x120:rate=10:duration=60 -f lavfi -i sine=duration=60 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$work/Clip.mp4" || fail "no clip"

cat > "$work/run.sh" <<'SH'
set -u
exe=$1 work=$2
step() { echo "$*" >> "$work/steps"; }
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
main_of() {
  local w=""
  for _ in $(seq 100); do w=$(xdotool search --onlyvisible --name " - Pelmora$" 2>/dev/null | head -n 1); [[ -n $w ]] && break; sleep 0.1; done
  echo "$w"
}
size_of() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^(WIDTH|HEIGHT)=/ { printf "%s%s", $2, ($1 == "WIDTH" ? "x" : "") }'; }
wait_size() {  # window wanted-size(=) or not(!)
  for _ in $(seq 50); do
    local s; s=$(size_of "$1")
    if [[ $2 == "=" && $s == "1280x800" ]] || [[ $2 == "!" && $s != "1280x800" ]]; then return 0; fi
    sleep 0.1
  done
  return 1
}
osd_says() {  # the OSD window's title
  for _ in $(seq 50); do xdotool search --name "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
click_list() {  # the first row of the playlist pane, docked at the window's right
  local size w; size=$(size_of "$1"); w=${size%x*}
  xdotool mousemove --window "$1" $((w - 120)) 134 click 1
  sleep 0.3
}

"$exe" "$work/Clip.mp4" > "$work/player.out" 2>&1 &
pid=$!
main=$(main_of "$pid")
[[ -n $main ]] || { step "no window"; kill $wm; exit 0; }
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null
click_list "$main"
xdotool key f
wait_size "$main" "=" && step "full screen after a list click"
xdotool key f
wait_size "$main" "!" && step "F left full screen"
xdotool key t
osd_says "^Shuffle on$" && step "T after full screen"
click_list "$main"
xdotool key m
osd_says "^Mute on$" && step "M after a second list click"
xdotool key bracketright
osd_says "^Playback speed: 1.05X$" && step "] speeds up"
xdotool key BackSpace
osd_says "^Playback speed: 1.00X$" && step "Backspace normal speed"
import -window "$main" "$work/pane.png"
xdotool key Right
sleep 1
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { step "ctrl+q left it running"; kill "$pid"; }
wait "$pid"
step "exit $?"

"$exe" "$work/Clip.mp4" > "$work/player2.out" 2>&1 &
pid=$!
main=$(main_of "$pid")
osd_says "^Resumed at 00:00:[1-3][0-9]$" && step "resume OSD"
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+h
sleep 0.5
xdotool key k
for _ in $(seq 50); do xdotool search --onlyvisible --name "^Keyboard shortcuts$" >/dev/null 2>&1 && { step "shortcuts window"; break; }; sleep 0.1; done
xdotool key Escape
sleep 0.5
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid"
kill $wm
wait $wm 2>/dev/null
SH
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$exe" "$work"

for expected in "full screen after a list click" "F left full screen" "T after full screen" \
  "M after a second list click" "] speeds up" "Backspace normal speed" "exit 0" "resume OSD" "shortcuts window"; do
  grep -qxF "$expected" "$work/steps" 2>/dev/null || fail "missing: $expected"
done
conf=$XDG_CONFIG_HOME/Pelmora/Pelmora.conf
grep -q '^VolumeMute=1' "$conf" || fail "mute was not kept"
grep -q '^Shuffle=1' "$conf" || fail "shuffle was not kept"
# The saved playlist lists the file of the command line.
grep -q "saved playlist: 1 entries" "$work/player2.out" || fail "the command line's file is not in the saved playlist"
# Its row is marked playing: the current entry's background in the pane (right of the window).
convert "$work/pane.png" "$work/pane.ppm"
python3 - "$work/pane.ppm" "$src/tests/support" <<'PY' || fail "no playing row in the pane"
import sys
sys.path.insert(0, sys.argv[2])
from ppm import pixel, read_ppm
image = read_ppm(sys.argv[1])
width, height, _ = image
column = [pixel(image, width - 40, y) for y in range(40, height - 60)]
current = sum(1 for p in column if p == (240, 248, 255))
print(f"current row {current} px")
sys.exit(0 if current >= 10 else 1)
PY
echo "keys, playlist and resume in the window under a window manager"
