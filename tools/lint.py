#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs clang-tidy (the .clang-tidy at the top) over the project's own sources in a build folder's
compile database: tools/lint.py BUILD_DIR [--qt-free] [FILE...]. --qt-free keeps to the sources built
without Qt (the engine, media, network, subtitle and playlist cores). A file whose preprocessed text, compile command
and check list are unchanged since its last clean run is skipped (cache: $PELMORA_LINT_CACHE)."""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIRS = ("engine", "media", "net", "platform", "playlist", "subtitles", "app", "tools")


def entries(build, qt_free=False):
    seen = {}
    for e in json.load(open(os.path.join(build, "compile_commands.json"))):
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        rel = os.path.relpath(path, ROOT)
        if qt_free and "qt6" in json.dumps(e).lower():
            continue
        if rel.split(os.sep)[0] in SOURCE_DIRS and rel.endswith(".cpp") and "autogen" not in rel:
            seen.setdefault(rel, e)
    return seen


def preprocess_args(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-c" or a.startswith("-fsanitize"):
            continue
        out.append(a)
    return out + ["-E", "-P"]


def cache_key(rel, entry, config):
    pre = subprocess.run(preprocess_args(entry), cwd=entry["directory"], capture_output=True)
    h = hashlib.sha256()
    # Clone-independent: the checkout's own path is left out, so fresh clones share the cache.
    command = json.dumps(entry, sort_keys=True).replace(ROOT, "@")
    for part in (command.encode(), config, pre.stdout.replace(ROOT.encode(), b"@")):
        h.update(part)
        h.update(b"\0")
    return h.hexdigest()[:40]


# clang's leak checker takes a static function in a system header for one that never keeps a pointer;
# Qt's invokeMethod and singleShot hand their new slot object to such functions, which own it from
# then on. The report lands in Qt's header (the only allocation of those two headers), where no NOLINT can
# sit, so exactly these are dropped.
QT_HANDOVER = re.compile(r"^/usr/include/\S*/qt6/QtCore/q(objectdefs|timer)\.h:\d+:\d+: error: Potential memory leak "
                         r"\[clang-analyzer-cplusplus\.NewDeleteLeaks\b", re.M)
ERROR = re.compile(r"^\S+:\d+:\d+: error: ", re.M)


def only_qt_handovers(output):
    handovers = len(QT_HANDOVER.findall(output))
    return handovers > 0 and handovers == len(ERROR.findall(output))


def check(rel, entry, build, cache, config):
    key = cache_key(rel, entry, config)
    done = os.path.join(cache, key)
    if os.path.exists(done):
        return rel, True, ""
    r = subprocess.run(["clang-tidy", "-p", build, "--quiet", os.path.join(ROOT, rel)],
                       capture_output=True, text=True)
    if r.returncode == 0 or only_qt_handovers(r.stdout):
        open(done, "w").close()
        return rel, True, ""
    return rel, False, r.stdout + r.stderr


def main():
    build = os.path.abspath(sys.argv[1])
    cache = os.environ.get("PELMORA_LINT_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "pelmora-lint")
    os.makedirs(cache, exist_ok=True)
    config = open(os.path.join(ROOT, ".clang-tidy"), "rb").read()
    args = sys.argv[2:]
    qt_free = "--qt-free" in args
    args = [a for a in args if a != "--qt-free"]
    all_entries = entries(build, qt_free)
    wanted = [os.path.relpath(os.path.abspath(f), ROOT) for f in args] or sorted(all_entries)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        jobs = [pool.submit(check, rel, all_entries[rel], build, cache, config) for rel in wanted if rel in all_entries]
        for job in concurrent.futures.as_completed(jobs):
            rel, ok, text = job.result()
            if not ok:
                failed += 1
                print(f"--- {rel}\n{text}", flush=True)
    print(f"clang-tidy: {len(jobs) - failed} of {len(jobs)} files clean")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
