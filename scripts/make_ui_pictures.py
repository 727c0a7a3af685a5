#!/usr/bin/env python3
"""Draws the game's rounded UI pictures into content/images/ui/.

They are white (and greys) so one picture serves every tint, and they are meant to be
nine-sliced (Image "imageType": "Sliced"): the corners are drawn at their own size and only the
middle stretches, so a 128-pixel picture makes a crisp 820x150 button. The border to give each
picture's Image is printed, and listed in docs/ui.md.

    scripts/make_ui_pictures.py        # rewrites the pictures (the output is committed)

Edges are anti-aliased from the exact distance to the rounded rectangle, so they stay clean
when the mip levels shrink them on a small screen.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "images", "ui")


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded_box_distance(px, py, x0, y0, x1, y1, radius):
    """Signed distance (pixels) from a pixel centre to a rounded rectangle; < 0 inside."""
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(d):
    return min(max(0.5 - d, 0.0), 1.0)


def over(top, bottom):
    """Straight-alpha 'top over bottom', both (grey 0..1, alpha 0..1)."""
    ga, aa = top
    gb, ab = bottom
    a = aa + ab * (1.0 - aa)
    if a <= 0.0:
        return (1.0, 0.0)
    return ((ga * aa + gb * ab * (1.0 - aa)) / a, a)


def picture(width, height, layers):
    """layers: (x0, y0, x1, y1, radius, grey) from the bottom layer up."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            colour = (1.0, 0.0)
            for x0, y0, x1, y1, radius, grey in layers:
                c = coverage(rounded_box_distance(px, py, x0, y0, x1, y1, radius))
                if c > 0.0:
                    colour = over((grey, c), colour)
            g = round(colour[0] * 255)
            row.append((g, g, g, round(colour[1] * 255)))
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    size, radius, lip = 128, 40, 14
    # A plain rounded panel: title banners, counters, dialogs.
    write_png(os.path.join(OUT, "rounded.png"), size, size,
              picture(size, size, [(0, 0, size, size, radius, 1.0)]))
    print("ui/rounded  border [48, 48, 48, 48]")
    # A push button: the face over a darker lip, so the tint gives a face and its shade.
    h = size + lip
    write_png(os.path.join(OUT, "button.png"), size, h,
              picture(size, h, [(0, lip, size, h, radius, 0.68),
                                (0, 0, size, size, radius, 1.0)]))
    print("ui/button   border [48, 62, 48, 48]")
    # The same button pressed flat, without its lip: a control that cannot be used now.
    write_png(os.path.join(OUT, "button_flat.png"), size, h,
              picture(size, h, [(0, lip, size, h, radius, 1.0)]))
    print("ui/button_flat border [48, 48, 48, 62]")
    # A glow along the edges, clear in the middle: the screen flash of a unit change tints the
    # rim of the screen and never hides the road or the runner.
    glow = []
    for py in range(size):
        row = []
        for px in range(size):
            d = min(px + 0.5, py + 0.5, size - px - 0.5, size - py - 0.5)
            a = max(0.0, 1.0 - d / 60.0) ** 1.6
            row.append((255, 255, 255, int(round(a * 255))))
        glow.append(row)
    write_png(os.path.join(OUT, "edge_glow.png"), size, size, glow)
    print("ui/edge_glow border [62, 62, 62, 62]")


if __name__ == "__main__":
    main()
