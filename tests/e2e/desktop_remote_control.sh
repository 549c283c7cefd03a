#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player on a private session bus under Xvfb: its remote control (play, pause, seek, skip, stop,
# status and metadata, with the change signals), its launcher-entry progress, and several files
# handed to the running player by a second start (as a file manager does through the desktop entry).
#   tests/e2e/desktop_remote_control.sh BUILD_DIR     (exit 77 = skipped)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
source "$(dirname "$0")/../support/e2e_player.sh"
player=$build/pelmora
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run dbus-run-session gdbus dbus-monitor; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[[ -x $player ]] || { echo "skipped: $player not built"; exit 77; }
[[ -f $fixtures/desktop_3.mp4 ]] || { echo "skipped: no desktop fixtures"; exit 77; }

if [[ -z ${PELMORA_E2E_INNER:-} ]]; then
  export PELMORA_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
e2e_isolated_home "$work"
mkdir -p "$XDG_DATA_HOME/Pelmora"
printf '[Pelmora]\nOneInstance=1\n' > "$XDG_DATA_HOME/Pelmora/Pelmora.ini"
fail() { echo "FAIL: $*"; tail -n 20 "$work/player.out" 2>/dev/null; exit 1; }

mpris() { gdbus call --session -d org.mpris.MediaPlayer2.pelmora -o /org/mpris/MediaPlayer2 -m "$@" 2>&1; }
player_call() { mpris "org.mpris.MediaPlayer2.Player.$1" "${@:2}" >/dev/null || fail "$1 refused"; }
prop() { mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
position() { prop Position | sed -n 's/.*int64 \([0-9-]*\).*/\1/p'; }
status() { prop PlaybackStatus | sed -n "s/.*'\(.*\)'.*/\1/p"; }
metadata() { prop Metadata; }
wait_until() {  # DESCRIPTION COMMAND...: up to 10 s for COMMAND to succeed
  local what=$1
  shift
  for _ in $(seq 1 100); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
status_is() { [[ $(status) == "$1" ]]; }
title_is() { grep -q "'xesam:title': <'$1'>" <<<"$(metadata)"; }
# (grep -q reads from here-strings: at the end of a pipe it would cut the pipe short, a failure under pipefail.)

dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',path='/org/mpris/MediaPlayer2'" \
  "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked'" \
  "type='signal',interface='com.canonical.Unity.LauncherEntry'" > "$work/signals.log" 2>&1 &

"$player" "$fixtures/desktop_1.mp4" > "$work/player.out" 2>&1 &
pid=$!
wait_until "the remote control never reported playing" status_is Playing
wait_until "no title in the metadata" title_is "Desktop One"
meta=$(metadata)
grep -q "'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/pelmora/track/" <<<"$meta" || fail "track id: $meta"
grep -q "'xesam:url': <'file://$fixtures/desktop_1.mp4'>" <<<"$meta" || fail "url: $meta"
length=$(sed -n 's/.*mpris:length.: <int64 \([0-9]*\)>.*/\1/p' <<<"$meta")
((length > 19000000 && length < 21000000)) || fail "length $length"
root=$(mpris org.freedesktop.DBus.Properties.GetAll org.mpris.MediaPlayer2)
grep -q "'Identity': <'Pelmora'>" <<<"$root" && grep -q "'DesktopEntry': <'pelmora'>" <<<"$root" &&
  grep -q "'video/mp4'" <<<"$root" || fail "root interface: $root"

# Pause: the status says so and the clock stands still; play: it moves on.
player_call Pause
wait_until "Pause did not pause" status_is Paused
a=$(position); sleep 1; b=$(position)
((b - a < 100000)) || fail "position moved while paused: $a -> $b"
grep -q '"PlaybackStatus"' "$work/signals.log" || fail "no PropertiesChanged for the status"
player_call Play
wait_until "Play did not play" status_is Playing
a=$(position); sleep 1; b=$(position)
((b - a > 200000)) || fail "position did not move while playing: $a -> $b"

# Seek 5 s on, then to 2 s of this track; a position for another track is ignored.
a=$(position)
player_call Seek 5000000
moved() { local p; p=$(position); ((p - a > 4000000)); }
wait_until "Seek did not move the position" moved
wait_until "no Seeked signal" grep -q 'member=Seeked' "$work/signals.log"
track=$(metadata | sed -n "s/.*'mpris:trackid': <objectpath '\([^']*\)'>.*/\1/p")
player_call SetPosition "$track" 2000000
back() { local p; p=$(position); ((p < 4000000)); }
wait_until "SetPosition did not seek" back
player_call SetPosition /org/mpris/MediaPlayer2/pelmora/track/999 15000000
sleep 0.5
(($(position) < 8000000)) || fail "SetPosition for another track moved the position"

# Settings written through the bus: repeat (stepping through its three values), shuffle, volume.
set_prop() { mpris org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player "$1" "$2" >/dev/null || fail "Set $1"; }
prop_is() { grep -q "$2" <<<"$(prop "$1")"; }
set_prop LoopStatus "<'Playlist'>"
wait_until "LoopStatus Playlist not taken" prop_is LoopStatus "'Playlist'"
set_prop LoopStatus "<'Track'>"
wait_until "LoopStatus Track not taken" prop_is LoopStatus "'Track'"
set_prop LoopStatus "<'None'>"
wait_until "LoopStatus None not taken" prop_is LoopStatus "'None'"
set_prop Shuffle "<true>"
wait_until "Shuffle not taken" prop_is Shuffle true
set_prop Shuffle "<false>"
set_prop Volume "<0.5>"
wait_until "Volume not taken" prop_is Volume "<0.5>"
grep -q '"Volume"' "$work/signals.log" || fail "no PropertiesChanged for the volume"

# The launcher entry shows the progress while playing.
wait_until "no launcher-entry progress" grep -q 'application://pelmora.desktop' "$work/signals.log"
grep -q '"progress"' <<<"$(grep -A8 'LauncherEntry' "$work/signals.log")" || fail "launcher entry without progress"

# Two files handed over by a second start: both join the playlist and the first plays.
timeout 20 "$player" "$fixtures/desktop_2.mp4" "$fixtures/desktop_3.mp4" > "$work/second.out" 2>&1 ||
  fail "second start failed"
wait_until "the first handed-over file does not play" title_is "Desktop Two"
player_call Next
wait_until "Next did not reach the second handed-over file" title_is "Desktop Three"
player_call Previous
wait_until "Previous did not go back" title_is "Desktop Two"

# Stop: nothing open, the launcher's progress hidden; Quit ends the player.
player_call Stop
wait_until "Stop did not stop" status_is Stopped
grep -q 'NoTrack' <<<"$(metadata)" || fail "metadata after stop: $(metadata)"
hidden() { [[ $(grep -A1 '"progress-visible"' "$work/signals.log" | grep -o 'boolean [a-z]*' | tail -n 1) == "boolean false" ]]; }
wait_until "launcher progress not hidden after stop" hidden
mpris org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Quit did not end the player"
wait $pid
grep -q '^nVolume=64$' "$XDG_CONFIG_HOME/Pelmora/Pelmora.conf" || fail "the volume set through the bus was not the player's"
echo "PASS"
