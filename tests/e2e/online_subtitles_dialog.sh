#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The online subtitles window end to end: the real window plays a video without subtitles, the
# automatic search off, against fake services on 127.0.0.1 (OpenSubtitles, SubDB, podnapisi,
# turkcealtyazi). Ctrl+D must open "Online subtitles" and search every enabled service; a click on
# the "Downloads" header sorts by number (1000 before 900 before 200 before 95); Enter on the first
# row downloads it, and its text must be saved beside the video and drawn on the picture.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
exe=$build/pelmora
[[ -x $exe && -f $fixtures/still_long.mp4 ]] || { echo "pelmora or fixtures missing"; exit 77; }
command -v xvfb-run >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null ||
  { echo "no xvfb-run, import or xdotool"; exit 77; }
# shellcheck source=../support/e2e_player.sh
source "$src/tests/support/e2e_player.sh"
e2e_online_subtitles_work "$fixtures"

python3 "$src/tests/support/fake_subtitle_service.py" --mode xmlrpc --languages en --name Movie.srt \
  --text "OPEN SUBTITLE" --log "$work/service.log" > "$work/port" &
python3 "$src/tests/support/fake_web_subtitles.py" --log "$work/web.log" > "$work/webport" &
for _ in $(seq 50); do [[ -s $work/port && -s $work/webport ]] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
web=$(head -n 1 "$work/webport")
[[ -n $port && -n $web ]] || fail "the fake services did not start"

mkdir -p "$XDG_CONFIG_HOME/Pelmora"
cat > "$XDG_CONFIG_HOME/Pelmora/Pelmora.conf" <<CONF
[v2]
AutoSearchandDownloadSubs=0
LanguagePreferenceSubs=en
SubsSubtitleProviders=<|OpenSubtitles|||1|1|><|podnapisi|||1|0|><|SubDB|||1|1|><|turkcealtyazi|||1|0|>

[ServiceUrls]
OpenSubtitles=http://127.0.0.1:$port/xml-rpc
SubDB=http://127.0.0.1:$web/subdb
podnapisi=http://127.0.0.1:$web/podnapisi
turkcealtyazi=http://127.0.0.1:$web/turk

[SubtitleDownloadDlg]
SubtitleColWidth=300,80,100,50,40,50,40,250,100,
CONF

cat > "$work/run.sh" <<'SH'
set -u
exe=$1 work=$2
"$exe" "$work/media/Movie.mp4" > "$work/player.out" 2>&1 &
pid=$!
main=""
for _ in $(seq 100); do main=$(xdotool search --onlyvisible --pid "$pid" --name "Pelmora" 2>/dev/null | head -n 1); [[ -n $main ]] && break; sleep 0.1; done
sleep 2
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool mousemove --window "$main" 200 200
xdotool key --clearmodifiers ctrl+d
dialog=""
for _ in $(seq 50); do dialog=$(xdotool search --onlyvisible --name "^Online subtitles$" 2>/dev/null | head -n 1); [[ -n $dialog ]] && break; sleep 0.1; done
echo "dialog=$dialog" > "$work/dialog"
# Every service answers; the threads start 250 ms apart.
for _ in $(seq 100); do grep -q "turk/mov" "$work/web.log" 2>/dev/null && grep -q "podnapisi/ppodnapisi" "$work/web.log" && break; sleep 0.1; done
sleep 2
if [[ -n $dialog ]]; then
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  # The "Downloads" header: the widths before it are 300, 80, 100, 50 and 40 pixels.
  xdotool mousemove --window "$dialog" 595 10 click 1
  sleep 0.5
  xdotool mousemove --window "$dialog" 150 25 click 1
  sleep 0.3
  xdotool key Return
fi
for _ in $(seq 100); do [[ -n $(ls "$work/media/Subs" 2>/dev/null) ]] && break; sleep 0.1; done
# The window hides on Escape and leaves the picture free.
[[ -n $dialog ]] && xdotool key Escape
sleep 2
import -window root -depth 8 "rgb:$work/shot.rgb"
kill -TERM "$pid"
wait "$pid"
SH
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$exe" "$work"

grep -q "dialog=[0-9]" "$work/dialog" || fail "Ctrl+D showed no \"Online subtitles\" window"
grep -q '"method": "SearchSubtitles"' "$work/service.log" || fail "OpenSubtitles was not searched"
for request in "GET /subdb/?action=search" "GET /podnapisi/ppodnapisi/search" "GET /turk/mov/1/movie.html"; do
  grep -qF "$request" "$work/web.log" || fail "no request $request"
done
saved=$(grep -l "SUBTITLE" "$work/media/Subs/"* 2>/dev/null)
[[ -n $saved ]] || fail "nothing was saved beside the video"
grep -q "TOP SUBTITLE" $saved || fail "the first row after sorting by downloads was not the most downloaded: $(cat $saved)"

python3 "$src/tests/support/grey_picture_subtitle.py" "$work/shot.rgb" || fail "no subtitle text on the picture"
echo "PASS"
