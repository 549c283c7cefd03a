#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: once normally, once under ASan + UBSan, the
# threaded suites under TSan, and the parsers' fuzz targets briefly. Each pass's duration is printed
# at the end. PELMORA_SKIP_ASAN=1 skips the sanitizer pass, PELMORA_SKIP_TSAN=1 the thread pass,
# PELMORA_SKIP_FUZZ=1 the brief fuzzing, PELMORA_SKIP_LINT=1 the clang-tidy pass (quicker local runs).
set -euo pipefail
cd "$(dirname "$0")"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
passes=()
# record NAME START: keeps a pass's duration (from START, in $SECONDS) for the closing table.
record() {
  passes+=("$(printf '%-28s %4d:%02d' "$1" $(((SECONDS - $2) / 60)) $(((SECONDS - $2) % 60)))")
}
# pass NAME COMMAND...: runs the command, keeping its duration.
pass() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  record "$name" "$start"
}
# suite NAME CTEST-ARGS...: one ctest run, its summary kept for the totals.
suite() {
  local name=$1
  shift
  pass "$name" bash -c 'set -o pipefail; ctest "$@" | tee "$0"' "$logs/$name.log" "$@"
}

pass "install" bash tools/install-deps.sh
# One style everywhere: unformatted files are refused before any time goes into building.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  # Every source file carries its licence line.
  python3 tools/spdx_headers.py
fi
# No include circles anywhere: a source file and its header count as one unit.
python3 tools/include_cycles.py
# Same relative paths in every clone, so ccache hits across fresh CI clones on this machine.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
jobs=$(nproc)
fixtures=$PWD/build/fixtures

# Line tables (-g1) are all a backtrace of a failing test needs; full debug data costs a fifth of the build.
pass "release build" bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
suite "release tests" --test-dir build -j"$jobs" --output-on-failure --timeout 300
# Bug patterns (.clang-tidy) over every source, the Qt ones included; files unchanged since a clean run
# are skipped. (Run beside the suites, even at idle priority, it made timing-bound tests miss.)
if [[ ${PELMORA_SKIP_LINT:-0} != 1 ]]; then
  pass "lint" python3 tools/lint.py build
fi

if [[ ${PELMORA_SKIP_ASAN:-0} != 1 ]]; then
  # Line tables are all a sanitizer's reports need (-g1): less to compile and link than full debug data.
  pass "asan build" bash tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON -DPELMORA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DPELMORA_FIXTURE_DIR="$fixtures"
  # End-to-end scripts and most window suites drive the release build; the sanitizer pass runs the
  # unit and integration tests, plus the main frame's window suites (many engines opened and replaced).
  suite "asan tests" --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600 -LE 'e2e|gui'
  suite "asan window tests" --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600 \
    -L gui -R '^(MainFrame|MainFrameSeekBar|FrameCommands)\.'
fi

# ThreadSanitizer over the Qt-free suites whose code runs on threads (listed in tests/CMakeLists.txt),
# one test at a time: their timing checks do not hold with two slowed-down engines side by side.
if [[ ${PELMORA_SKIP_TSAN:-0} != 1 ]]; then
  pass "tsan build" bash tools/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=thread \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DPELMORA_FIXTURE_DIR="$fixtures"
  suite "tsan tests" --test-dir build-tsan --output-on-failure --timeout 600
fi

if [[ ${PELMORA_SKIP_FUZZ:-0} != 1 ]] && ls tests/fuzz/*/*_fuzz.cpp >/dev/null 2>&1; then
  pass "fuzz build" env CC=clang CXX=clang++ bash tools/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_FUZZ=ON
  suite "fuzz" --test-dir build-fuzz -j"$jobs" --output-on-failure -L fuzz
fi
record "whole run" 0

echo
echo "Passes:"
printf '  %s\n' "${passes[@]}"
passed=0 failed=0
for log in "$logs"/*.log; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1) || continue
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "Total: $passed passed, $failed failed"
