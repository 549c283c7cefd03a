#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The full player against the development player, under Xvfb with the dummy audio driver:
#  - time from process start to the first picture shown, for a local 720p file (median of 5 starts), in the
#    main window and in pelmora-play;
#  - CPU seconds for a generated 20 s 1080p30 H.264 clip in the main window and in pelmora-play, the
#    latter in a window of the main window's view size (scaling to another size costs another amount),
#    three runs of each taken in turn; the median of the three ratios is the GUI overhead.
#   bench/main_window.sh [BUILD_DIR]   (default: build; needs the pelmora and pelmora-play targets)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
gui=$build/pelmora
play=$build/tools/pelmora-play
for exe in "$gui" "$play"; do [[ -x $exe ]] || { echo "missing $exe" >&2; exit 1; }; done

clip=$build/bench/playback_1080p30.mp4
mkdir -p "$(dirname "$clip")"
if [[ ! -s $clip ]]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac -b:a 128k -shortest "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi
short=$build/bench/first_picture.mp4
if [[ ! -s $short ]]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=3 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$short"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for d in config data runtime cache; do mkdir -p "$home/$d"; done
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime
export XDG_CACHE_HOME=$home/cache SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 QT_QPA_PLATFORM=xcb

xvfb-run -a -s "-screen 0 1920x1080x24" python3 - "$gui" "$play" "$clip" "$short" <<'PY'
import os, re, signal, statistics, subprocess, sys, time

gui, play, clip, short = sys.argv[1:5]

def timed(argv, seconds=None):
    """Runs under GNU time; `seconds` ends a player that does not exit by itself (SIGTERM).
    Returns (output, CPU seconds, process start on the monotonic clock)."""
    start = time.monotonic()
    p = subprocess.Popen(["/usr/bin/time", "-f", "BENCH_TIME %U %S"] + argv,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if seconds:
        time.sleep(seconds)
        # The player is GNU time's only child.
        with open("/proc/%d/task/%d/children" % (p.pid, p.pid)) as f:
            for child in f.read().split():
                os.kill(int(child), signal.SIGTERM)
    out = p.communicate()[0]
    user, system = next(l for l in reversed(out.splitlines()) if l.startswith("BENCH_TIME")).split()[1:]
    return out, float(user) + float(system), start

def first_picture_ms(out, start):
    m = re.findall(r"first_picture_at=([0-9.]+)", out)
    return (float(m[-1]) - start) * 1000 if m and float(m[-1]) > 0 else None

for name, argv, seconds in (("pelmora", [gui, short], 3.0), ("pelmora-play", [play, short], None)):
    firsts = []
    for _ in range(5):
        out, _, start = timed(argv, seconds=seconds)
        ms = first_picture_ms(out, start)
        if ms is not None:
            firsts.append(ms)
    print("first picture from process start (%s, 720p local file): median %.0f ms of %s"
          % (name, statistics.median(firsts) if firsts else float("nan"), ", ".join("%.0f" % v for v in firsts)))

ratios = []
for run in range(3):
    out_gui, cpu_gui, _ = timed([gui, clip], seconds=21.0)
    shown = re.findall(r"shown=(\d+) dropped=(\d+) .* view=(\d+)x(\d+)", out_gui)
    if not shown:
        print("the main window printed no closing line")
        sys.exit(1)
    view = "%sx%s" % shown[-1][2:]
    out_play, cpu_play, _ = timed([play, "--size", view, clip])
    stats_play = [l for l in out_play.splitlines() if l.startswith("stats:")]
    ratios.append((cpu_gui / cpu_play - 1) * 100)
    print("20 s 1080p30, run %d, view %s: pelmora CPU %.2f s (shown=%s dropped=%s), pelmora-play CPU %.2f s (%s)"
          % (run + 1, view, cpu_gui, shown[-1][0], shown[-1][1], cpu_play, stats_play[-1] if stats_play else "no stats"))
print("GUI overhead: median %+.1f %% of %s" % (statistics.median(ratios), ", ".join("%+.1f" % r for r in ratios)))
with open("/proc/loadavg") as f:
    print("load average " + " ".join(f.read().split()[:3]) + " (machine shared with other work)")
PY
