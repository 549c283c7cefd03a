#!/usr/bin/env bash
# Online subtitles end to end: the real window plays a video without subtitles, with the automatic
# search on and English preferred, against a fake subtitle service on 127.0.0.1. The best result
# must be saved as Subs/Movie.srt beside the video, loaded, and its text drawn at the bottom of the
# picture (white pixels in the lower part of the grey video area of a screenshot).
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
exe=$build/pelmora
[[ -x $exe && -f $fixtures/still_long.mp4 ]] || { echo "pelmora or fixtures missing"; exit 77; }
command -v xvfb-run >/dev/null && command -v import >/dev/null || { echo "no xvfb-run or import"; exit 77; }
# The search asks the system for a way out first (a default route).
awk 'NR > 1 && $2 == "00000000" { found = 1 } END { exit !found }' /proc/net/route || { echo "no default route"; exit 77; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_player.sh
source "$src/tests/support/e2e_player.sh"
e2e_isolated_home "$work"
fail() { echo "FAIL: $*"; tail -n 30 "$work/player.out" 2>/dev/null; exit 1; }

mkdir -p "$work/media"
cp "$fixtures/still_long.mp4" "$work/media/Movie.mp4"
python3 "$src/tests/support/fake_subtitle_service.py" --mode xmlrpc --languages tr,en --name Movie.srt \
  --text "ONLINE SUBTITLE" --log "$work/service.log" > "$work/port" &
for _ in $(seq 50); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
[[ -n $port ]] || fail "the fake service did not start"

mkdir -p "$XDG_CONFIG_HOME/Pelmora"
cat > "$XDG_CONFIG_HOME/Pelmora/Pelmora.conf" <<CONF
[v2]
AutoSearchandDownloadSubs=1
LanguagePreferenceSubs=en

[ServiceUrls]
OpenSubtitles=http://127.0.0.1:$port/xml-rpc
CONF

cat > "$work/run.sh" <<'SH'
set -u
exe=$1 work=$2
"$exe" "$work/media/Movie.mp4" > "$work/player.out" 2>&1 &
pid=$!
for _ in $(seq 150); do [[ -f $work/media/Subs/Movie.srt ]] && break; sleep 0.1; done
sleep 1.5
import -window root -depth 8 "rgb:$work/shot.rgb"
kill -TERM "$pid"
wait "$pid"
SH
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$exe" "$work"

[[ -f $work/media/Subs/Movie.srt ]] || fail "no Subs/Movie.srt beside the video"
grep -q "ONLINE SUBTITLE en" "$work/media/Subs/Movie.srt" || fail "Subs/Movie.srt is not the English result"
[[ $(find "$work/media/Subs" -type f | wc -l) -eq 1 ]] || fail "more than one file saved"
grep -q '"method": "SearchSubtitles"' "$work/service.log" || fail "the service was not searched"

python3 - "$work/shot.rgb" <<'PY' || fail "no subtitle text on the picture"
import sys
W, H = 1280, 800
data = open(sys.argv[1], "rb").read()
if len(data) != W * H * 3:
    sys.exit(f"unexpected screenshot size {len(data)}")
def px(x, y):
    i = (y * W + x) * 3
    return data[i], data[i + 1], data[i + 2]
# The grey picture (0x60) locates the video area: the largest connected grey region of a 4-pixel grid.
S = 4
grey = {(x, y) for y in range(0, H, S) for x in range(0, W, S) if all(80 <= v <= 112 for v in px(x, y))}
best, seen = [], set()
for start in grey:
    if start in seen:
        continue
    seen.add(start)
    region, stack = [], [start]
    while stack:
        x, y = stack.pop()
        region.append((x, y))
        for n in ((x + S, y), (x - S, y), (x, y + S), (x, y - S)):
            if n in grey and n not in seen:
                seen.add(n)
                stack.append(n)
    if len(region) > len(best):
        best = region
if len(best) < 2000:
    sys.exit("no grey picture on the screen")
x0, x1 = min(x for x, _ in best), max(x for x, _ in best)
y0, y1 = min(y for _, y in best), max(y for _, y in best)
lower = range(y0 + (y1 - y0) * 3 // 5, y1)
white = sum(1 for y in lower for x in range(x0, x1) if min(px(x, y)) > 200)
print(f"video area {x0},{y0}-{x1},{y1}; white pixels in its lower part: {white}")
sys.exit(0 if white > 150 else 1)
PY
echo "PASS"
