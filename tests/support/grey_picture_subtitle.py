# SPDX-License-Identifier: GPL-3.0-or-later
"""Whether subtitle text shows on the grey test picture in a raw 1280 x 800 RGB screenshot.

The grey picture (0x60) locates the video area: the largest connected grey region of a 4-pixel
grid; white pixels in its lower part are the subtitle. Exits 0 when they are there.
Usage: grey_picture_subtitle.py SHOT.rgb
"""
import sys
W, H = 1280, 800
data = open(sys.argv[1], "rb").read()
if len(data) != W * H * 3:
    sys.exit(f"unexpected screenshot size {len(data)}")
def px(x, y):
    i = (y * W + x) * 3
    return data[i], data[i + 1], data[i + 2]
S = 4
grey = {(x, y) for y in range(0, H, S) for x in range(0, W, S) if all(80 <= v <= 112 for v in px(x, y))}
best, seen = [], set()
for start in grey:
    if start in seen:
        continue
    seen.add(start)
    region, stack = [], [start]
    while stack:
        x, y = stack.pop()
        region.append((x, y))
        for n in ((x + S, y), (x - S, y), (x, y + S), (x, y - S)):
            if n in grey and n not in seen:
                seen.add(n)
                stack.append(n)
    if len(region) > len(best):
        best = region
if len(best) < 2000:
    sys.exit("no grey picture on the screen")
x0, x1 = min(x for x, _ in best), max(x for x, _ in best)
y0, y1 = min(y for _, y in best), max(y for _, y in best)
lower = range(y0 + (y1 - y0) * 3 // 5, y1)
white = sum(1 for y in lower for x in range(x0, x1) if min(px(x, y)) > 200)
print(f"video area {x0},{y0}-{x1},{y1}; white pixels in its lower part: {white}")
sys.exit(0 if white > 150 else 1)
