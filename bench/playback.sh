#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays generated H.264 clips under Xvfb and prints CPU seconds, peak RSS, dropped frames and time
# to first frame for each player, with Pelmora's ratios:
#  - the 20 s 1080p30 clip in a 960x540 window: pelmora-play, ffplay (default renderer and SDL's
#    software renderer) and mpv, and `ffmpeg -f null` (decoding alone, the floor);
#  - heavy media in a 1920x1080 window: a 10 s 1080p60 clip and a 10 s 2160p30 clip, pelmora-play
#    against ffplay on the software renderer;
#  - a 10 s 2160p24 HDR10 clip (HEVC Main 10, PQ, BT.2020, MaxCLL 1000) in 1920x1080: pelmora-play
#    with and without tone-mapping, the cost of the conversion to SDR.
# pelmora-play's lateness of pictures (timing line) and |A-V| spread (av line) are shown too.
# Then, against ffplay and mpv (and the main window when build/pelmora exists): CPU over 10 s of pause,
# CPU of 20 s of sound alone, the first picture of a 720p clip from process start (median of 5), and
# 1080p60 in a 1920x1080 window while a busy loop takes one core. BENCH_ONLY=light runs only these.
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
command -v xdotool >/dev/null || missing+=(xdotool)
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
clip60=$(clip playback_1080p60 1920x1080 60 10)
clip4k=""
cliphdr=""
[[ ${BENCH_ONLY:-} == light ]] || clip4k=$(clip playback_2160p30 3840x2160 30 10)
[[ ${BENCH_ONLY:-} == light ]] || cliphdr=$(clip_hdr)
clip720=$(clip first_picture_720p 1280x720 30 3)
tone=$build/bench/tone_20s.m4a
if [[ ! -s $tone ]]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
    -c:a aac -b:a 128k "$tone.tmp.m4a"
  mv "$tone.tmp.m4a" "$tone"
fi
gui=$build/pelmora
[[ -x $gui ]] || gui=""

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
# The main window (when built) runs in a private home of its own.
gui_home=$runtime/gui
for d in config data runtime cache; do mkdir -p "$gui_home/$d"; done
chmod 700 "$gui_home/runtime"

# A session bus, as on a desktop: without one, every start that touches D-Bus (SDL does) forks
# dbus-launch, which adds about 100 ms to each player's first picture.
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)
"${session[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" python3 - "$player" "$clip" "$mpv_script" "$clip60" "$clip4k" "$mpv_ao" \
  "$audio" "$clip720" "$tone" "$gui" "$gui_home" "$cliphdr" <<'PY'
import os, re, signal, statistics, subprocess, sys, time

player, clip, mpv_script, clip60, clip4k, mpv_ao, audio, clip720, tone, gui, gui_home, cliphdr = sys.argv[1:13]
gui_env = {"HOME": gui_home, "XDG_CONFIG_HOME": gui_home + "/config", "XDG_DATA_HOME": gui_home + "/data",
           "XDG_CACHE_HOME": gui_home + "/cache", "QT_QPA_PLATFORM": "xcb"}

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

def fmt(v, spec):
    width = re.match(r"\d*", spec).group(0)
    return format(v, spec) if v is not None else format("n/a", ">" + width)

def ratio(a, b):
    return fmt(a / b if a is not None and b else None, ".2f")

# BENCH_ONLY=light runs only the rows after the main comparison.
if os.environ.get("BENCH_ONLY") != "light":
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
# --- Light on the machine: paused, sound only, first picture, 1080p60 beside a busy core ---
def cpu_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def timed(argv, env=None, seconds=None):
    """Runs under GNU time; `seconds` ends a player that does not end by itself (SIGTERM).
    Returns (output, CPU seconds, process start on the monotonic clock)."""
    start = time.monotonic()
    p = subprocess.Popen(["/usr/bin/time", "-f", "BENCH_TIME %U %S"] + argv, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace", env={**os.environ, **(env or {})})
    if seconds:
        time.sleep(seconds)
        with open("/proc/%d/task/%d/children" % (p.pid, p.pid)) as f:
            for child in f.read().split():
                os.kill(int(child), signal.SIGTERM)
    out = p.communicate()[0]
    found = [l for l in out.splitlines() if l.startswith("BENCH_TIME")]
    cpu = sum(map(float, found[-1].split()[1:])) if found else None
    return out, cpu, start

def press(pid, key):
    """Focuses the player's window and types a key into it; False without a window."""
    for _ in range(75):
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                             text=True).stdout.split()
        if ids:
            subprocess.run(["xdotool", "windowfocus", ids[-1]], capture_output=True)
            time.sleep(0.2)
            subprocess.run(["xdotool", "key", key], capture_output=True)
            return True
        time.sleep(0.2)
    return False

def paused_cpu(argv, env=None, key=None):
    """CPU seconds of 10 s while paused: plays 2 s, pauses (by key or by the player's own option), settles 2 s
    (a loaded machine starts players late: the pause must have come before the count begins)."""
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env={**os.environ, **(env or {})})
    try:
        time.sleep(2.0)
        if key and not press(p.pid, key):
            return None
        time.sleep(2.0)
        before = cpu_of(p.pid)
        time.sleep(10.0)
        return cpu_of(p.pid) - before
    except (FileNotFoundError, ProcessLookupError):
        return None  # ended early
    finally:
        p.terminate()
        p.wait()

light = {}
light["paused 10 s: pelmora-play"] = paused_cpu([player, "--size", "960x540", "--at", "0.5:pause", clip])
if gui:
    light["paused 10 s: main window"] = paused_cpu([gui, clip], gui_env, "space")
light["paused 10 s: ffplay"] = paused_cpu(["ffplay", "-x", "960", "-y", "540", clip], None, "p")
light["paused 10 s: mpv"] = paused_cpu(["mpv", "--no-config", "--ao=" + mpv_ao, "--geometry=960x540", "--pause", clip])

sound = {"pelmora-play": timed([player, tone])[1]}
if gui:
    sound["main window"] = timed([gui, tone], gui_env, seconds=21.0)[1]
sound["ffplay -nodisp"] = timed(["ffplay", "-nodisp", "-autoexit", "-loglevel", "error", tone])[1]
sound["mpv"] = timed(["mpv", "--no-config", "--ao=" + mpv_ao, "--really-quiet", "--no-video", tone])[1]

def first_at(out, start):
    m = re.findall(r"first_picture_at=([0-9.]+)", out)
    return (float(m[-1]) - start) * 1000 if m and float(m[-1]) > 0 else None

firsts = {"pelmora-play": [], "ffplay": [], "mpv": []}
if gui:
    firsts["main window"] = []
for _ in range(5):
    out, _, start = timed([player, clip720])
    firsts["pelmora-play"].append(first_at(out, start))
    if gui:
        out, _, start = timed([gui, clip720], gui_env, seconds=3.0)
        firsts["main window"].append(first_at(out, start))
    firsts["ffplay"].append(ffplay(clip720, "1280x720")["first"])
    firsts["mpv"].append(run(["mpv", "--no-config", "--ao=" + mpv_ao, "--really-quiet", "--script=" + mpv_script,
                              clip720], r"^FIRST_PICTURE")["first"])

busy = subprocess.Popen([sys.executable, "-c", "while True: pass"])
try:
    busy60 = {"pelmora-play": pelmora(clip60, "1920x1080"), "ffplay-sw": ffplay(clip60, "1920x1080", software)}
    r = run(["mpv", "--no-config", "--ao=" + mpv_ao, "--really-quiet", "--geometry=1920x1080", "--script=" + mpv_script,
             clip60], r"^FIRST_PICTURE")
    r["dropped"] = last_number(r["lines"], r"^DROPPED (\d+)")
    busy60["mpv"] = r
finally:
    busy.kill()
    busy.wait()

print()
print("light on the machine (figures only mean something on a quiet machine):")
for name, cpu in light.items():
    print(f"{name:<32}CPU {fmt(cpu, '6.3f')} s")
for name, cpu in sound.items():
    print(f"sound only 20 s: {name:<15}CPU {fmt(cpu, '6.2f')} s")
for name, values in firsts.items():
    got = [v for v in values if v is not None]
    print(f"first picture from process start (720p, median of 5): {name:<13}"
          f"{fmt(statistics.median(got) if got else None, '6.0f')} ms of " + ", ".join("%.0f" % v for v in got))
for name, r in busy60.items():
    print(f"1080p60 in 1920x1080, one core busy: {name:<13}CPU {fmt(r['cpu'], '6.2f')} s  dropped "
          f"{fmt(r['dropped'], '.0f')}")
PY
