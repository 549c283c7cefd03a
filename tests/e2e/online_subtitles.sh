#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# shellcheck source=../support/e2e_player.sh
source "$src/tests/support/e2e_player.sh"
e2e_online_subtitles_work "$fixtures"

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

python3 "$src/tests/support/grey_picture_subtitle.py" "$work/shot.rgb" || fail "no subtitle text on the picture"
echo "PASS"
