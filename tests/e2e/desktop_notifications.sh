#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player on a private session bus under Xvfb with a mock notification server: a media that
# starts while the window is minimised is announced (and only then, and only with
# ToastNotifications on); the notification's default action restores the window. With
# GlobalHotKeys on, the media keys reach the player wherever the pointer is; with it off, not.
#   tests/e2e/desktop_notifications.sh BUILD_DIR     (exit 77 = skipped)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e_player.sh"
player=$build/pelmora
fixtures=${PELMORA_FIXTURE_DIR:-$build/fixtures}
for tool in xvfb-run dbus-run-session gdbus xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null || { echo "skipped: python3-dbusmock missing"; exit 77; }
[[ -x $player ]] || { echo "skipped: $player not built"; exit 77; }
[[ -f $fixtures/desktop_3.mp4 ]] || { echo "skipped: no desktop fixtures"; exit 77; }

if [[ -z ${PELMORA_E2E_INNER:-} ]]; then
  export PELMORA_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
e2e_isolated_home "$work"
conf=$XDG_CONFIG_HOME/Pelmora/Pelmora.conf
mkdir -p "$(dirname "$conf")"
fail() { echo "FAIL: $*"; tail -n 20 "$work/player.out" 2>/dev/null; exit 1; }
wait_until() {  # DESCRIPTION COMMAND...: up to 10 s for COMMAND to succeed
  local what=$1
  shift
  for _ in $(seq 1 100); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

/usr/bin/python3 -m dbusmock --template notification_daemon > "$work/mock.out" 2>&1 &
on_bus() { gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner "$1" | grep -q true; }
wait_until "mock notification server did not start" on_bus org.freedesktop.Notifications
mock() { gdbus call --session -d org.freedesktop.Notifications -o /org/freedesktop/Notifications -m "org.freedesktop.DBus.Mock.$1" "${@:2}"; }
notify_calls() { mock GetMethodCalls Notify; }
notify_count() { grep -o "'Notify'\|'Pelmora'" <<<"$(notify_calls)" | grep -c Pelmora; }

mpris() { gdbus call --session -d org.mpris.MediaPlayer2.pelmora -o /org/mpris/MediaPlayer2 -m "$@" 2>&1; }
status() { mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus | sed -n "s/.*'\(.*\)'.*/\1/p"; }
status_is() { [[ $(status) == "$1" ]]; }
title_is() { grep -q "'xesam:title': <'$1'>" <<<"$(mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Metadata)"; }
frame_window() { xdotool search --name ' - Pelmora$' | head -n 1; }
iconify() { /usr/bin/python3 "$here/../support/x_window_state.py" "$(frame_window)" "$1"; }

start_player() {  # SETTINGS...: a fresh player on the playlist of the three clips
  printf '[v2]\n%s\n' "$*" > "$conf"
  "$player" "$fixtures/desktop_1.mp4" "$fixtures/desktop_2.mp4" "$fixtures/desktop_3.mp4" > "$work/player.out" 2>&1 &
  pid=$!
  wait_until "player not playing" title_is "Desktop One"
  wait_until "no main window" test -n "$(frame_window)"
}
stop_player() {
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  wait $pid
}

# 1. Not minimised: a new media is not announced. Minimised: it is, with the display name.
start_player "PlayBack=1"
mpris org.mpris.MediaPlayer2.Player.Next >/dev/null
wait_until "Next did not play" title_is "Desktop Two"
sleep 0.5
[[ $(notify_count) -eq 0 ]] || fail "announced while not minimised: $(notify_calls)"
iconify iconic
wait_until "minimising did not pause (PlayBack=1)" status_is Paused
mpris org.mpris.MediaPlayer2.Player.Next >/dev/null
announced() { [[ $(notify_count) -ge 1 ]]; }
wait_until "no notification for a media started while minimised" announced
calls=$(notify_calls)
grep -q "'Desktop Three'" <<<"$calls" || fail "body is not the display name: $calls"
grep -q "'desktop-entry': <'pelmora'>" <<<"$calls" || fail "no desktop-entry hint: $calls"
grep -q "\['default', " <<<"$calls" || fail "no default action: $calls"
grep -q "PelmoraToast.png" <<<"$calls" || fail "no picture: $calls"

# 2. Its default action (id 1: the mock's first) restores the window, which resumes what minimising
# paused; another program's notification changes nothing.
iconify normal
wait_until "restore not seen" status_is Playing
iconify iconic
wait_until "minimising did not pause" status_is Paused
mock EmitSignal org.freedesktop.Notifications ActionInvoked us "[<uint32 99>, <'default'>]" >/dev/null || fail "EmitSignal"
sleep 0.5
[[ $(status) == Paused ]] || fail "another program's notification restored the window"
mock EmitSignal org.freedesktop.Notifications ActionInvoked us "[<uint32 1>, <'default'>]" >/dev/null || fail "EmitSignal"
wait_until "activating the notification did not restore the window" status_is Playing
stop_player

# 3. With ToastNotifications off nothing is announced, minimised or not.
mock ClearCalls >/dev/null
start_player "ToastNotifications=0"
iconify iconic
mpris org.mpris.MediaPlayer2.Player.Next >/dev/null
wait_until "Next did not play" title_is "Desktop Two"
sleep 0.5
[[ $(notify_count) -eq 0 ]] || fail "announced with ToastNotifications off: $(notify_calls)"

# 4. Media keys with GlobalHotKeys on (the default): pressed with the pointer off the window.
xdotool mousemove 1270 790
xdotool key XF86AudioPlay
wait_until "the play key did not pause" status_is Paused
xdotool key XF86AudioPlay
wait_until "the play key did not resume" status_is Playing
xdotool key XF86AudioNext
wait_until "the next key did not skip" title_is "Desktop Three"
xdotool key XF86AudioStop
wait_until "the stop key did not stop" status_is Stopped
stop_player

# 5. GlobalHotKeys off: the keys are not taken from other programs.
start_player "GlobalHotKeys=0"
xdotool mousemove 1270 790
xdotool key XF86AudioPlay
sleep 0.7
[[ $(status) == Playing ]] || fail "the play key paused with GlobalHotKeys off"
stop_player
echo "PASS"
