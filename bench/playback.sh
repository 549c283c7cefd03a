#!/usr/bin/env bash
# Plays generated H.264 clips under Xvfb and prints CPU seconds, peak RSS, dropped frames and time
# to first frame for each player, with Pelmora's ratios:
#  - the 20 s 1080p30 clip in a 960x540 window: pelmora-play, ffplay (default renderer and SDL's
#    software renderer) and mpv, and `ffmpeg -f null` (decoding alone, the floor);
#  - heavy media in a 1920x1080 window: a 10 s 1080p60 clip and a 10 s 2160p30 clip, pelmora-play
#    against ffplay on the software renderer;
#  - a 10 s 2160p24 HDR10 clip (HEVC Main 10, PQ, BT.2020, MaxCLL 1000) in 1920x1080: pelmora-play
#    with and without tone-mapping, the cost of the conversion to SDR.
# pelmora-play's lateness of pictures (timing line) and |A-V| spread (av line) are shown too.
# Sound goes to a PulseAudio server of its own with a null sink, which plays in real time as a sound
# card does; with BENCH_AUDIO=dummy (or without pulseaudio) to SDL's dummy driver, whose clock runs
# about 1 % fast (it sleeps whole milliseconds per buffer), so the pictures keep catching up with it.
# The 1080p30 comparison with ffplay's software renderer and the floor runs BENCH_ROUNDS times (3).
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
[[ ${BENCH_AUDIO:-pulse} == dummy ]] || command -v pulseaudio >/dev/null || missing+=(pulseaudio pulseaudio-utils)
if [[ ${#missing[@]} -gt 0 ]]; then
  apt=(apt-get install -y --no-install-recommends "${missing[@]}")
  [[ $(id -u) -eq 0 ]] || apt=(sudo "${apt[@]}")
  "${apt[@]}"
fi

# clip NAME SIZE RATE SECONDS: an H.264 clip with a sine tone, generated once into the build folder.
clip() {
  local out=$build/bench/$1.mp4
  mkdir -p "$(dirname "$out")"
  if [[ ! -s $out ]]; then
    echo "generating $out" >&2
    ffmpeg -nostdin -hide_banner -loglevel error -y \
      -f lavfi -i "testsrc2=size=$2:rate=$3:duration=$4" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$4" \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac -b:a 128k -shortest "$out.tmp.mp4"
    mv "$out.tmp.mp4" "$out"
  fi
  echo "$out"
}
# The HDR clip: the test pattern written as PQ (100-nit white) in 10-bit HEVC with HDR10 metadata.
clip_hdr() {
  local out=$build/bench/playback_2160p24_pq.mkv
  mkdir -p "$(dirname "$out")"
  if [[ ! -s $out ]]; then
    echo "generating $out" >&2
    ffmpeg -nostdin -hide_banner -loglevel error -y \
      -f lavfi -i "testsrc2=size=3840x2160:rate=24:duration=10" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
      -vf "zscale=tin=bt709:t=smpte2084:npl=100:min=bt709:m=bt2020nc:pin=bt709:p=bt2020:r=tv,format=yuv420p10le" \
      -c:v libx265 -preset ultrafast -x265-params "log-level=error:hdr10=1:max-cll=1000,400:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)" \
      -color_trc smpte2084 -color_primaries bt2020 -colorspace bt2020nc -c:a aac -b:a 128k -shortest "$out.tmp.mkv"
    mv "$out.tmp.mkv" "$out"
  fi
  echo "$out"
}
clip=$(clip playback_1080p30 1920x1080 30 20)
cliphdr=$(clip_hdr)
clip60=$(clip playback_1080p60 1920x1080 60 10)
clip4k=$(clip playback_2160p30 3840x2160 30 10)

# mpv reports its drops and its first shown picture through a small script.
mpv_script=$(mktemp --suffix=.lua)
runtime=$(mktemp -d)
trap 'pulse_stop; rm -rf "$mpv_script" "$runtime"' EXIT
pulse_stop() { [[ -z ${pulse_pid:-} ]] || kill "$pulse_pid" 2>/dev/null || true; }
audio="SDL's dummy driver"
export SDL_AUDIODRIVER=dummy
mpv_ao=null
if [[ ${BENCH_AUDIO:-pulse} != dummy ]]; then
  chmod 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime HOME=$runtime pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-level=error -L "module-null-sink sink_name=bench" -L module-native-protocol-unix 2>/dev/null &
  pulse_pid=$!
  for _ in $(seq 50); do XDG_RUNTIME_DIR=$runtime HOME=$runtime pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if XDG_RUNTIME_DIR=$runtime HOME=$runtime pactl info >/dev/null 2>&1; then
    export XDG_RUNTIME_DIR=$runtime PULSE_SERVER=unix:$runtime/pulse/native SDL_AUDIODRIVER=pulseaudio
    audio="a PulseAudio null sink"
    mpv_ao=pulse
  else
    echo "pulseaudio did not start: SDL's dummy driver plays the sound" >&2
    pulse_stop
  fi
fi
cat > "$mpv_script" <<'LUA'
mp.register_event("playback-restart", function() io.stdout:write("FIRST_PICTURE\n"); io.stdout:flush() end)
mp.register_event("shutdown", function()
  local vo = mp.get_property_number("frame-drop-count", 0)
  local dec = mp.get_property_number("decoder-frame-drop-count", 0)
  io.stdout:write(string.format("DROPPED %d\n", vo + dec)); io.stdout:flush()
end)
LUA

export SDL_VIDEODRIVER=x11
xvfb-run -a -s "-screen 0 1920x1080x24" python3 - "$player" "$clip" "$mpv_script" "$clip60" "$clip4k" "$mpv_ao" \
  "$audio" "$cliphdr" <<'PY'
import os, re, subprocess, sys, time

player, clip, mpv_script, clip60, clip4k, mpv_ao, audio, cliphdr = sys.argv[1:9]

def last_number(lines, pattern):
    found = [m.group(1) for line in lines for m in [re.search(pattern, line)] if m]
    return float(found[-1]) if found else None

def last_line(lines, prefix):
    found = [l for l in lines if l.startswith(prefix)]
    return found[-1] if found else "no " + prefix.rstrip(":") + " line"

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

texture = r"Created \d+x\d+ texture"
software = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}

def pelmora(path, size, options=()):
    r = run([player, "--size", size, *options, path], texture, {"PELMORA_LOG": "1"})
    r["dropped"] = last_number(r["lines"], r"stats: .*dropped=(\d+)")
    r["report"] = [last_line(r["lines"], p) for p in ("timing:", "av:", "stats:")]
    return r

def ffplay(path, size, env=None):
    w, h = size.split("x")
    r = run(["ffplay", "-autoexit", "-x", w, "-y", h, "-loglevel", "verbose", "-stats", path], texture, env)
    r["dropped"] = last_number(r["lines"], r"fd=\s*(\d+)")
    return r

def floor(path):
    r = run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", path, "-f", "null", "-"], None)
    r["dropped"] = None
    return r

# The machine is shared: the main comparison runs in rounds, each player in turn, and the table
# shows the round of the median ratio to ffplay's software renderer.
rounds = []
for _ in range(max(1, int(os.environ.get("BENCH_ROUNDS", "3")))):
    # ffplay as it runs best without a GPU: SDL's software renderer straight into the X11 framebuffer.
    rounds.append({"pelmora-play": pelmora(clip, "960x540"), "ffplay-sw": ffplay(clip, "960x540", software),
                   "decode floor": floor(clip)})
def cpu_ratio(r, other):
    return r["pelmora-play"]["cpu"] / r[other]["cpu"]
median = sorted(rounds, key=lambda r: cpu_ratio(r, "ffplay-sw"))[len(rounds) // 2]
results = {"pelmora-play": median["pelmora-play"], "ffplay": ffplay(clip, "960x540"),
           "ffplay-sw": median["ffplay-sw"]}
r = run(["mpv", "--no-config", "--ao=" + mpv_ao, "--really-quiet", "--geometry=960x540", "--script=" + mpv_script, clip],
        r"^FIRST_PICTURE")
r["dropped"] = last_number(r["lines"], r"^DROPPED (\d+)")
results["mpv"] = r
results["decode floor"] = median["decode floor"]
results["1080p60 pelmora"] = pelmora(clip60, "1920x1080")
results["1080p60 ffplay-sw"] = ffplay(clip60, "1920x1080", software)
results["2160p30 pelmora"] = pelmora(clip4k, "1920x1080")
results["2160p30 ffplay-sw"] = ffplay(clip4k, "1920x1080", software)
results["2160p HDR tonemap"] = pelmora(cliphdr, "1920x1080", ("--tonemap", "on"))
results["2160p HDR as is"] = pelmora(cliphdr, "1920x1080", ("--tonemap", "off"))

def fmt(v, spec):
    width = re.match(r"\d*", spec).group(0)
    return format(v, spec) if v is not None else format("n/a", ">" + width)

def ratio(a, b):
    return fmt(a / b if a is not None and b else None, ".2f")

print(f"20 s 1080p30 in 960x540; 10 s 1080p60 and 10 s 2160p30 in 1920x1080; sound to {audio}")
print(f"{'player':<20}{'CPU s':>8}{'peak RSS MiB':>14}{'dropped':>9}{'first frame ms':>16}{'exit':>6}")
for name, r in results.items():
    print(f"{name:<20}{fmt(r['cpu'], '8.2f')}{fmt(r['rss'], '14.1f')}{fmt(r['dropped'], '9.0f')}"
          f"{fmt(r['first'], '16.0f')}{r['rc']:>6}")
for name in ("pelmora-play", "1080p60 pelmora", "2160p30 pelmora", "2160p HDR tonemap", "2160p HDR as is"):
    print(f"{name}: " + " | ".join(results[name]["report"]))
with open("/proc/loadavg") as f:
    print("load average " + " ".join(f.read().split()[:3]))
p = results["pelmora-play"]
for other in ("ffplay", "ffplay-sw", "mpv", "decode floor"):
    o = results[other]
    print(f"pelmora/{other:<13} CPU {ratio(p['cpu'], o['cpu'])}  RSS {ratio(p['rss'], o['rss'])}"
          f"  first frame {ratio(p['first'], o['first'])}")
for other in ("ffplay-sw", "decode floor"):
    print(f"pelmora/{other} CPU by round: " + ", ".join(f"{cpu_ratio(r, other):.2f}" for r in rounds))
for heavy in ("1080p60", "2160p30"):
    p, o = results[heavy + " pelmora"], results[heavy + " ffplay-sw"]
    print(f"{heavy}: pelmora/ffplay-sw CPU {ratio(p['cpu'], o['cpu'])}, dropped {fmt(p['dropped'], '.0f')} against "
          f"{fmt(o['dropped'], '.0f')}")
p, o = results["2160p HDR tonemap"], results["2160p HDR as is"]
print(f"2160p HDR: tone-mapping costs CPU x{ratio(p['cpu'], o['cpu'])}, dropped {fmt(p['dropped'], '.0f')} against "
      f"{fmt(o['dropped'], '.0f')}")
PY
