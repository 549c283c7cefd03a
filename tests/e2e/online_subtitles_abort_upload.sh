#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The online subtitle windows against fake services on 127.0.0.1, on the real window:
# 1. every service stalls: "Abort" during the search must give the button back as "Refresh", and
#    pressing it must search again;
# 2. a video with its subtitle file beside it: Ctrl+U opens "Upload subtitle" and "Send" uploads the
#    file to the services that take uploads (SubDB here).
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
exe=$build/pelmora
[[ -x $exe && -f $fixtures/still_long.mp4 ]] || { echo "pelmora or fixtures missing"; exit 77; }
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool"; exit 77; }
# shellcheck source=../support/e2e_player.sh
source "$src/tests/support/e2e_player.sh"
e2e_online_subtitles_work "$fixtures"

printf '1\n00:00:00,000 --> 00:00:30,000\nMY OWN SUBTITLE\n\n' > "$work/media/Movie.srt"
python3 "$src/tests/support/fake_web_subtitles.py" --stall 30 --log "$work/stalled.log" > "$work/stalledport" &
python3 "$src/tests/support/fake_web_subtitles.py" --log "$work/web.log" > "$work/webport" &
for _ in $(seq 50); do [[ -s $work/stalledport && -s $work/webport ]] && break; sleep 0.1; done
stalled=$(head -n 1 "$work/stalledport")
web=$(head -n 1 "$work/webport")
[[ -n $stalled && -n $web ]] || fail "the fake services did not start"

config() {
  mkdir -p "$XDG_CONFIG_HOME/Pelmora"
  cat > "$XDG_CONFIG_HOME/Pelmora/Pelmora.conf" <<CONF
[v2]
AutoSearchandDownloadSubs=0
LanguagePreferenceSubs=en
SubsSubtitleProviders=<|OpenSubtitles|||0|0|><|podnapisi|||1|0|><|SubDB|||1|1|><|turkcealtyazi|||1|0|>

[ServiceUrls]
SubDB=http://127.0.0.1:$1/subdb
podnapisi=http://127.0.0.1:$1/podnapisi
turkcealtyazi=http://127.0.0.1:$1/turk
CONF
}

cat > "$work/run.sh" <<'SH'
set -u
exe=$1 work=$2 phase=$3
"$exe" "$work/media/Movie.mp4" > "$work/player-$phase.out" 2>&1 &
pid=$!
main=""
for _ in $(seq 100); do main=$(xdotool search --onlyvisible --pid "$pid" --name "Pelmora" 2>/dev/null | head -n 1); [[ -n $main ]] && break; sleep 0.1; done
sleep 2
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool mousemove --window "$main" 200 200
if [[ $phase == abort ]]; then
  xdotool key --clearmodifiers ctrl+d
  for _ in $(seq 50); do dialog=$(xdotool search --onlyvisible --name "^Online subtitles$" 2>/dev/null | head -n 1); [[ -n $dialog ]] && break; sleep 0.1; done
  for _ in $(seq 50); do [[ $(grep -c "GET /podnapisi/ppodnapisi/search" "$work/stalled.log" 2>/dev/null) -ge 1 ]] && break; sleep 0.1; done
  sleep 1
  # "Abort" and "Refresh" share the place at the left of the button row.
  xdotool mousemove --window "$dialog" 45 380 click 1
  sleep 1.5
  xdotool mousemove --window "$dialog" 45 380 click 1
  for _ in $(seq 50); do [[ $(grep -c "GET /podnapisi/ppodnapisi/search" "$work/stalled.log") -ge 2 ]] && break; sleep 0.1; done
else
  xdotool key --clearmodifiers ctrl+u
  for _ in $(seq 50); do dialog=$(xdotool search --onlyvisible --name "^Upload subtitle$" 2>/dev/null | head -n 1); [[ -n $dialog ]] && break; sleep 0.1; done
  echo "upload=${dialog:-}" > "$work/upload"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool mousemove --window "$dialog" 300 150
  xdotool key Return
  for _ in $(seq 50); do grep -q "POST /subdb/?action=upload" "$work/web.log" 2>/dev/null && break; sleep 0.1; done
  sleep 0.5
fi
kill -TERM "$pid"
wait "$pid"
SH

config "$stalled"
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$exe" "$work" abort
searches=$(grep -c "GET /podnapisi/ppodnapisi/search" "$work/stalled.log")
[[ $searches -ge 2 ]] || fail "after Abort the button did not search again as Refresh ($searches searches)"

config "$web"
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$exe" "$work" upload
grep -q "upload=[0-9]" "$work/upload" || fail "Ctrl+U showed no \"Upload subtitle\" window"
grep -q "POST /subdb/?action=upload" "$work/web.log" || fail "Send did not upload to SubDB"
echo "PASS"
