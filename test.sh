#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once normally, once under ASan + UBSan.
# PELMORA_SKIP_ASAN=1 skips the sanitizer pass, PELMORA_SKIP_FUZZ=1 the brief fuzzing, PELMORA_SKIP_LINT=1
# the clang-tidy pass (quicker local runs).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
# One style everywhere: unformatted files are refused before any time goes into building.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi
# The window, its commands, the menu and the application reach each other through interfaces only.
python3 tools/include_cycles.py app
# Same relative paths in every clone, so ccache hits across fresh CI clones on this machine.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
jobs=$(nproc)

bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300
# Bug patterns (.clang-tidy) over the Qt-free sources (PELMORA_LINT_ALL=1: every source file); files
# unchanged since a clean run are skipped.
if [[ ${PELMORA_SKIP_LINT:-0} != 1 ]]; then
  if [[ ${PELMORA_LINT_ALL:-0} == 1 ]]; then python3 tools/lint.py build; else python3 tools/lint.py build --qt-free; fi
fi

if [[ ${PELMORA_SKIP_ASAN:-0} != 1 ]]; then
  bash tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON -DPELMORA_BENCH=OFF
  # End-to-end scripts and most window suites drive the release build; the sanitizer pass runs the
  # unit and integration tests, plus the main frame's window suites (many engines opened and replaced).
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600 -LE 'e2e|gui'
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600 -L '^app_main_frame(_commands)?_test$'
fi

# ThreadSanitizer over the Qt-free suites whose code runs on threads (listed in tests/CMakeLists.txt),
# one test at a time: their timing checks do not hold with two slowed-down engines side by side.
# PELMORA_SKIP_TSAN=1 skips it.
if [[ ${PELMORA_SKIP_TSAN:-0} != 1 ]]; then
  bash tools/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=thread
  ctest --test-dir build-tsan --output-on-failure --timeout 600
fi

if [[ ${PELMORA_SKIP_FUZZ:-0} != 1 ]] && ls tests/fuzz/*/*_fuzz.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ bash tools/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_FUZZ=ON
  ctest --test-dir build-fuzz -j"$jobs" --output-on-failure -L fuzz
fi
