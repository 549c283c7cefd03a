#!/usr/bin/env bash
# The main window as a user meets it, on a real X server (Xvfb); the speed check again under a
# German locale, whose decimal comma must not reach the filter arguments.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
test=$build/tests/app_main_window_test
[[ -x $test ]] || { echo "no $test"; exit 77; }
command -v xvfb-run >/dev/null || exit 77
run() {
  QT_QPA_PLATFORM=xcb SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x800x24" "$test" --gtest_brief=1 "$@"
}
run || exit 1

# de_DE.UTF-8 comes from Debian's "locales"; generating it needs root. Without it the check is skipped.
has_german() { locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; }
if ! has_german && [[ $(id -u) == 0 ]] && command -v localedef >/dev/null; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
fi
if ! has_german; then
  echo "de_DE.UTF-8 not available: locale check skipped"
  exit 0
fi
LC_ALL=de_DE.UTF-8 PELMORA_EXPECT_LOCALE=de_DE run --gtest_filter='*SpeedChangeKeepsTheSoundInEveryLocale*'
