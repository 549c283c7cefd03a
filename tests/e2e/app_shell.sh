#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The application shell under Xvfb: main window titled "Pelmora" (screenshot), SIGTERM quits
# cleanly with the settings saved, --help, a second start forwarding to the first, stale socket.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
exe=$build/pelmora
[[ -x $exe ]] || { echo "no $exe"; exit 77; }
command -v xvfb-run >/dev/null && command -v xwininfo >/dev/null || { echo "xvfb-run/xwininfo missing"; exit 77; }

if [[ -z ${PELMORA_E2E_INNER:-} ]]; then
  export PELMORA_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

root=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$root"' EXIT
export HOME=$root XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data XDG_RUNTIME_DIR=$root/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
conf=$XDG_CONFIG_HOME/Pelmora/Pelmora.conf
shots=$build/e2e-shots
mkdir -p "$shots"
fail() { echo "FAIL: $*"; tail -n 20 "$root"/*.log 2>/dev/null; exit 1; }

window_count() { xwininfo -root -tree 2>/dev/null | grep -c '"Pelmora"'; }
wait_for_window() {
  for _ in $(seq 1 100); do [[ $(window_count) -ge 1 ]] && return 0; sleep 0.1; done
  return 1
}

# --help prints the switches and exits 0 without a display.
out=$(DISPLAY= "$exe" --help) || fail "--help exit code"
grep -q '/sub:' <<<"$out" && grep -q '/vol:' <<<"$out" || fail "--help lists no switches"

# First start: window titled Pelmora; SIGTERM ends it cleanly and saves the settings.
"$exe" >"$root/first.log" 2>&1 &
pid=$!
wait_for_window || fail "no window titled Pelmora"
sleep 0.5
shot=$shots/app_shell_main_window.png
if import -window root "$shot" 2>/dev/null; then
  # The window sits at 0,0 (no window manager): its own steel-blue caption on top, black video
  # view at the left (the playlist pane docks at the right), the dark grey control bar below.
  pixel() { convert "$shot" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$1+$2" info:- 2>/dev/null; }
  [[ $(pixel 40 300) == 0,0,0 ]] || fail "video view is not black: $(pixel 40 300)"
  [[ $(pixel 300 12) == 70,130,180 ]] || fail "no caption on top: $(pixel 300 12)"
  [[ $(pixel 200 545) == 105,105,105 ]] || fail "no control bar under the view: $(pixel 200 545)"
fi
kill -TERM $pid
wait $pid; rc=$?
[[ $rc -eq 15 ]] || fail "SIGTERM exit code $rc"
[[ -f $conf ]] || fail "settings not saved at SIGTERM"
grep -q '^nVolume=128' "$conf" || fail "settings file lacks nVolume"
[[ $(stat -c %a "$conf") == 600 ]] || fail "settings file mode $(stat -c %a "$conf")"
[[ -f $XDG_DATA_HOME/Pelmora/Pelmora.sqlite ]] || fail "database not created"

# One instance: a second start hands its arguments to the first (1027) and shows no window.
printf '[Pelmora]\nOneInstance=1\n' >"$XDG_DATA_HOME/Pelmora/Pelmora.ini"
media=$root/clip.mp4
: >"$media"
"$exe" >"$root/first.log" 2>&1 &
pid=$!
wait_for_window || fail "first instance shows no window"
(cd "$root" && timeout 20 "$exe" clip.mp4 /vol:77 >"$root/second.log" 2>&1) || fail "second start failed"
sleep 0.3
[[ $(window_count) -eq 1 ]] || fail "second start opened a window"
grep -q 'command line of a later start: 3 arguments' "$root/first.log" || fail "first instance got no 1027"
grep -q "open media: $media" "$root/first.log" || fail "forwarded relative path not made absolute"
kill -TERM $pid; wait $pid
grep -q '^nVolume=77' "$conf" || fail "forwarded volume not applied"
grep -q "^File1=$media" "$conf" || fail "forwarded media not in the recent list"

# A socket left behind by a killed first instance does not block the next start.
"$exe" >/dev/null 2>&1 &
pid=$!
wait_for_window || fail "no window"
kill -KILL $pid; wait $pid 2>/dev/null
[[ -S $XDG_RUNTIME_DIR/Pelmora.sock ]] || fail "expected a stale socket after SIGKILL"
"$exe" >"$root/third.log" 2>&1 &
pid=$!
wait_for_window || fail "start after a crash shows no window"
kill -TERM $pid; wait $pid; rc=$?
[[ $rc -eq 15 ]] || fail "exit code after takeover $rc"
echo "PASS"
