#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds one build folder: tools/build.sh FOLDER [cmake options...] [-- targets...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build folder}; shift
opts=(); targets=()
while [[ $# -gt 0 ]]; do
  if [[ $1 == -- ]]; then shift; targets=("$@"); break; fi
  opts+=("$1"); shift
done
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S "$here" -B "$dir" -G Ninja "${opts[@]}"
elif [[ ${#opts[@]} -gt 0 ]]; then
  cmake "$dir" "${opts[@]}" >/dev/null
fi
if [[ ${#targets[@]} -gt 0 ]]; then
  cmake --build "$dir" --target "${targets[@]}"
else
  cmake --build "$dir"
fi
