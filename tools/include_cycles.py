#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds include circles between the files of the project: tools/include_cycles.py [FOLDER...].
A source file and its header count as one unit, so x.cpp including y.h while y.cpp includes x.h is
a circle. Prints each circle and exits 1 when there is one."""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"\n]{1,200})"', re.M)
FOLDERS = ["app", "engine", "media", "net", "platform", "playlist", "subtitles", "tools"]


def graph(folders):
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, capture_output=True, text=True)
    files = [f for f in listed.stdout.split() if f.split("/")[0] in folders]
    units = {os.path.splitext(f)[0] for f in files}
    edges = {u: set() for u in units}
    for f in files:
        own = os.path.splitext(f)[0]
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as text:
            for target in INCLUDE.findall(text.read()):
                unit = os.path.splitext(target)[0]
                if unit in units and unit != own:
                    edges[own].add(unit)
    return edges


def circles(edges):
    # Strongly connected components (Tarjan); each with more than one unit is a circle.
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    found = circles(graph(sys.argv[1:] or FOLDERS))
    for c in found:
        print("include circle: " + " <-> ".join(c))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
