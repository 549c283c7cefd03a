#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one window test on an X server of its own (Xvfb at 1280x800), as ctest registers the window
# suites; a test whose name says WindowManager runs under openbox, which carries out moves and resizes.
#   tests/support/run_on_x.sh TEST_EXECUTABLE [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11
if [[ -z ${PELMORA_ON_X:-} ]]; then
  export PELMORA_ON_X=1
  exec "$here/bin/xvfb-run" -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
case "$*" in
  *WindowManager*)
    command -v openbox >/dev/null || { echo "openbox missing" >&2; exit 1; }
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # The window manager owns the screen once it has set its check window on the root.
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    PELMORA_TEST_WM=1 "$@"
    rc=$?
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    exit $rc
    ;;
  *) exec "$@" ;;
esac
