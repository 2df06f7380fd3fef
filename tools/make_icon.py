#!/usr/bin/env python3
"""Draws the effect's icon, resources/OstrelCRT.png (128 x 128 RGBA).

A rounded CRT screen in a dark bezel, lit by a warm gradient seen through an
aperture-grille mask and scanlines. Uses only the standard library, so the
icon can be rebuilt anywhere:  tools/make_icon.py [output.png]
"""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 128
SUPERSAMPLE = 4  # samples per axis for the anti-aliased edges


def rounded_rect_coverage(x, y, x0, y0, x1, y1, radius):
    """1 inside the rounded rectangle, 0 outside (point sample)."""
    cx = min(max(x, x0 + radius), x1 - radius)
    cy = min(max(y, y0 + radius), y1 - radius)
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius else 0.0


def coverage(x, y, rect, radius):
    """Fraction of pixel (x, y) covered by a rounded rectangle."""
    hits = 0.0
    for j in range(SUPERSAMPLE):
        for i in range(SUPERSAMPLE):
            sx = x + (i + 0.5) / SUPERSAMPLE
            sy = y + (j + 0.5) / SUPERSAMPLE
            hits += rounded_rect_coverage(sx, sy, *rect, radius)
    return hits / (SUPERSAMPLE * SUPERSAMPLE)


def screen_colour(x, y):
    """Phosphor colour at pixel (x, y) of the screen area."""
    u = (x - 14) / 100.0
    v = (y - 18) / 84.0
    # Warm sunset gradient with a soft bright spot, darkened towards the corners.
    r = 1.0 * (1 - v) + 0.55 * v
    g = 0.6 * (1 - v) + 0.12 * v
    b = 0.2 * (1 - v) + 0.5 * v
    d = math.hypot(u - 0.5, v - 0.35)
    glow = max(0.0, 1.0 - d / 0.35) ** 2
    r, g, b = r + 0.6 * glow, g + 0.5 * glow, b + 0.3 * glow
    vignette = 1.0 - 0.6 * (math.hypot(u - 0.5, v - 0.5) / 0.7071) ** 2
    # Aperture grille: each 3-pixel triad shows red, green, blue stripes.
    stripe = int(x) % 3
    mask = [(1.0, 0.3, 0.3), (0.3, 1.0, 0.3), (0.3, 0.3, 1.0)][stripe]
    # Scanlines: every fourth row is a dark gap.
    scan = 0.45 if int(y) % 4 == 3 else 1.0
    k = vignette * scan * 1.25
    return tuple(min(1.0, max(0.0, c * m * k)) for c, m in zip((r, g, b), mask))


def draw():
    bezel_rect = (4, 8, 124, 112)
    screen_rect = (14, 18, 114, 102)
    stand_rect = (44, 112, 84, 122)
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            colour = (0.0, 0.0, 0.0)
            alpha = 0.0
            for rect, radius, rgb in ((stand_rect, 3, (0.16, 0.16, 0.18)),
                                      (bezel_rect, 16, (0.2, 0.2, 0.23))):
                a = coverage(x, y, rect, radius)
                if a > 0.0:
                    colour = tuple(c * (1 - a) + s * a for c, s in zip(colour, rgb))
                    alpha = alpha * (1 - a) + a
            s = coverage(x, y, screen_rect, 12)
            if s > 0.0:
                phosphor = screen_colour(x + 0.5, y + 0.5)
                colour = tuple(c * (1 - s) + p * s for c, p in zip(colour, phosphor))
            row.append(tuple(round(c * 255) for c in colour) + (round(alpha * 255),))
        pixels.append(row)
    return pixels


def png_bytes(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    default = Path(__file__).resolve().parent.parent / "resources" / "OstrelCRT.png"
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(png_bytes(draw()))


if __name__ == "__main__":
    main()
