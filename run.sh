#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and plays FILE-OR-URL in the player (a generated demo clip when none is given).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/tools/install-deps.sh"
export CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
bash "$here/tools/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- pelmora
if [[ $# -eq 0 ]]; then
  demo="$here/build/demo/demo.mp4"
  if [[ ! -f $demo ]]; then
    mkdir -p "$(dirname "$demo")"
    ffmpeg -nostdin -hide_banner -loglevel error -y \
      -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$demo"
  fi
  set -- "$demo"
fi
exec "$here/build/pelmora" "$@"
