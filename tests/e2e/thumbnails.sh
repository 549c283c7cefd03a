#!/usr/bin/env bash
# The seek-bar preview of the main window on a real X server (Xvfb): hover, picture, moving on.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
test=$build/tests/app_thumbnail_window_test
[[ -x $test ]] || { echo "no $test"; exit 77; }
command -v xvfb-run >/dev/null || exit 77
QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x800x24" "$test" --gtest_brief=1
