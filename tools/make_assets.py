#!/usr/bin/env python3
"""Makes the program's pictures under assets/.

Everything is drawn here from code with fixed seeds, so a rerun gives the same
bytes. Each file is padded to the exact size the window template is laid out
for: a PNG with an ancillary chunk before IEND, the JPEG with a comment segment
after its JFIF header. Needs python3 and ImageMagick's `convert` (JPEG only).

    tools/make_assets.py [--out DIR] [--preview DIR]
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# ---------------------------------------------------------------- sizes

ICON_FILE_BYTES = 4286
ICON_IMAGE_BYTES = 4264
ICON_RESOURCE_ID = 3
BACKGROUND_BYTES = 87507
BACKGROUND_W, BACKGROUND_H = 1024, 640
LOGO_BYTES = 3333
LOGO_W, LOGO_H = 37, 41
CAPTIONS = [
    # name, width, bytes
    ("caption-min-normal.png", 28, 3174),
    ("caption-min-hover.png", 28, 3267),
    ("caption-min-pressed.png", 28, 3265),
    ("caption-close-normal.png", 39, 3538),
    ("caption-close-hover.png", 39, 3521),
    ("caption-close-pressed.png", 39, 3568),
]
CAPTION_H = 20


# ---------------------------------------------------------------- small maths

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def to_byte(v):
    v = int(v + 0.5)
    return 0 if v < 0 else 255 if v > 255 else v


def over(dst, src):
    """Straight-alpha 'src over dst'; colours 0..255, alpha 0..1."""
    dr, dg, db, da = dst
    sr, sg, sb, sa = src
    oa = sa + da * (1.0 - sa)
    if oa <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    k = da * (1.0 - sa)
    return ((sr * sa + dr * k) / oa, (sg * sa + dg * k) / oa, (sb * sa + db * k) / oa, oa)


# ---------------------------------------------------------------- PNG

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(kind, row, prev, bpp):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 0:
            p = 0
        elif kind == 1:
            p = a
        elif kind == 2:
            p = b
        elif kind == 3:
            p = (a + b) >> 1
        else:
            p = _paeth(a, b, c)
        out[i] = (x - p) & 0xFF
    return out


def _idat_candidates(rows, bpp):
    """Filtered scanlines for each whole-image filter and for a per-row choice."""
    zero = bytes(len(rows[0]))
    per_kind = []
    for kind in range(5):
        lines = []
        prev = zero
        for row in rows:
            lines.append(bytes([kind]) + bytes(_filter_row(kind, row, prev, bpp)))
            prev = row
        per_kind.append(b"".join(lines))
    # The usual heuristic: per row, the filter with the smallest sum of
    # absolute (signed) differences.
    lines = []
    prev = zero
    for row in rows:
        best = None
        for kind in range(5):
            f = _filter_row(kind, row, prev, bpp)
            score = sum(v if v < 128 else 256 - v for v in f)
            if best is None or score < best[0]:
                best = (score, kind, f)
        lines.append(bytes([best[1]]) + bytes(best[2]))
        prev = row
    per_kind.append(b"".join(lines))
    return per_kind


def encode_png(width, height, rgba_rows, size):
    """RGBA rows (bytes, width*4 each) to a PNG of exactly `size` bytes."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    best = min((zlib.compress(c, 9) for c in _idat_candidates(rgba_rows, 4)), key=len)
    head = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", best)
    tail = png_chunk(b"IEND", b"")
    gap = size - len(head) - len(tail)
    if gap < 12:
        raise SystemExit("PNG %dx%d compresses to %d bytes, above its %d" %
                         (width, height, len(head) + len(tail), size))
    # "quPd": ancillary, private, safe to copy; readers skip it.
    pad = png_chunk(b"quPd", bytes(gap - 12))
    data = head + pad + tail
    assert len(data) == size
    return data


def rgba_rows_from(pixels, width, height):
    """pixels[y][x] = (r, g, b, a) with colours 0..255 and alpha 0..1."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixels[y][x]
            ab = to_byte(a * 255.0)
            if ab == 0:
                row += b"\0\0\0\0"
            else:
                row += bytes((to_byte(r), to_byte(g), to_byte(b), ab))
        rows.append(bytes(row))
    return rows


# ---------------------------------------------------------------- the shield

class Shield:
    """A heater shield: flat-ish top with raised corners, straight sides,
    curving in to a point at the bottom. Coordinates in pixels."""

    def __init__(self, left, top, width, height):
        self.cx = left + width / 2.0
        self.hw = width / 2.0
        self.top = top
        self.h = height
        self.poly = self._outline(160)

    def _top_v(self, u):
        return 0.055 * (1.0 - u * u)

    def _half_width(self, v):
        knee = 0.40
        if v <= knee:
            return 1.0
        s = (v - knee) / (1.0 - knee)
        return max(0.0, 1.0 - s ** 1.55)

    def _outline(self, n):
        pts = []
        for i in range(n + 1):  # top edge, left to right
            u = -1.0 + 2.0 * i / n
            pts.append((u, self._top_v(u)))
        for i in range(1, n + 1):  # right side, down to the point
            v = self._top_v(1.0) + (1.0 - self._top_v(1.0)) * i / n
            pts.append((self._half_width(v), v))
        for i in range(n - 1, 0, -1):  # left side, back up
            v = self._top_v(1.0) + (1.0 - self._top_v(1.0)) * i / n
            pts.append((-self._half_width(v), v))
        return [(self.cx + u * self.hw, self.top + v * self.h) for u, v in pts]

    def inside(self, x, y):
        u = (x - self.cx) / self.hw
        v = (y - self.top) / self.h
        if v > 1.0 or abs(u) > 1.0 or v < self._top_v(u):
            return False
        return abs(u) <= self._half_width(v)

    def edge(self, x, y):
        """Distance to the outline and the outward normal of the nearest part."""
        best = (1e9, 0.0, -1.0)
        poly = self.poly
        n = len(poly)
        for i in range(n):
            ax, ay = poly[i]
            bx, by = poly[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            ll = ex * ex + ey * ey
            t = 0.0 if ll == 0 else clamp(((x - ax) * ex + (y - ay) * ey) / ll)
            px, py = ax + ex * t - x, ay + ey * t - y
            d2 = px * px + py * py
            if d2 < best[0]:
                ln = math.sqrt(ll) or 1.0
                # The outline runs clockwise on screen, so (ey, -ex) points out.
                best = (d2, ey / ln, -ex / ln)
        return math.sqrt(best[0]), best[1], best[2]


def render_shield(width, height, box, rim, band_colour, band_half, grid=4):
    """Pixels (r, g, b, a) of the shield: bevelled light-grey rim, blue face
    with a diagonal band from upper right to lower left."""
    shield = Shield(*box)
    light = (-0.6, -0.8)  # from the upper left
    face_cy = shield.top + shield.h * 0.45
    pixels = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(grid):
                for sx in range(grid):
                    x = px + (sx + 0.5) / grid
                    y = py + (sy + 0.5) / grid
                    if not shield.inside(x, y):
                        continue
                    d, nx, ny = shield.edge(x, y)
                    lit = nx * light[0] + ny * light[1]  # -1..1
                    if d < 0.55:
                        c = (112, 116, 124)  # crisp outer line
                    elif d < rim * 0.5:
                        g = 206 + 42 * lit
                        c = (g, g + 1, g + 4)
                    elif d < rim - 0.45:
                        g = 192 - 44 * lit
                        c = (g, g + 1, g + 4)
                    elif d < rim + 0.35:
                        c = (58, 70, 96)  # groove between rim and face
                    else:
                        v = clamp((y - shield.top) / shield.h)
                        c = mix((52, 130, 226), (14, 58, 156), v)
                        # A little shade along the rim and a soft gloss above.
                        shade = smoothstep(rim + 2.2, rim + 0.35, d)
                        c = mix(c, (10, 36, 100), 0.45 * shade)
                        gloss = smoothstep(0.62, 0.08, v) * 0.18
                        c = mix(c, (255, 255, 255), gloss)
                        band = abs((x - shield.cx) + (y - face_cy)) / math.sqrt(2.0)
                        if band < band_half:
                            c = band_colour
                        elif band < band_half + 0.7:
                            c = mix(band_colour, c, 0.55)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    hits += 1
            if hits == 0:
                row.append((0.0, 0.0, 0.0, 0.0))
            else:
                row.append((acc[0] / hits, acc[1] / hits, acc[2] / hits, hits / (grid * grid)))
        pixels.append(row)
    return pixels


# ---------------------------------------------------------------- the icon

def make_icon():
    size = 32
    pixels = render_shield(size, size, (2.0, 1.0, 28.0, 30.0), rim=3.0,
                           band_colour=(176, 214, 246), band_half=2.3)
    colour = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):  # bottom row first
        bits = 0
        for x in range(size):
            r, g, b, a = pixels[y][x]
            ab = to_byte(a * 255.0)
            if ab == 0:
                colour += b"\0\0\0\0"
                bits |= 1 << (31 - x)
            else:
                colour += bytes((to_byte(b), to_byte(g), to_byte(r), ab))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour), 0, 0, 0, 0)
    image = header + bytes(colour) + bytes(mask)
    assert len(image) == ICON_IMAGE_BYTES
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    ico = directory + entry + image
    assert len(ico) == ICON_FILE_BYTES
    group = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHIH", size, size, 0, 0, 1, 32,
                                                       len(image), ICON_RESOURCE_ID)
    assert len(group) == 20
    return ico, image, group, pixels


# ---------------------------------------------------------------- the logo

def make_logo():
    pixels = render_shield(LOGO_W, LOGO_H, (1.0, 1.0, 35.0, 39.0), rim=3.4,
                           band_colour=(252, 252, 253), band_half=2.9)
    return encode_png(LOGO_W, LOGO_H, rgba_rows_from(pixels, LOGO_W, LOGO_H), LOGO_BYTES), pixels


# ---------------------------------------------------------------- caption buttons

PLATES = {
    # look: (plate colour, top alpha, light line (r, g, b, a), sign colour, sign shift)
    "normal": ((255, 255, 255), 26 / 255.0, (255, 255, 255, 0.30), (214, 216, 220), 0),
    "hover-min": ((10, 178, 240), 190 / 255.0, (150, 222, 252, 0.92), (255, 255, 255), 0),
    "pressed-min": ((0, 137, 190), 190 / 255.0, (90, 178, 214, 0.80), (255, 255, 255), 1),
    "hover-close": ((244, 55, 11), 190 / 255.0, (255, 156, 128, 0.92), (255, 255, 255), 0),
    "pressed-close": ((181, 37, 0), 190 / 255.0, (214, 110, 80, 0.80), (255, 255, 255), 1),
}


def _cross_coverage(x, y, x0, y0, x1, y1, half, grid=5):
    """Coverage of pixel (x, y) by two strokes corner to corner of the box,
    clipped to the box."""
    if x < x0 or x > x1 or y < y0 or y > y1:
        return 0.0
    ax, ay, bx, by = x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5
    dx, dy = bx - ax, by - ay
    ln = math.hypot(dx, dy)
    hits = 0
    for sy in range(grid):
        for sx in range(grid):
            px = x + (sx + 0.5) / grid
            py = y + (sy + 0.5) / grid
            d1 = abs((px - ax) * dy - (py - ay) * dx) / ln
            d2 = abs((px - ax) * dy + (py - by) * dx) / ln
            if min(d1, d2) <= half:
                hits += 1
    return hits / float(grid * grid)


def render_caption(kind, look, width):
    height = CAPTION_H
    plate, top_alpha, line, sign, shift = PLATES[look if look == "normal" else look + "-" + kind]
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]
    for y in range(3, height):
        t = (y - 3) / float(height - 3)  # 0 just under the light line, near 1 at the bottom
        fade = (1.0 - t) ** 1.6
        a = top_alpha * fade
        if look == "normal":
            c = plate
        else:
            c = mix(plate, tuple(v * 0.82 for v in plate), t)  # a touch deeper downwards
        for x in range(width):
            pixels[y][x] = (c[0], c[1], c[2], a)
        if look == "normal":  # slightly lighter side edges
            edge = (255.0, 255.0, 255.0, min(1.0, a * 1.9 + 0.01))
            pixels[y][1] = edge
            pixels[y][width - 1 if kind == "min" else width - 2] = edge
    for x in range(width):
        pixels[1][x] = (0.0, 0.0, 0.0, 30 / 255.0)
        pixels[2][x] = tuple(float(v) for v in line[:3]) + (line[3],)
    edges = [0] if kind == "min" else [0, width - 1]
    for y in range(2, height):
        a = 30 / 255.0 * (1.0 - 0.6 * (y - 2) / float(height - 2))
        for x in edges:
            pixels[y][x] = (0.0, 0.0, 0.0, a)
    # The sign.
    sc = tuple(float(v) for v in sign)
    if kind == "min":
        for y in range(13 + shift, 15 + shift):
            for x in range(10 + shift, 20 + shift):
                pixels[y][x] = sc + (1.0,)
    else:
        x0, y0, x1, y1 = 15 + shift, 7 + shift, 23 + shift, 14 + shift
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                cov = _cross_coverage(x, y, x0, y0, x1, y1, 0.78)
                if cov > 0.0:
                    pixels[y][x] = over(pixels[y][x], sc + (cov,))
    return pixels


def make_captions():
    out = []
    for name, width, size in CAPTIONS:
        kind = "min" if "-min-" in name else "close"
        look = name.rsplit("-", 1)[1][:-4]
        pixels = render_caption(kind, look, width)
        data = encode_png(width, CAPTION_H, rgba_rows_from(pixels, width, CAPTION_H), size)
        out.append((name, data, pixels))
    return out


# ---------------------------------------------------------------- the background photo

def _weights(n, cell):
    """Grid index and smoothed fraction for each of n output positions."""
    idx, frac = [], []
    for i in range(n):
        f = i / cell
        k = int(f)
        t = f - k
        idx.append(k)
        frac.append(t * t * (3.0 - 2.0 * t))
    return idx, frac


def value_noise(w, h, cell_x, cell_y, rng):
    """One octave of smooth value noise in 0..1, rows of floats."""
    gw = int(w / cell_x) + 2
    gh = int(h / cell_y) + 2
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]
    ix, fx = _weights(w, cell_x)
    lines = []
    for g in grid:
        lines.append([g[i] + (g[i + 1] - g[i]) * t for i, t in zip(ix, fx)])
    iy, fy = _weights(h, cell_y)
    out = []
    for j, t in zip(iy, fy):
        a, b = lines[j], lines[j + 1]
        out.append([p + (q - p) * t for p, q in zip(a, b)])
    return out


def fbm(w, h, cell_x, cell_y, octaves, rng, gain=0.5):
    total = None
    amp, norm = 1.0, 0.0
    for _ in range(octaves):
        layer = value_noise(w, h, max(cell_x, 1.0), max(cell_y, 1.0), rng)
        if total is None:
            total = [[v * amp for v in row] for row in layer]
        else:
            total = [[a + v * amp for a, v in zip(ra, rl)] for ra, rl in zip(total, layer)]
        norm += amp
        amp *= gain
        cell_x /= 2.0
        cell_y /= 2.0
    return [[v / norm for v in row] for row in total]


def make_background_pixels():
    W, H = BACKGROUND_W, BACKGROUND_H
    rng = random.Random(20240611)
    horizon = 404.0
    sun_x = 250.0

    def crest(x):  # the dune's top edge
        return 452.0 - 96.0 * smoothstep(330.0, 800.0, x) + 10.0 * math.sin(x / 97.0) + \
            5.0 * math.sin(x / 31.0 + 1.3)

    crest_y = [crest(x) for x in range(W)]

    clouds = fbm(W, H, 260.0, 70.0, 6, rng)
    wisps = fbm(W, H, 120.0, 14.0, 4, rng)
    grain = fbm(W, H, 3.0, 3.0, 1, rng)  # film-like grain
    grass_lo = fbm(W, H, 90.0, 40.0, 4, rng)
    grass_hi = fbm(W, H, 2.2, 26.0, 3, rng)
    sea = fbm(W, H, 40.0, 2.0, 3, rng)

    sky_stops = [
        (0.00, (18, 40, 98)),
        (0.35, (40, 82, 156)),
        (0.65, (86, 128, 190)),
        (0.84, (150, 160, 198)),
        (0.93, (222, 170, 150)),
        (1.00, (252, 196, 128)),
    ]

    def sky(v):
        for (t0, c0), (t1, c1) in zip(sky_stops, sky_stops[1:]):
            if v <= t1:
                return mix(c0, c1, (v - t0) / (t1 - t0))
        return sky_stops[-1][1]

    img = [[None] * W for _ in range(H)]
    for y in range(H):
        v = clamp(y / horizon)
        base = sky(v)
        crow, wrow, grow = clouds[y], wisps[y], grain[y]
        row = img[y]
        # Clouds sit mostly in the middle of the sky and thin out near the horizon.
        band = smoothstep(20.0, 120.0, y) * smoothstep(horizon - 10.0, horizon - 120.0, y)
        for x in range(W):
            gy = y - horizon
            glow = math.exp(-((x - sun_x) / 430.0) ** 2 - (gy / 95.0) ** 2)
            c = mix(base, (255, 214, 150), 0.55 * glow)
            # Clouds: the main masses plus thin stretched wisps.
            n = crow[x] * 0.75 + wrow[x] * 0.35
            dens = smoothstep(0.47, 0.68, n) * band
            if dens > 0.0:
                under = clouds[y + 9][x] if y + 9 < H else crow[x]
                lit = clamp(0.5 + 7.0 * (crow[x] - under))  # lower edges face the glow
                cloud = mix((150, 160, 188), (246, 236, 236), lit)
                warm = smoothstep(140.0, horizon, y) * 0.6 + 0.3 * glow
                cloud = mix(cloud, (255, 196, 170), clamp(warm) * lit)
                c = mix(c, cloud, 0.85 * dens)
            g = (grow[x] - 0.5) * 5.0
            row[x] = (c[0] + g, c[1] + g, c[2] + g)

        # The sea between the horizon and the dune, catching the glow.
        if y >= horizon:
            srow = sea[y]
            for x in range(W):
                if y < crest_y[x]:
                    glow = math.exp(-((x - sun_x) / 300.0) ** 2)
                    k = 0.5 + (srow[x] - 0.5) * 1.6
                    near = smoothstep(horizon, horizon + 40.0, y)  # glitter fades towards the shore
                    c = mix((46, 74, 116), (240, 184, 128),
                            clamp((0.45 * glow + 0.15) * (1.0 - 0.6 * near) * (0.6 + 0.8 * k)))
                    row[x] = c

    # Dry grass on the dune.
    for y in range(H):
        lrow, hrow, grow = grass_lo[y], grass_hi[y], grain[y]
        row = img[y]
        for x in range(W):
            cy = crest_y[x]
            if y < cy:
                continue
            depth = clamp((y - cy) / (H - cy))
            base = mix((196, 164, 104), (104, 82, 46), depth ** 0.8)
            lo = (lrow[x] - 0.5) * 2.0
            hi = (hrow[x] - 0.5) * 2.0
            base = mix(base, (132, 128, 70), clamp(0.25 + 0.4 * lo))  # patches of greener grass
            k = 1.0 + 0.30 * hi + 0.22 * lo
            warm = math.exp(-((x - sun_x) / 500.0) ** 2) * (1.0 - depth) * 0.25
            c = mix(base, (255, 200, 130), warm)
            g = (grow[x] - 0.5) * 8.0
            row[x] = (c[0] * k + g, c[1] * k + g, c[2] * k + g)

    # Single blades, many of them poking up over the crest into the sky.
    brng = random.Random(77)
    for i in range(30000):
        x0 = brng.uniform(0, W)
        cy = crest(min(max(x0, 0), W - 1))
        if i % 6 == 0:  # thicker along the crest, where they stand against the light
            y0 = brng.uniform(cy - 2, cy + 12)
        else:
            y0 = brng.uniform(cy - 4, H + 20)
        depth = clamp((y0 - cy) / (H - cy))
        length = brng.uniform(6, 16) + 34 * depth * brng.random()
        lean = brng.uniform(-0.45, 0.45)
        bright = brng.random()
        colour = mix((90, 70, 38), (236, 206, 146), bright)
        alpha = brng.uniform(0.35, 0.85)
        steps = int(length)
        for s in range(steps):
            t = s / float(steps)
            px = x0 + lean * length * t * t
            py = y0 - s
            ix, iy = int(px), int(py)
            if 0 <= ix < W and 0 <= iy < H:
                a = alpha * (1.0 - 0.6 * t)
                img[iy][ix] = mix(img[iy][ix], colour, a)

    # The lighthouse and the keeper's house, far to the right.
    lx = 800.0
    base_y = crest(lx) + 6.0
    top_y = 128.0
    for y in range(int(top_y) - 40, int(base_y)):
        for x in range(int(lx) - 34, int(lx) + 35):
            if y >= top_y:
                t = (y - top_y) / (base_y - top_y)
                half = 14.0 + 9.0 * t
                if abs(x + 0.5 - lx) <= half:
                    u = (x + 0.5 - lx) / half  # -1 left .. 1 right
                    shade = 1.0 - 0.16 * (u + 1.0) / 2.0
                    c = mix((248, 246, 244), (255, 226, 190), 0.35 * (1.0 - u) / 2.0)
                    c = tuple(v * shade for v in c)
                    if int(y) % 46 < 2:
                        c = tuple(v * 0.85 for v in c)
                    if abs(u) < 0.12 and int(y - top_y) % 60 in range(20, 32):
                        c = (54, 58, 70)  # a small window
                    img[y][x] = c
            else:
                # Gallery, lantern room and the dome.
                if top_y - 6 <= y < top_y and abs(x + 0.5 - lx) <= 19:
                    img[y][x] = (40, 40, 46)
                elif top_y - 26 <= y < top_y - 6 and abs(x + 0.5 - lx) <= 10:
                    img[y][x] = (255, 236, 170) if (x % 5) else (50, 50, 56)
                elif top_y - 38 <= y < top_y - 26:
                    r = (y - (top_y - 38)) / 12.0
                    if abs(x + 0.5 - lx) <= 2.0 + 10.0 * math.sqrt(r):
                        img[y][x] = (150, 32, 28)
    hx0, hx1 = 842, 968
    wall_top = int(crest(900.0)) - 48
    roof_top = wall_top - 34
    for y in range(roof_top, int(crest(900.0)) + 8):
        for x in range(hx0 - 8, hx1 + 9):
            if y < wall_top:
                inset = (wall_top - y) * 1.6
                if hx0 - 8 + inset <= x <= hx1 + 8 - inset:
                    shade = 0.85 + 0.15 * ((x - hx0) / float(hx1 - hx0))
                    img[y][x] = tuple(v * shade for v in (150, 52, 40))
            elif hx0 <= x <= hx1:
                c = (240, 232, 224) if x < 900 else (206, 204, 212)
                wx = (x - hx0) % 30
                if 10 <= wx < 20 and wall_top + 12 <= y < wall_top + 30:
                    c = (58, 64, 80)
                img[y][x] = c
    return img


def write_ppm(path, img):
    h = len(img)
    w = len(img[0])
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for row in img:
            f.write(bytes(to_byte(v) for px in row for v in px))


def jpeg_pad(data, size):
    """Pads a JFIF file to `size` bytes with comment segments after APP0."""
    assert data[:4] == b"\xff\xd8\xff\xe0"
    app0_end = 4 + struct.unpack(">H", data[4:6])[0]
    gap = size - len(data)
    segments = b""
    while gap > 0:
        if gap < 4:
            raise SystemExit("JPEG gap of %d bytes cannot hold a comment" % gap)
        take = min(gap, 65537)
        if 0 < gap - take < 4:
            take -= 4
        segments += b"\xff\xfe" + struct.pack(">H", take - 2) + b" " * (take - 4)
        gap -= take
    out = data[:app0_end] + segments + data[app0_end:]
    assert len(out) == size
    return out


def encode_background(img, size, workdir):
    convert = shutil.which("convert")
    if not convert:
        raise SystemExit("ImageMagick's convert is needed (Debian package imagemagick)")
    ppm = os.path.join(workdir, "background.ppm")
    jpg = os.path.join(workdir, "background.jpg")
    write_ppm(ppm, img)
    for quality in range(100, 0, -1):
        subprocess.run([convert, ppm, "-strip", "-interlace", "none", "-sampling-factor",
                        "2x2,1x1,1x1", "-quality", str(quality), "jpg:" + jpg], check=True)
        with open(jpg, "rb") as f:
            data = f.read()
        if len(data) <= size - 4:
            return jpeg_pad(data, size), quality
    raise SystemExit("background does not fit in %d bytes" % size)


# ---------------------------------------------------------------- previews

def write_preview(path, pixels, scale, backdrop=None):
    """A big PNG of straight-alpha pixels over a checkerboard or a backdrop."""
    h = len(pixels)
    w = len(pixels[0])
    rows = []
    for y in range(h * scale):
        row = bytearray()
        for x in range(w * scale):
            r, g, b, a = pixels[y // scale][x // scale]
            if backdrop is not None:
                bg = backdrop[y // scale][x // scale]
            else:
                bg = (200, 200, 200) if ((x // 8) + (y // 8)) % 2 else (255, 255, 255)
            row += bytes(to_byte(bg[i] + ([r, g, b][i] - bg[i]) * a) for i in range(3)) + b"\xff"
        rows.append(bytes(row))
    raw = b"".join(b"\0" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", w * scale, h * scale, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
                png_chunk(b"IDAT", zlib.compress(raw, 6)) + png_chunk(b"IEND", b""))


# ---------------------------------------------------------------- main

def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(root, "assets"))
    ap.add_argument("--preview", help="also write enlarged previews into this folder")
    ap.add_argument("--skip-background", action="store_true",
                    help="leave background.jpg alone (it takes the longest)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)

    def write(name, data, note=""):
        path = os.path.join(args.out, name)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %-28s %6d bytes%s" % (name, len(data), note))

    ico, image, group, icon_px = make_icon()
    write("quelvar.ico", ico)
    write("icon-image.bin", image)
    write("icon-group.bin", group)

    logo, logo_px = make_logo()
    write("logo.png", logo)

    captions = make_captions()
    for name, data, _ in captions:
        write(name, data)

    bg_img = None
    if not args.skip_background:
        bg_img = make_background_pixels()
        with tempfile.TemporaryDirectory() as tmp:
            jpg, quality = encode_background(bg_img, BACKGROUND_BYTES, tmp)
        write("background.jpg", jpg, " (quality %d)" % quality)

    if args.preview:
        write_preview(os.path.join(args.preview, "icon.png"), icon_px, 16)
        write_preview(os.path.join(args.preview, "logo.png"), logo_px, 12)
        backdrop = None
        if bg_img is not None:
            backdrop = [row[430:502] for row in bg_img[0:CAPTION_H]]
        for name, _, px in captions:
            bd = None if backdrop is None else [r[:len(px[0])] for r in backdrop]
            write_preview(os.path.join(args.preview, name), px, 16, bd)
        if bg_img is not None:
            write_ppm(os.path.join(args.preview, "background.ppm"), bg_img)
        print("previews in", args.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main())
