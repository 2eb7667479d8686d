#!/usr/bin/env python3
"""Writes resources/pictures/bmtexture.png: the grey paper texture that the
frame tints to the scheme colour and every dialog tiles behind its controls.
Its edges meet when tiled; it stays light so that dialog texts read on it."""

import random
import struct
import sys
import zlib

SIZE = 128
CELL = 16  # the soft cloud's grid; SIZE is a whole number of cells


def cloud(seed):
    # Value noise on a grid that wraps at the picture's edges.
    rnd = random.Random(seed)
    n = SIZE // CELL
    grid = [[rnd.uniform(-1.0, 1.0) for _ in range(n)] for _ in range(n)]

    def at(x, y):
        gx, gy = x / CELL, y / CELL
        x0, y0 = int(gx) % n, int(gy) % n
        x1, y1 = (x0 + 1) % n, (y0 + 1) % n
        fx, fy = gx - int(gx), gy - int(gy)
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * sx
        bottom = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * sx
        return top + (bottom - top) * sy

    return at


def main(path):
    soft = cloud(1121)
    grain = random.Random(33)
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for x in range(SIZE):
            v = 228 + 7 * soft(x, y) + grain.uniform(-3.0, 3.0)
            v = max(0, min(255, int(round(v))))
            row += bytes((v, v, v))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/pictures/bmtexture.png")
