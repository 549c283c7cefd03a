#!/usr/bin/env bash
# The open dialogs and information windows on a real X server (Xvfb): a network address served on
# 127.0.0.1, the clipboard, the desktop as a capture input, a folder of clips, media information
# and the log window.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
test=$build/tests/app_open_dialogs_screen_test
[[ -x $test ]] || { echo "no $test"; exit 77; }
command -v xvfb-run >/dev/null || exit 77
QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x800x24" "$test" --gtest_brief=1
