#!/usr/bin/env python3
"""Draws the program's icon, packaging/epoch-miner.png (128x128): a gem over a pickaxe on a
rounded tile. Pure Python (zlib only), 4x4 supersampled; run it again after changing a shape."""
import math
import struct
import zlib

SIZE, SS = 128, 4


def inside_polygon(x, y, pts):
    hit = False
    for i in range(len(pts)):
        (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def rounded_tile(x, y):
    r, lo, hi = 22, 4, SIZE - 4
    cx, cy = min(max(x, lo + r), hi - r), min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi


def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay)))


# Gem facets, top-left origin: a crown of three facets over a pavilion of two.
crown_l = [(30, 52), (44, 36), (56, 52)]
crown_m = [(44, 36), (84, 36), (72, 52), (56, 52)]
crown_r = [(84, 36), (98, 52), (72, 52)]
pavilion_l = [(30, 52), (64, 104), (56, 52)]
pavilion_m = [(56, 52), (72, 52), (64, 104)]
pavilion_r = [(72, 52), (98, 52), (64, 104)]
facets = [
    (crown_l, (120, 230, 255)), (crown_m, (190, 248, 255)), (crown_r, (90, 200, 250)),
    (pavilion_l, (40, 150, 230)), (pavilion_m, (70, 185, 245)), (pavilion_r, (20, 110, 200)),
]


def colour(x, y):
    if not rounded_tile(x, y):
        return (0, 0, 0, 0)
    for pts, rgb in facets:
        if inside_polygon(x, y, pts):
            return rgb + (255,)
    # The pickaxe behind the gem: a handle from the lower left, a head at the upper right.
    if segment_distance(x, y, (20, 112), (104, 20)) < 5:
        return (150, 95, 50, 255)
    if segment_distance(x, y, (78, 12), (118, 50)) < 6 and (x - 98) ** 2 + (y - 30) ** 2 < 900:
        return (200, 205, 215, 255)
    t = y / SIZE  # warm sunset tile, lighter at the top
    return (int(255 - 40 * t), int(170 - 90 * t), int(60 + 40 * t), 255)


rows = []
for py in range(SIZE):
    row = bytearray([0])
    for px in range(SIZE):
        acc = [0, 0, 0, 0]
        for sy in range(SS):
            for sx in range(SS):
                c = colour(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                for i in range(3):
                    acc[i] += c[i] * c[3]
                acc[3] += c[3]
        a = acc[3] / (SS * SS)
        rgb = [int(acc[i] / acc[3]) if acc[3] else 0 for i in range(3)]
        row += bytes(rgb + [int(a)])
    rows.append(bytes(row))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
with open(__file__.rsplit("/", 1)[0] + "/epoch-miner.png" if "/" in __file__ else "epoch-miner.png", "wb") as f:
    f.write(png)
