#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every source file carries the licence's SPDX line; --fix adds it where it is missing."""
import subprocess
import sys

LICENCE = "SPDX-License-Identifier: GPL-3.0-or-later"
COMMENT = {".cpp": "//", ".h": "//", ".sh": "#", ".py": "#", ".cmake": "#", "CMakeLists.txt": "#"}


def comment_of(path):
    for suffix, mark in COMMENT.items():
        if path.endswith(suffix):
            return mark
    return None


def main():
    fix = "--fix" in sys.argv[1:]
    files = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout.split()
    missing = []
    for path in files:
        mark = comment_of(path)
        if mark is None:
            continue
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines(keepends=True)
        if any(LICENCE in line for line in lines[:3]):
            continue
        missing.append(path)
        if fix:
            at = 1 if lines and lines[0].startswith("#!") else 0
            lines.insert(at, f"{mark} {LICENCE}\n")
            with open(path, "w", encoding="utf-8") as f:
                f.writelines(lines)
    if missing and not fix:
        print("Missing the SPDX licence line (tools/spdx_headers.py --fix adds it):")
        print("\n".join("  " + p for p in missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
