# SPDX-License-Identifier: GPL-3.0-or-later
"""Binary PPM screenshots (as `convert x.png x.ppm` writes them) for the end-to-end scripts."""


def read_ppm(path):
    """(width, height, RGB bytes) of a P6 file; header comments are skipped."""
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def pixel(image, x, y):
    """The (r, g, b) of one pixel of an image from read_ppm."""
    width, _, data = image
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])
