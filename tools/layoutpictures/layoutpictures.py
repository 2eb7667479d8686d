#!/usr/bin/env python3
"""Writes the small pictures of the Layout Change and Making staves shorter
dialogs into resources/glyphs/: bmreflow0..4 and bmcutoff0..2.

The reflow pictures are drawn for a plate that grows: 0 the narrow plate
with its music, 1 the wide plate with the staves as they were, 2 the staves
lengthened with the music where it was, 3 the staves and the music spread,
4 the music reflowed into fewer, fuller systems. A shrinking plate shows the
same pictures read the other way. The cut-off pictures show a plate whose
staves overhang it (0), cut near its edge (1) and cut at the last object (2).
"""

import struct
import sys
import zlib

W, H = 150, 100
WHITE, INK, GREY, PLATE = (255, 255, 255), (0, 0, 0), (150, 150, 150), (220, 0, 0)
STAVES = (18, 44, 70)  # top line of each stave
LEFT = 12


class Picture:
    def __init__(self):
        self.px = [[WHITE] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c, dash=0):
        for x in range(x0, x1 + 1):
            if not dash or (x // dash) % 2 == 0:
                self.dot(x, y, c)

    def vline(self, x, y0, y1, c, dash=0):
        for y in range(y0, y1 + 1):
            if not dash or (y // dash) % 2 == 0:
                self.dot(x, y, c)

    def border(self):
        self.hline(0, W - 1, 0, GREY)
        self.hline(0, W - 1, H - 1, GREY)
        self.vline(0, 0, H - 1, GREY)
        self.vline(W - 1, 0, H - 1, GREY)

    def plate(self, right):
        self.hline(LEFT - 4, right, 8, PLATE, 3)
        self.hline(LEFT - 4, right, H - 9, PLATE, 3)
        self.vline(LEFT - 4, 8, H - 9, PLATE, 3)
        self.vline(right, 8, H - 9, PLATE, 3)

    def stave(self, top, right):
        for k in range(5):
            self.hline(LEFT, right, top + 3 * k, INK)
        self.vline(LEFT, top, top + 12, INK)

    def note(self, x, top, step):
        y = top + 12 - step
        for dy in (-1, 0, 1):
            for dx in (-2, -1, 0, 1, 2):
                if abs(dx) + abs(dy) < 3:
                    self.dot(x + dx, y + dy, INK)
        self.vline(x + 2, y - 8, y, INK)

    def bars(self, top, lines, notes):
        for x in lines:
            self.vline(x, top, top + 12, INK)
        for i, x in enumerate(notes):
            self.note(x, top, (3, 6, 4, 8, 5, 2)[i % 6])

    def png(self):
        rows = [b"\x00" + b"".join(bytes(c) for c in row) for row in self.px]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


NARROW, WIDE = 100, 140
BARS = [55, 98]
NOTES = [22, 33, 44, 65, 76, 87]


def spread(xs, right):
    return [LEFT + round((x - LEFT) * (right - LEFT) / (98 - LEFT)) for x in xs]


def reflow(n):
    p = Picture()
    p.border()
    p.plate(NARROW if n == 0 else WIDE)
    for top in STAVES:
        if n == 0:
            p.stave(top, 98)
            p.bars(top, BARS, NOTES)
        elif n == 1:
            p.stave(top, 98)
            p.bars(top, BARS, NOTES)
        elif n == 2:
            p.stave(top, 138)
            p.bars(top, BARS, NOTES)
        elif n == 3:
            p.stave(top, 138)
            p.bars(top, spread(BARS, 138), spread(NOTES, 138))
        elif top != STAVES[-1]:
            # Three bars a system: the last system's bars moved up.
            p.stave(top, 138)
            p.bars(top, [55, 98, 138], NOTES + [108, 119, 130])
    return p


def cutoff(n):
    p = Picture()
    p.border()
    p.plate(110)
    for top in STAVES:
        p.stave(top, (145, 105, 87)[n])
        p.bars(top, [50, 87], [20, 30, 40, 58, 68, 78])
    return p


def main(folder):
    for n in range(5):
        with open(f"{folder}/bmreflow{n}.png", "wb") as out:
            out.write(reflow(n).png())
    for n in range(3):
        with open(f"{folder}/bmcutoff{n}.png", "wb") as out:
            out.write(cutoff(n).png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/glyphs")
