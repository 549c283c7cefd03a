#!/usr/bin/env bash
# The main window's commands on a real X server (Xvfb): keys on the view and in full screen, menu
# items and control-bar buttons acting on the window's engine, picture geometry on screen.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
test=$build/tests/app_main_frame_commands_test
[[ -x $test ]] || { echo "no $test"; exit 77; }
command -v xvfb-run >/dev/null || exit 77
QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x800x24" "$test" --gtest_brief=1
