#!/usr/bin/env bash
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

# Prints "first_ms later_median_ms frames_decoded_later" for one run.
measure() {
  "$probe" thumbnail-times "$@" | awk '
    /^open/ { next }
    $5 != "ok" { failed = 1 }
    { n++; if (n == 1) first = $2; else { later[n - 1] = $2; frames += $3 } }
    END {
      if (failed) { print "a preview failed"; exit 1 }
      m = n - 1; asort(later)
      median = (m % 2) ? later[(m + 1) / 2] : (later[m / 2] + later[m / 2 + 1]) / 2
      printf "%8.1f %9.1f %8d\n", first, median, frames / m
    }'
}

printf "%-8s %-13s %8s %9s %8s\n" "times" "path" "first_ms" "later_med" "frames"
for set in hover spread; do
  declare -n times=$set
  printf "%-8s %-13s %s\n" "$set" "forward" "$(measure "$clip" "${times[@]}")"
  printf "%-8s %-13s %s\n" "$set" "seek-always" "$(measure --seek-always "$clip" "${times[@]}")"
done
