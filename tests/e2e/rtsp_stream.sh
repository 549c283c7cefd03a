#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A live RTSP stream plays: GStreamer's RTSP server on 127.0.0.1 sends test pictures (H.264) and a
# tone (Opus); pelmora-play shows pictures and plays sound for 3 s, over UDP and over TCP.
#   tests/e2e/rtsp_stream.sh BUILD_DIR     (exit 77 = skipped)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
play=$build/tools/pelmora-play
here=$(cd "$(dirname "$0")/.." && pwd)
[[ -x $play ]] || { echo "skipped: $play not built"; exit 77; }
# Debian's python3 has the GObject bindings; another python3 first on PATH may not.
py=/usr/bin/python3
$py - <<'PY' 2>/dev/null || { echo "skipped: no GStreamer RTSP server with x264enc and opusenc"; exit 77; }
import gi
gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import Gst, GstRtspServer
Gst.init(None)
assert Gst.ElementFactory.find("x264enc") and Gst.ElementFactory.find("opusenc")
PY

work=$(mktemp -d)
server_pid=
cleanup() { [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

$py "$here/support/rtsp_server.py" >"$work/port" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 1 100); do [[ -s $work/port ]] && break; sleep 0.05; done
[[ -s $work/port ]] || { cat "$work/server.log"; fail "the RTSP server did not start"; }
url="rtsp://127.0.0.1:$(head -1 "$work/port")/test"

# check NAME [player arguments...]: plays 3 s of the stream; pictures and sound must come, no error.
check() {
  local name=$1
  shift
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$play" --at 3:quit "$@" "$url" \
    >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  echo "$name: $(tail -3 "$work/$name.out" | tr '\n' ' ')"
  [[ $status -eq 0 ]] || { cat "$work/$name.err"; fail "$name: exit status $status"; }
  grep -q '^stats: shown=\([2-9][0-9]\|[1-9][0-9][0-9]\)' "$work/$name.out" || fail "$name: too few pictures shown"
  grep -q '^audio: played_s=[1-9]' "$work/$name.out" || fail "$name: no sound played"
}
check udp
check tcp --format-option rtsp_transport=tcp
echo "ok"
