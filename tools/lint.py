#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs clang-tidy (the .clang-tidy at the top) over the project's own sources in a build folder's
compile database: tools/lint.py BUILD_DIR [--qt-free] [FILE...]. --qt-free keeps to the sources built
without Qt (the engine, media, network, subtitle and playlist cores). A file whose preprocessed text, compile command
and check list are unchanged since its last clean run is skipped (cache: $PELMORA_LINT_CACHE).

Most of a source's cost is parsing the headers (Qt's above all) and walking their declarations, not its own
code, so the sources of one target are checked a few at a time as one unit (their texts one after the
other); a unit with any finding or error is checked again file by file, which gives what is reported."""
import concurrent.futures
import functools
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


# Sources per combined unit: the headers' share is paid once per unit, and a unit with a finding costs
# its files a second run each.
BATCH = 16


# Names a source defines at its top level (its helpers and constants, in an anonymous namespace or not):
# two sources that define one name cannot share a unit. Members (A::f) and declarations are left out.
TOP_LEVEL_NAME = re.compile(r"^(?!return\b|namespace\b|using\b|#)[A-Za-z_][\w:<>,*& ]*?\b([A-Za-z_]\w*)\s*[(\[{=]", re.M)
# X11's headers define words (None, Unsorted, Bool) that other sources' Qt headers use.
X11_INCLUDE = re.compile(r"^#include <(X11/|SDL_syswm\.h)", re.M)


@functools.lru_cache(maxsize=None)
def source_text(rel):
    return open(os.path.join(ROOT, rel), errors="replace").read()


def top_level_names(rel):
    text = source_text(rel)
    return {m.group(1) for m in TOP_LEVEL_NAME.finditer(text) if text[m.start(1) - 2:m.start(1)] != "::"}


def units(group, size):
    """Splits a group of sources into units of at most `size`, no two sources of a unit defining one name."""
    packed = []
    for rel in group:
        names = top_level_names(rel)
        for unit in packed:
            if len(unit[0]) < size and not unit[1] & names:
                unit[0].append(rel)
                unit[1].update(names)
                break
        else:
            packed.append(([rel], set(names)))
    return [unit for unit, _ in packed]


def only_qt_handovers(output):
    handovers = len(QT_HANDOVER.findall(output))
    return handovers > 0 and handovers == len(ERROR.findall(output))


def clean(r):
    return r.returncode == 0 or only_qt_handovers(r.stdout)


def check(rel, build, done):
    r = subprocess.run(["clang-tidy", "-p", build, "--quiet", os.path.join(ROOT, rel)],
                       capture_output=True, text=True)
    if clean(r):
        open(done, "w").close()
        return [rel], True, ""
    return [rel], False, r.stdout + r.stderr


def flags(entry):
    """The compile command without what differs per source (the source, the object and dependency files)."""
    args, out, skip = preprocess_args(entry)[:-2], [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-MT", "-MF", "-MQ"):
            skip = True
        elif a not in ("-MD", "-MMD", entry["file"]):
            out.append(a)
    return entry["directory"], tuple(out)


def check_batch(batch, dones, folder):
    """One clang-tidy run over the batch's sources put one after the other (#line keeps __FILE__)."""
    entry = dict(batch[0][1])
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "unit.cpp")
    with open(source, "w") as out:
        for rel, _ in batch:
            out.write(f'#line 1 "{os.path.join(ROOT, rel)}"\n')
            out.write(open(os.path.join(ROOT, rel)).read() + "\n")
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    args = [source if a == entry["file"] else a for a in args]
    # A quoted include is looked up beside its own source first.
    args[1:1] = [f"-iquote{os.path.dirname(os.path.join(ROOT, rel))}" for rel, _ in batch]
    entry.pop("arguments", None)
    entry.update(file=source, command=shlex.join(args))
    json.dump([entry], open(os.path.join(folder, "compile_commands.json"), "w"))
    r = subprocess.run(["clang-tidy", "--config-file", os.path.join(ROOT, ".clang-tidy"), "-p", folder, "--quiet",
                        source], capture_output=True, text=True)
    if not clean(r):
        open(os.path.join(folder, "findings.txt"), "w").write(r.stdout + r.stderr)
        # Two sources may each define a name of their own (a helper, a constant): then halves, else file by file.
        return [rel for rel, _ in batch], False, "split" if "[clang-diagnostic-error]" in r.stdout else None
    for done in dones:
        open(done, "w").close()
    return [rel for rel, _ in batch], True, ""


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
    wanted = [rel for rel in wanted if rel in all_entries]
    workers = os.cpu_count() or 2
    failed = rechecked = split = 0
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        keys = pool.map(lambda rel: cache_key(rel, all_entries[rel], config), wanted)
        done = {rel: os.path.join(cache, key) for rel, key in zip(wanted, keys)}
        todo = [rel for rel in wanted if not os.path.exists(done[rel])]

        def submit_batch(rels):
            folder = os.path.join(build, "lint-units", hashlib.sha1(" ".join(rels).encode()).hexdigest()[:12])
            return pool.submit(check_batch, [(rel, all_entries[rel]) for rel in rels], [done[rel] for rel in rels],
                               folder)

        groups = {}
        jobs = set()
        for rel in todo:
            if X11_INCLUDE.search(source_text(rel)):
                jobs.add(pool.submit(check, rel, build, done[rel]))
            else:
                groups.setdefault(flags(all_entries[rel]), []).append(rel)
        for group in groups.values():
            if len(group) == 1:
                jobs.add(pool.submit(check, group[0], build, done[group[0]]))
                continue
            for unit in units(group, min(BATCH, -(-len(group) // workers))):
                jobs.add(submit_batch(unit))
        while jobs:
            finished, jobs = concurrent.futures.wait(jobs, return_when=concurrent.futures.FIRST_COMPLETED)
            for job in finished:
                rels, ok, text = job.result()
                if text == "split" and len(rels) > 3:
                    split += 1
                    for half in (rels[:len(rels) // 2], rels[len(rels) // 2:]):
                        jobs.add(submit_batch(half))
                elif text in (None, "split"):  # a unit with findings: each of its files on its own
                    rechecked += 1
                    jobs |= {pool.submit(check, rel, build, done[rel]) for rel in rels}
                elif not ok:
                    failed += 1
                    print(f"--- {rels[0]}\n{text}", flush=True)
    print(f"clang-tidy: {len(wanted) - failed} of {len(wanted)} files clean ({len(todo)} checked, "
          f"{split} combined units split in two, {rechecked} checked again file by file)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
