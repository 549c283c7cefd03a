#!/usr/bin/env bash
# The main window's own caption, theme and preferences on a real X server (Xvfb); the moves and
# resizes once more under a window manager (openbox), which carries out startSystemMove/Resize.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
test=$build/tests/app_window_chrome_test
[[ -x $test ]] || { echo "no $test"; exit 77; }
command -v xvfb-run >/dev/null || exit 77
export QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x800x24" "$test" --gtest_brief=1 --gtest_filter='-*WindowManager*' || exit 1
command -v openbox >/dev/null && command -v xdotool >/dev/null || { echo "openbox or xdotool missing"; exit 77; }
cat > "$build/window_chrome_wm.sh" <<'SH'
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
PELMORA_TEST_WM=1 "$1" --gtest_brief=1 --gtest_filter='*WindowManager*'
rc=$?
kill $wm
wait $wm 2>/dev/null
exit $rc
SH
xvfb-run -a -s "-screen 0 1280x800x24" bash "$build/window_chrome_wm.sh" "$test"
