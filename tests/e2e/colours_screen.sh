#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same colours everywhere: a 1280x720 BT.709 clip of red, green and blue thirds is played by the
# development player under Xvfb with each renderer; the screen is grabbed while it plays, while it
# is paused, and paused after the window was resized. Each third must agree with ffmpeg's own
# conversion of the picture within 3 (regression: the software renderer showed BT.709 red as
# 228,0,0 and green as 17,255,5).
#   tests/e2e/colours_screen.sh BUILD_DIR     (exit 77 = skipped)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
play=$build/tools/pelmora-play
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run xwd convert ffmpeg python3 xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $play ]] || { echo "skipped: $play not built"; exit 77; }
[[ -f $fixtures/rgb709.mp4 ]] || { echo "fixtures missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11

cat > "$work/grab.sh" <<'SH'
set -euo pipefail
play=$1 input=$2 out=$3
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
"$play" --size 640x360 --at 1.0:pause "$input" > "$out.out" 2>&1 &
pid=$!
sleep 0.8
xwd -root -silent | convert xwd:- "$out-playing.ppm"
sleep 1.2
xwd -root -silent | convert xwd:- "$out-paused.ppm"
xdotool windowsize "$(xdotool search --name pelmora-play | head -1)" 900 500
sleep 1.0
xwd -root -silent | convert xwd:- "$out-resized.ppm"
kill "$pid" "$wm" 2>/dev/null || true
SH
for renderer in software opengl; do
  SDL_RENDER_DRIVER=$renderer xvfb-run -a -s "-screen 0 1280x720x24 -br" \
    bash "$work/grab.sh" "$play" "$fixtures/rgb709.mp4" "$work/$renderer"
done
ffmpeg -nostdin -hide_banner -loglevel error -y -ss 0.5 -i "$fixtures/rgb709.mp4" -frames:v 1 \
  -vf "scale=in_color_matrix=bt709:in_range=tv,format=rgb24" "$work/reference.ppm"

python3 - "$work" "$(dirname "$0")/../support" <<'PY'
import sys

work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import ppm

failures = []
def check(ok, text):
    print(("ok   " if ok else "FAIL ") + text)
    if not ok:
        failures.append(text)

reference = ppm.read_ppm(f"{work}/reference.ppm")
wanted = [ppm.pixel(reference, x, 360) for x in (214, 640, 1066)]
print(f"ffmpeg's conversion: {wanted}")
for renderer in ("software", "opengl"):
    for moment in ("playing", "paused", "resized"):
        shot = ppm.read_ppm(f"{work}/{renderer}-{moment}.ppm")
        w, h = shot[0], shot[1]
        row = h // 3
        # Each third: the middle of the run of pixels whose strongest channel is that third's.
        got = []
        for channel in range(3):
            run = [x for x in range(w)
                   if (lambda p: p[channel] > 150 and max(p[i] for i in range(3) if i != channel) < 80)(
                       ppm.pixel(shot, x, row))]
            got.append(ppm.pixel(shot, run[len(run) // 2], row) if run else None)
        check(all(g is not None and all(abs(a - b) <= 3 for a, b in zip(g, r)) for g, r in zip(got, wanted)),
              f"{renderer} {moment}: {got}")
sys.exit(1 if failures else 0)
PY
