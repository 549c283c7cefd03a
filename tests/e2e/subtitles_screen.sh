#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Subtitles on screen: pelmora-play under Xvfb shows a still grey picture with an external SRT; a
# screenshot 1.4 s in must differ from one without subtitles in the bottom band only; a bigger
# size draws more; a delay that moves the time before the first cue draws nothing.
set -euo pipefail
build=${1:?build folder}
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
play=$build/tools/pelmora-play
[[ -x $play && -f $fixtures/still.mp4 ]] || { echo "pelmora-play or fixtures missing"; exit 77; }
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
shot text --sub "$fixtures/subs.srt"
shot big --sub "$fixtures/subs.srt" --sub-size 30
shot early --sub "$fixtures/subs.srt" --sub-delay -1200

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
text_bottom, text_top = changed("text", bottom), changed("text", top)
big_bottom = changed("big", bottom)
early_bottom = changed("early", bottom)
print(f"changed pixels: text bottom={text_bottom} top={text_top}, size 30 bottom={big_bottom}, "
      f"delay -1200 bottom={early_bottom}")
ok = text_bottom > 300 and text_top < 50 and big_bottom > 1.5 * text_bottom and early_bottom < 50
sys.exit(0 if ok else 1)
PY
