#!/usr/bin/env bash
# Plays one generated 20 s 1080p30 H.264 clip under Xvfb with the dummy audio driver in
# pelmora-play, ffplay and mpv, and prints CPU seconds, peak RSS, dropped frames and time to
# first frame for each, with Pelmora's ratios to the other two.
#   bench/playback.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
player=$build/tools/pelmora-play
[[ -x $player ]] || { echo "missing $player (build the pelmora-play target first)" >&2; exit 1; }

# The two reference players, from Debian.
missing=()
command -v ffplay >/dev/null || missing+=(ffmpeg)
command -v mpv >/dev/null || missing+=(mpv)
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
if [[ ${#missing[@]} -gt 0 ]]; then
  apt=(apt-get install -y --no-install-recommends "${missing[@]}")
  [[ $(id -u) -eq 0 ]] || apt=(sudo "${apt[@]}")
  "${apt[@]}"
fi

clip=$build/bench/playback_1080p30.mp4
mkdir -p "$(dirname "$clip")"
if [[ ! -s $clip ]]; then
  echo "generating $clip" >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac -b:a 128k -shortest "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi

# mpv reports its drops and its first shown picture through a small script.
mpv_script=$(mktemp --suffix=.lua)
trap 'rm -f "$mpv_script"' EXIT
cat > "$mpv_script" <<'LUA'
mp.register_event("playback-restart", function() io.stdout:write("FIRST_PICTURE\n"); io.stdout:flush() end)
mp.register_event("shutdown", function()
  local vo = mp.get_property_number("frame-drop-count", 0)
  local dec = mp.get_property_number("decoder-frame-drop-count", 0)
  io.stdout:write(string.format("DROPPED %d\n", vo + dec)); io.stdout:flush()
end)
LUA

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
xvfb-run -a -s "-screen 0 1920x1080x24" python3 - "$player" "$clip" "$mpv_script" <<'PY'
import os, re, subprocess, sys, time

player, clip, mpv_script = sys.argv[1:4]

def last_number(lines, pattern):
    found = [m.group(1) for line in lines for m in [re.search(pattern, line)] if m]
    return float(found[-1]) if found else None

def run(argv, first_pattern, env=None):
    """Runs a player under GNU time; returns its output lines and when the first picture showed (ms,
    from the start of the process: the first texture is made for the first picture)."""
    argv = ["/usr/bin/time", "-f", "BENCH_TIME %U %S %M"] + argv
    start = time.monotonic()
    p = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env={**os.environ, **(env or {})})
    lines, first, pending = [], None, b""
    # Status lines end in CR: split on both so that each line gets its own arrival time.
    while chunk := p.stdout.read1(65536):
        parts = re.split(rb"[\r\n]", pending + chunk)
        pending = parts.pop()
        for raw in parts:
            line = raw.decode("utf-8", "replace")
            lines.append(line)
            if first is None and first_pattern and re.search(first_pattern, line):
                first = (time.monotonic() - start) * 1000
    lines.append(pending.decode("utf-8", "replace"))
    p.wait()
    user, system, rss = next(l for l in reversed(lines) if l.startswith("BENCH_TIME")).split()[1:]
    return {"cpu": float(user) + float(system), "rss": int(rss) / 1024.0, "first": first, "lines": lines,
            "rc": p.returncode}

results = {}
texture = r"Created \d+x\d+ texture"
r = run([player, clip], texture, {"PELMORA_LOG": "1"})
r["dropped"] = last_number(r["lines"], r"stats: .*dropped=(\d+)")
stats = [l for l in r["lines"] if l.startswith("stats:")]
r["stats"] = stats[-1] if stats else "no stats line"
results["pelmora-play"] = r
ffplay = ["ffplay", "-autoexit", "-loglevel", "verbose", "-stats", clip]
r = run(ffplay, texture)
r["dropped"] = last_number(r["lines"], r"fd=\s*(\d+)")
results["ffplay"] = r
# ffplay as it runs best without a GPU: SDL's software renderer straight into the X11 framebuffer.
r = run(ffplay, texture, {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})
r["dropped"] = last_number(r["lines"], r"fd=\s*(\d+)")
results["ffplay-sw"] = r
r = run(["mpv", "--no-config", "--ao=null", "--really-quiet", "--script=" + mpv_script, clip], r"^FIRST_PICTURE")
r["dropped"] = last_number(r["lines"], r"^DROPPED (\d+)")
results["mpv"] = r

def fmt(v, spec):
    return format(v, spec) if v is not None else "n/a"

print(f"{'player':<14}{'CPU s':>8}{'peak RSS MiB':>14}{'dropped':>9}{'first frame ms':>16}{'exit':>6}")
for name, r in results.items():
    print(f"{name:<14}{fmt(r['cpu'], '8.2f')}{fmt(r['rss'], '14.1f')}{fmt(r['dropped'], '9.0f')}"
          f"{fmt(r['first'], '16.0f')}{r['rc']:>6}")
p = results["pelmora-play"]
print("pelmora-play " + p["stats"])
with open("/proc/loadavg") as f:
    print("load average " + " ".join(f.read().split()[:3]))
for other in ("ffplay", "ffplay-sw", "mpv"):
    o = results[other]
    ratio = lambda a, b: fmt(a / b if a is not None and b else None, ".2f")
    print(f"pelmora/{other:<9} CPU {ratio(p['cpu'], o['cpu'])}  RSS {ratio(p['rss'], o['rss'])}"
          f"  first frame {ratio(p['first'], o['first'])}")
PY
