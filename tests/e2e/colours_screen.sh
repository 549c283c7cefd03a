#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same colours everywhere: 1280x720 clips of red, green and blue thirds (limited BT.709,
# full-range BT.709, limited and full-range BT.2020) are played by the development player under
# Xvfb with each renderer; the screen is grabbed while it plays, while it is paused, and paused after
# the window was resized, and a snapshot of the paused picture is saved; the main window, when built,
# plays both BT.709 clips. Each third must agree with ffmpeg's own conversion of the picture within
# 3, and the snapshot with the screen (regressions: the software renderer showed BT.709 red as
# 228,0,0 and green as 17,255,5; full-range BT.709 and BT.2020 went into SDL's YUV textures, which
# drew them with BT.601 or limited BT.709).
#   tests/e2e/colours_screen.sh BUILD_DIR     (exit 77 = skipped)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
play=$build/tools/pelmora-play
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run xwd convert ffmpeg python3 xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $play ]] || { echo "skipped: $play not built"; exit 77; }
# Each clip with the matrix and range ffmpeg is told to read it with.
clips=("rgb709.mp4 bt709 tv" "rgb709full.webm bt709 pc" "rgb2020.webm bt2020 tv" "rgb2020full.webm bt2020 pc")
for clip in "${clips[@]}"; do
  [[ -f $fixtures/${clip%% *} ]] || { echo "fixtures missing: ${clip%% *}"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11

cat > "$work/grab.sh" <<'SH'
set -euo pipefail
play=$1 out=$2
shift 2
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
for input in "$@"; do
  shot=$out-$(basename "${input%.*}")
  "$play" --size 640x360 --at 1.5:pause --at "1.5:snapshot=$shot-snapshot.png" "$input" > "$shot.out" 2>&1 &
  pid=$!
  # While it plays (a slow start may miss the first ones).
  for n in 1 2 3 4; do
    sleep 0.3
    xwd -root -silent | convert xwd:- "$shot-playing$n.ppm"
  done
  sleep 2
  xwd -root -silent | convert xwd:- "$shot-paused.ppm"
  xdotool windowsize "$(xdotool search --name pelmora-play | head -1)" 900 500
  sleep 1.0
  xwd -root -silent | convert xwd:- "$shot-resized.ppm"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  convert "$shot-snapshot.png" "$shot-snapshot.ppm" 2>/dev/null || true
done
kill "$wm" 2>/dev/null || true
SH
inputs=()
for clip in "${clips[@]}"; do inputs+=("$fixtures/${clip%% *}"); done
for renderer in software opengl; do
  SDL_RENDER_DRIVER=$renderer xvfb-run -a -s "-screen 0 1280x720x24 -br" \
    bash "$work/grab.sh" "$play" "$work/$renderer" "${inputs[@]}"
done
# The main window, when built, on both BT.709 clips: half a second apart, the first screens that
# show all three thirds count (its view draws through the same engine with the software renderer).
mainwindow=$build/pelmora
if [[ -x $mainwindow ]]; then
  source "$(dirname "$0")/../support/e2e_player.sh"
  e2e_isolated_home "$work"
  cat > "$work/grab-main.sh" <<'SH'
set -euo pipefail
player=$1 out=$2
shift 2
for input in "$@"; do
  shot=$out-$(basename "${input%.*}")
  "$player" "$input" > "$shot.out" 2>&1 &
  pid=$!
  sleep 1
  for n in 1 2 3 4 5 6; do
    xwd -root -silent | convert xwd:- "$shot-$n.ppm"
    sleep 0.5
  done
  kill -TERM "$pid"
  wait "$pid" || true
done
SH
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/grab-main.sh" "$mainwindow" "$work/main" \
    "$fixtures/rgb709.mp4" "$fixtures/rgb709full.webm"
else
  echo "main window not built: only the development player is checked"
fi
for clip in "${clips[@]}"; do
  read -r file matrix range <<< "$clip"
  ffmpeg -nostdin -hide_banner -loglevel error -y -ss 0.5 -i "$fixtures/$file" -frames:v 1 \
    -vf "scale=in_color_matrix=$matrix:in_range=$range,format=rgb24" "$work/reference-${file%.*}.ppm"
done

python3 - "$work" "$(dirname "$0")/../support" "${clips[@]}" <<'PY'
import os, sys

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import ppm

failures = []
def check(ok, text):
    print(("ok   " if ok else "FAIL ") + text)
    if not ok:
        failures.append(text)

def near(got, wanted):
    return all(g is not None and all(abs(a - b) <= 3 for a, b in zip(g, w)) for g, w in zip(got, wanted))

def thirds(path):
    """Each third's colour: the middle of the run of pixels, a third of the way down, whose
    strongest channel is that third's."""
    shot = ppm.read_ppm(path)
    w, h = shot[0], shot[1]
    row = h // 3
    got = []
    for channel in range(3):
        run = [x for x in range(w)
               if (lambda p: p[channel] > 150 and max(p[i] for i in range(3) if i != channel) < 80)(
                   ppm.pixel(shot, x, row))]
        got.append(ppm.pixel(shot, run[len(run) // 2], row) if run else None)
    return got

for clip in sys.argv[3:]:
    name = os.path.splitext(clip.split()[0])[0]
    reference = ppm.read_ppm(f"{work}/reference-{name}.ppm")
    wanted = [ppm.pixel(reference, x, reference[1] // 2) for x in (214, 640, 1066)]
    print(f"{name}: ffmpeg's conversion {wanted}")
    for renderer in ("software", "opengl"):
        screens = {}
        playing = [got for got in (thirds(f"{work}/{renderer}-{name}-playing{n}.ppm") for n in range(1, 5))
                   if None not in got]
        screens["playing"] = playing[0] if playing else [None] * 3
        for moment in ("paused", "resized"):
            screens[moment] = thirds(f"{work}/{renderer}-{name}-{moment}.ppm")
        for moment in ("playing", "paused", "resized"):
            check(near(screens[moment], wanted), f"{name} {renderer} {moment}: {screens[moment]}")
        snapshot = f"{work}/{renderer}-{name}-snapshot.ppm"
        if not os.path.exists(snapshot):
            check(False, f"{name} {renderer}: no snapshot saved")
            continue
        got = thirds(snapshot)
        check(near(got, wanted) and near(got, screens["paused"]), f"{name} {renderer} snapshot: {got}")
    shots = [f"{work}/main-{name}-{n}.ppm" for n in range(1, 7)]
    if os.path.exists(shots[0]):
        seen = [got for got in map(thirds, filter(os.path.exists, shots)) if None not in got]
        check(bool(seen) and near(seen[0], wanted), f"{name} main window: {seen[0] if seen else None}")
sys.exit(1 if failures else 0)
PY
