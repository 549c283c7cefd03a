#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A WebVTT file as streaming services deliver it (STYLE, REGION and NOTE blocks, which FFmpeg alone
# reads no cue from): pelmora-play under Xvfb shows its first cue over a still grey picture. A
# screenshot 1.4 s in must differ from one without subtitles in the bottom band only.
set -euo pipefail
build=${1:?build folder}
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
play=$build/tools/pelmora-play
[[ -x $play && -f $fixtures/still.mp4 ]] || { echo "pelmora-play or fixtures missing"; exit 77; }
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/styled.vtt" <<'VTT'
WEBVTT

STYLE
::cue { color: white; background-color: transparent; }
::cue(.loud) { font-weight: bold; }

REGION
id:bottom width:80% lines:2 regionanchor:50%,100% viewportanchor:50%,90%

NOTE Delivered with the video stream

1
00:00:00.500 --> 00:00:05.000
<c.loud>Styled WebVTT</c> cue <i>shows</i>

2
00:00:05.000 --> 00:00:06.000
Second
VTT

# shot NAME [player arguments...]: the 960x540 screen as 8-bit grey, 1.4 s after the player starts.
shot() {
  local name=$1
  shift
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 960x540x24" bash -c '
    out=$1; shift
    "$@" & pid=$!
    sleep 1.4
    ffmpeg -nostdin -loglevel error -y -f x11grab -video_size 960x540 -i "$DISPLAY" -frames:v 1 \
      -f rawvideo -pix_fmt gray "$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true' _ "$work/$name.gray" "$play" "$@" "$fixtures/still.mp4"
}

shot plain
shot styled --sub "$work/styled.vtt"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
W, H = 960, 540
def load(name):
    return open(f"{work}/{name}.gray", "rb").read()
plain = load("plain")
if sum(1 for v in plain if 70 < v < 130) < W * H // 10:
    print("the player draws no picture yet: nothing to compare")
    sys.exit(77)
def changed(name, rows):
    shot = load(name)
    return sum(1 for y in rows for x in range(W) if abs(shot[y * W + x] - plain[y * W + x]) > 60)
bottom, top = range(H * 2 // 3, H), range(0, H // 2)
styled_bottom, styled_top = changed("styled", bottom), changed("styled", top)
print(f"changed pixels: bottom={styled_bottom} top={styled_top}")
sys.exit(0 if styled_bottom > 300 and styled_top < 50 else 1)
PY
