#!/usr/bin/env bash
# Recording and snapshots from the main window on a real X server (Xvfb): Ctrl+R, Ctrl+H, Ctrl+G and
# the wallpaper command, each result read back from the files they write.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
test=$build/tests/app_recording_test
[[ -x $test ]] || { echo "no $test"; exit 77; }
command -v xvfb-run >/dev/null || exit 77
QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x800x24" "$test" --gtest_brief=1
