#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time per seek-bar preview on a generated 60 s 1080p30 H.264 clip (a key frame every 250
# pictures, as x264 makes them by default): the first preview and the median of the nine later
# ones, for a slow hover (ten times 0.4 s apart inside one group of pictures) and for ten times
# spread over the clip, each with the maker decoding forward and seeking every time.
#   bench/thumbnails.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
probe=$build/tools/pelmora-probe
[[ -x $probe ]] || { echo "missing $probe (build the pelmora-probe target first)" >&2; exit 1; }

clip=$build/bench/thumbnails_1080p30.mp4
mkdir -p "$(dirname "$clip")"
if [[ ! -s $clip ]]; then
  echo "generating $clip" >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi

hover=(17.0 17.4 17.8 18.2 18.6 19.0 19.4 19.8 20.2 20.6)
spread=(3 9 15 21 27 33 39 45 51 57)

# Prints "first_ms first_cpu_ms later_median_ms later_median_cpu_ms frames_decoded_per_later_one" for one run.
measure() {
  local out
  out=$("$probe" thumbnail-times "$@" | grep -v '^open')
  if grep -qv ' ok ' <<<"$out"; then echo "a preview failed"; return 1; fi
  median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  local first first_cpu later later_cpu frames
  first=$(head -n 1 <<<"$out" | cut -d' ' -f2)
  first_cpu=$(head -n 1 <<<"$out" | cut -d' ' -f6)
  later=$(tail -n +2 <<<"$out" | cut -d' ' -f2 | median)
  later_cpu=$(tail -n +2 <<<"$out" | cut -d' ' -f6 | median)
  frames=$(tail -n +2 <<<"$out" | awk '{ s += $3 } END { printf "%d", s / NR }')
  printf "%8.1f %8.1f %9.1f %9.1f %8d" "$first" "$first_cpu" "$later" "$later_cpu" "$frames"
}

# Wall and CPU milliseconds: on a shared machine the wall time is mostly waiting for a core.
printf "%-8s %-13s %8s %8s %9s %9s %8s\n" "times" "path" "first_ms" "cpu_ms" "later_med" "cpu_med" "frames"
for set in hover spread; do
  declare -n times=$set
  printf "%-8s %-13s %s\n" "$set" "forward" "$(measure "$clip" "${times[@]}")"
  printf "%-8s %-13s %s\n" "$set" "seek-always" "$(measure --seek-always "$clip" "${times[@]}")"
done
