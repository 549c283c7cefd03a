#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The development player shows pictures: under Xvfb it plays the colour bars and the rotated clip,
# the screen is grabbed while they play, and colours are checked at the places they belong.
#   tests/e2e/picture.sh BUILD_DIR     (exit 77 = skipped)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
play=$build/tools/pelmora-play
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run xwd convert ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $play ]] || { echo "skipped: $play not built"; exit 77; }
[[ -f $fixtures/bars.mp4 && -f $fixtures/rotated.mp4 ]] || { echo "fixtures missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11  # as the player sets it; SDL must not pick an offscreen driver

# Plays $1 and grabs the whole screen into $2 after $3 seconds; the player must then end cleanly.
cat > "$work/grab.sh" <<'SH'
set -euo pipefail
play=$1 input=$2 shot=$3 after=$4
"$play" "$input" > "$shot.out" 2>&1 &
pid=$!
sleep "$after"
xwd -root -silent | convert xwd:- "$shot"
wait "$pid" || { echo "player failed on $input:"; cat "$shot.out"; exit 1; }
grep -q '^stats: shown=[1-9]' "$shot.out" || { echo "no picture shown for $input:"; cat "$shot.out"; exit 1; }
SH
xvfb-run -a -s "-screen 0 1280x720x24 -br" bash -c '
  set -e
  bash "$1/grab.sh" "$2" "$3/bars.mp4" "$1/bars.ppm" 1.5
  bash "$1/grab.sh" "$2" "$3/rotated.mp4" "$1/rotated.ppm" 1.0
' grab "$work" "$play" "$fixtures"

# The rotated clip is compared with ffmpeg's pictures of the same moment, stretched to the window as
# the player shows it (aspect mode "Fit to window"): turned by the display matrix, and not turned.
python3 - "$work" "$fixtures" "$(dirname "$0")/../support" <<'PY'
import subprocess, sys

work, fixtures = sys.argv[1:3]
sys.path.insert(0, sys.argv[3])
import ppm

def read_ppm(path):
    """(width, height, pixel at x, y) of a screenshot."""
    image = ppm.read_ppm(path)
    return image[0], image[1], lambda x, y: ppm.pixel(image, x, y)

failures = []
def check(ok, text):
    print(("ok   " if ok else "FAIL ") + text)
    if not ok:
        failures.append(text)

# Colour bars: white, yellow, cyan, green, magenta, red, blue, black from left to right.
w, h, px = read_ppm(f"{work}/bars.ppm")
lit = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if max(px(x, y)) > 60]
check(bool(lit), "the bars are on screen")
if not lit:
    sys.exit(1)
left, right = min(x for x, _ in lit), max(x for x, _ in lit) + 2
top, bottom = min(y for _, y in lit), max(y for _, y in lit) + 2
width = (right - left) * 8 / 7  # the black bar on the right is not lit
height = bottom - top
print(f"picture at {left},{top} size {width:.0f}x{height}")
bars = [("white", (255, 255, 255)), ("yellow", (255, 255, 0)), ("cyan", (0, 255, 255)), ("green", (0, 255, 0)),
        ("magenta", (255, 0, 255)), ("red", (255, 0, 0)), ("blue", (0, 0, 255)), ("black", (0, 0, 0))]
for i, (name, want) in enumerate(bars):
    x, y = int(left + (i + 0.5) * width / 8), top + height // 2
    got = px(x, y)
    check(all(abs(a - b) <= 48 for a, b in zip(got, want)), f"{name} bar at {x},{y}: {got}")
for y in (top + 3, bottom - 4):
    got = px(int(left + width / 16), y)
    check(min(got) > 200, f"white bar reaches row {y}: {got}")

# The rotated clip fills the same window: compare the grab with the references.
win = (round(left), top, round(width), height)
def reference(name, before_input, vf, at):
    out = f"{work}/{name}-{at}.ppm"
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + before_input +
                   ["-ss", str(at), "-i", f"{fixtures}/rotated.mp4", "-frames:v", "1",
                    "-vf", vf + f"scale={win[2]}:{win[3]}", out], check=True)
    return read_ppm(out)[2]
_, _, shot = read_ppm(f"{work}/rotated.ppm")
def distance(ref_px):
    total, n = 0, 0
    for y in range(8, win[3] - 8, 6):
        for x in range(8, win[2] - 8, 6):
            total += sum(abs(p - q) for p, q in zip(shot(win[0] + x, win[1] + y), ref_px(x, y)))
            n += 1
    return total / n
lit = sum(max(shot(win[0] + x, win[1] + win[3] // 2)) > 60 for x in range(0, win[2], 8))
check(lit > win[2] // 16, "the rotated clip is on screen")
# The grab's moment is known only roughly under load: the nearest of several moments counts.
moments = (0.6, 0.8, 1.0, 1.2, 1.4)
def nearest(name, before_input, vf):
    return min(distance(reference(name, before_input, vf, at)) for at in moments)
turned = nearest("turned", [], "")  # ffmpeg turns by the display matrix itself
unturned = nearest("unturned", ["-noautorotate"], "")
clockwise = nearest("clock", ["-noautorotate"], "transpose=clock,")
counter = nearest("cclock", ["-noautorotate"], "transpose=cclock,")
print(f"rotated clip: distance to turned {turned:.1f}, unturned {unturned:.1f}, "
      f"clockwise {clockwise:.1f}, counter-clockwise {counter:.1f}")
check(turned * 2 < min(unturned, max(clockwise, counter)), "the rotated clip is shown turned by its display matrix")
sys.exit(1 if failures else 0)
PY
