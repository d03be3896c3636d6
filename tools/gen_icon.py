#!/usr/bin/env python3
"""Writes the program's icon: dist/icons/zariz-<N>.png for N in 16, 32, 48, 64,
128 and 256, dist/icons/zariz.svg, dist/icons/zariz.ico (those PNGs in one
Windows icon, which the resource compiler puts into zariz.exe) and
program/icon_data.cpp (the 64-pixel icon as RGBA for the window).

The icon is the game in one glance: a dark tile, a grey square (what bursts the
balls), a red ball flying at it and a spray of sparks. The shapes below, in a
256 x 256 box, are the source; every size is drawn from them with 8 x 8
samples per pixel. Needs only Python's standard library.

Run from the repository root: python3 tools/gen_icon.py [--out DIR]
"""
import math
import struct
import zlib

from outdir import open_output, parse_args

SIZES = [16, 32, 48, 64, 128, 256]
WINDOW_ICON = 64

TILE = (16, 16, 28)        # the game's black screen, a shade lighter
TILE_EDGE = (70, 70, 96)
SQUARE = [(84, 84, 92), (212, 212, 220), (172, 172, 180), (132, 132, 140)]  # rim, light, body, shade
BALL = ((110, 8, 8), (228, 36, 36), (255, 190, 170))                        # dark, base, light
SPARKS = [(255, 244, 120), (255, 190, 40), (250, 110, 20)]

# Shapes in the 256 box: (kind, parameters, colour or None for shaded).
TILE_R = 40                                   # corner radius of the tile
SQUARE_BOX = (40, 120, 136, 216)              # x0, y0, x1, y1
BALL_C, BALL_R = (176, 84), 44
SPARK_DOTS = [(122, 118, 10, 0), (104, 92, 8, 1), (138, 142, 8, 1), (96, 126, 6, 2),
              (124, 70, 6, 2), (150, 112, 5, 0)]  # x, y, radius, colour


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def in_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The icon's colour (r, g, b, a) at a point of the 256 box."""
    if not in_round_rect(x, y, 4, 4, 252, 252, TILE_R):
        return (0, 0, 0, 0)
    c = TILE if in_round_rect(x, y, 10, 10, 246, 246, TILE_R - 6) else TILE_EDGE
    x0, y0, x1, y1 = SQUARE_BOX
    if x0 <= x < x1 and y0 <= y < y1:
        rim, light, body, shade = SQUARE
        edge = (x1 - x0) / 16  # the game's square is 16 pixels: one of them is this wide
        if x < x0 + edge or x >= x1 - edge or y < y0 + edge or y >= y1 - edge:
            c = rim
        elif x < x0 + 2 * edge or y < y0 + 2 * edge:
            c = light
        elif x >= x1 - 2 * edge or y >= y1 - 2 * edge:
            c = shade
        else:
            c = body
    for sx, sy, r, k in SPARK_DOTS:
        if (x - sx) ** 2 + (y - sy) ** 2 <= r * r:
            c = SPARKS[k]
    bx, by = BALL_C
    d = math.hypot(x - bx, y - by)
    if d <= BALL_R:
        dark, base, light = BALL
        # Lit from the top left, as the game's balls are.
        lx, ly = bx - BALL_R * 0.4, by - BALL_R * 0.4
        dl = math.hypot(x - lx, y - ly) / BALL_R
        c = mix(light, base, (dl - 0.15) / 0.5) if dl < 0.65 else mix(base, dark, (dl - 0.65) / 0.8)
    return (c[0], c[1], c[2], 255)


def render(n, samples=8):
    pixels = []
    step = 256 / n
    for py in range(n):
        for px in range(n):
            acc = [0.0, 0.0, 0.0, 0.0]
            for j in range(samples):
                for i in range(samples):
                    r, g, b, a = colour_at((px + (i + 0.5) / samples) * step, (py + (j + 0.5) / samples) * step)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3]
            if a == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((round(acc[0] / a), round(acc[1] / a), round(acc[2] / a),
                               round(a / (samples * samples))))
    return pixels


def png(n, pixels):
    raw = b"".join(b"\0" + bytes(v for p in pixels[y * n:(y + 1) * n] for v in p) for y in range(n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(pngs):
    """A Windows icon file holding each size as the PNG it is (Windows takes PNG
    images in an icon since Vista); `pngs` is [(size, png bytes)]."""
    head = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(head) + 16 * len(pngs)
    entries, images = b"", b""
    for n, data in pngs:
        # A width or height of 256 is written as 0.
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    return head + entries + images


def hexc(c):
    return "#%02x%02x%02x" % tuple(round(v) for v in c)


def svg():
    x0, y0, x1, y1 = SQUARE_BOX
    e = (x1 - x0) / 16
    bx, by = BALL_C
    dark, base, light = BALL
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        '<defs><radialGradient id="ball" cx="%g" cy="%g" r="%g" gradientUnits="userSpaceOnUse">'
        '<stop offset="%.4f" stop-color="%s"/><stop offset="%.4f" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/></radialGradient></defs>'
        % (bx - BALL_R * 0.4, by - BALL_R * 0.4, BALL_R * 1.45, 0.15 / 1.45, hexc(light), 0.65 / 1.45, hexc(base),
           hexc(dark)),
        '<rect x="4" y="4" width="248" height="248" rx="%d" fill="%s"/>' % (TILE_R, hexc(TILE_EDGE)),
        '<rect x="10" y="10" width="236" height="236" rx="%d" fill="%s"/>' % (TILE_R - 6, hexc(TILE)),
        '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x0, y0, x1 - x0, y1 - y0, hexc(SQUARE[0])),
        '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x0 + e, y0 + e, x1 - x0 - 2 * e, y1 - y0 - 2 * e,
                                                                   hexc(SQUARE[1])),
        '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x0 + 2 * e, y0 + 2 * e, x1 - x0 - 3 * e,
                                                                   y1 - y0 - 3 * e, hexc(SQUARE[3])),
        '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x0 + 2 * e, y0 + 2 * e, x1 - x0 - 4 * e,
                                                                   y1 - y0 - 4 * e, hexc(SQUARE[2])),
    ]
    for sx, sy, r, k in SPARK_DOTS:
        parts.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (sx, sy, r, hexc(SPARKS[k])))
    parts.append('<circle cx="%g" cy="%g" r="%g" fill="url(#ball)"/>' % (bx, by, BALL_R))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def cpp(n, pixels):
    words = ["0x%02x%02x%02x%02xu" % (a, b, g, r) for r, g, b, a in pixels]
    rows = ",\n".join("    " + ", ".join(words[i:i + 8]) for i in range(0, len(words), 8))
    return ("// Generated by tools/gen_icon.py; do not edit.\n"
            "// The window's icon: %d x %d, one 32-bit word per pixel: red in bits 0..7, green\n"
            "// in 8..15, blue in 16..23, alpha in 24..31.\n"
            "#include <cstdint>\n\n"
            "extern const int zariz_icon_size = %d;\n"
            "extern const uint32_t zariz_icon[%d] = {\n%s,\n};\n" % (n, n, n, n * n, rows))


if __name__ == "__main__":
    parse_args()
    pngs = []
    for n in SIZES:
        pixels = render(n)
        pngs.append((n, png(n, pixels)))
        with open_output("dist/icons/zariz-%d.png" % n, "wb") as f:
            f.write(pngs[-1][1])
        if n == WINDOW_ICON:
            with open_output("program/icon_data.cpp") as f:
                f.write(cpp(n, pixels))
    with open_output("dist/icons/zariz.svg") as f:
        f.write(svg())
    with open_output("dist/icons/zariz.ico", "wb") as f:
        f.write(ico(pngs))
