# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts that start the player on a private X server.

# A private home in WORK: the player's settings, database and single-instance socket stay there.
e2e_isolated_home() {
  local work=$1 d
  for d in config data runtime cache; do mkdir -p "$work/home/$d"; done
  chmod 700 "$work/home/runtime"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
  export XDG_RUNTIME_DIR=$work/home/runtime XDG_CACHE_HOME=$work/home/cache
  export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11
}

# The start of the online-subtitle scripts: skips (77) without a default route, which the search
# asks the system for first; makes `work` (removed on exit unless KEEP is set) with a private home,
# defines `fail`, and puts FIXTURES/still_long.mp4 there as media/Movie.mp4.
e2e_online_subtitles_work() {
  local fixtures=$1
  awk 'NR > 1 && $2 == "00000000" { found = 1 } END { exit !found }' /proc/net/route ||
    { echo "no default route"; exit 77; }
  work=$(mktemp -d)
  trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
  e2e_isolated_home "$work"
  fail() { echo "FAIL: $*"; tail -n 30 "$work/player.out" 2>/dev/null; exit 1; }
  mkdir -p "$work/media"
  cp "$fixtures/still_long.mp4" "$work/media/Movie.mp4"
}

# Starts PLAYER on INPUT under Xvfb and takes a screenshot WORK/NAME.png for each NAME: the first
# after 3 s, the others 2 s apart. The player's output goes to WORK/player.out.
e2e_grab_player() {
  local player=$1 input=$2 work=$3
  shift 3
  cat > "$work/grab.sh" <<'SH'
set -euo pipefail
player=$1 input=$2 work=$3
shift 3
"$player" "$input" > "$work/player.out" 2>&1 &
pid=$!
sleep 3
for name in "$@"; do
  [[ $name == "$1" ]] || sleep 2
  import -window root "$work/$name.png"
done
kill -TERM "$pid"
wait "$pid" || true
SH
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/grab.sh" "$player" "$input" "$work" "$@"
}

# The start of the scripts that drive the main window under a window manager: skips (77) without
# BUILD/pelmora or a tool they use; sets `exe`, makes `work` (removed on exit unless KEEP is set)
# with a private home, and defines `fail`, which shows the steps taken and the player's output.
e2e_window_work() {
  exe=$1/pelmora
  [[ -x $exe ]] || { echo "pelmora missing"; exit 77; }
  local tool
  for tool in xvfb-run xdotool openbox import convert python3 ffmpeg; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
  done
  work=$(mktemp -d)
  trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
  e2e_isolated_home "$work"
  fail() { echo "FAIL: $*"; cat "$work/steps" 2>/dev/null; tail -n 30 "$work/player.out" 2>/dev/null; exit 1; }
}
