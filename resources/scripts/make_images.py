"""Draws the embedded PNG images: toolbar glyphs, panel pictures and device
artwork. Plain shapes with anti-aliased edges from signed distances; written
with zlib only, so the build needs no imaging library."""

import math
import struct
import zlib

import resource_list


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw.extend(pixels[y * width * 4:(y + 1) * width * 4])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Signed distance functions in unit coordinates (0..1 across the image).
def d_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def d_ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w


def d_box(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        out = math.hypot(max(qx, 0), max(qy, 0))
        return out + min(max(qx, qy), 0) - radius
    return f


def d_segment(ax, ay, bx, by, w):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - w
    return f


def d_frame(x0, y0, x1, y1, w, radius=0.0):
    box = d_box(x0, y0, x1, y1, radius)
    return lambda x, y: abs(box(x, y)) - w


def d_dashed_frame(x0, y0, x1, y1, w, dash, gap):
    """A rectangle outline in dashes, starting with a dash at every corner."""
    pieces = []
    for (ax, ay, bx, by) in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)):
        length = math.hypot(bx - ax, by - ay)
        t = 0.0
        while t < length:
            e = min(length, t + dash)
            pieces.append(d_segment(ax + (bx - ax) * t / length, ay + (by - ay) * t / length,
                                    ax + (bx - ax) * e / length, ay + (by - ay) * e / length, w))
            t = e + gap
    return lambda x, y: min(p(x, y) for p in pieces)


def d_triangle(points):
    def f(x, y):
        d = min(d_segment(*points[i], *points[(i + 1) % 3], 0)(x, y) for i in range(3))
        s = [((points[(i + 1) % 3][0] - points[i][0]) * (y - points[i][1])
              - (points[(i + 1) % 3][1] - points[i][1]) * (x - points[i][0])) for i in range(3)]
        inside = all(v >= 0 for v in s) or all(v <= 0 for v in s)
        return -d if inside else d
    return f


GREY = (0xD0, 0xD0, 0xD0)


def window_outline():
    """A 28 x 22 frame, 2 px wide, from (10, 12) of a 48-px square."""
    return d_frame(11 / 48, 13 / 48, 37 / 48, 33 / 48, 1 / 48)
RED = (0xE0, 0x40, 0x40)
CYAN = (0x00, 0xD4, 0xFF)


def glyph(name):
    """Shapes (distance function, colour) for a toolbar glyph."""
    tri = d_triangle([(0.3, 0.2), (0.3, 0.8), (0.8, 0.5)])
    shapes = {
        "play": [(tri, GREY)],
        "pause": [(d_box(0.28, 0.2, 0.42, 0.8, 0.03), GREY), (d_box(0.58, 0.2, 0.72, 0.8, 0.03), GREY)],
        "stop": [(d_box(0.25, 0.25, 0.75, 0.75, 0.05), GREY)],
        "return_to_start": [(d_box(0.22, 0.22, 0.32, 0.78), GREY),
                            (d_triangle([(0.78, 0.22), (0.78, 0.78), (0.36, 0.5)]), GREY)],
        "rec": [(d_circle(0.5, 0.5, 0.28), RED)],
        "rec_on": [(d_circle(0.5, 0.5, 0.3), RED)],
        "rec_off": [(d_ring(0.5, 0.5, 0.28, 0.05), GREY)],
        "rec_auto_on": [(d_circle(0.5, 0.5, 0.2), RED), (d_ring(0.5, 0.5, 0.34, 0.04), RED)],
        "rec_auto_off": [(d_ring(0.5, 0.5, 0.2, 0.04), GREY), (d_ring(0.5, 0.5, 0.34, 0.04), GREY)],
        "loop": [(d_ring(0.5, 0.5, 0.28, 0.05), GREY), (d_triangle([(0.7, 0.12), (0.7, 0.4), (0.9, 0.26)]), GREY)],
        "metronome": [(d_triangle([(0.5, 0.15), (0.25, 0.85), (0.75, 0.85)]), GREY),
                      (d_segment(0.5, 0.7, 0.7, 0.25, 0.03), (0x20, 0x20, 0x20))],
        "undo": [(d_ring(0.55, 0.55, 0.25, 0.05), GREY), (d_triangle([(0.12, 0.5), (0.42, 0.5), (0.27, 0.3)]), GREY)],
        "redo": [(d_ring(0.45, 0.55, 0.25, 0.05), GREY), (d_triangle([(0.88, 0.5), (0.58, 0.5), (0.73, 0.3)]), GREY)],
        "close": [(d_segment(0.25, 0.25, 0.75, 0.75, 0.05), GREY), (d_segment(0.75, 0.25, 0.25, 0.75, 0.05), GREY)],
        "delete": [(d_box(0.3, 0.3, 0.7, 0.85, 0.04), GREY), (d_box(0.22, 0.18, 0.78, 0.26), GREY)],
        "new": [(d_box(0.3, 0.15, 0.7, 0.85, 0.04), GREY)],
        "save": [(d_box(0.2, 0.2, 0.8, 0.8, 0.06), GREY), (d_box(0.32, 0.2, 0.68, 0.42), (0x30, 0x30, 0x30))],
        "cog": [(d_ring(0.5, 0.5, 0.22, 0.08), GREY)] +
               [(d_circle(0.5 + 0.33 * math.cos(a * math.pi / 4), 0.5 + 0.33 * math.sin(a * math.pi / 4), 0.07), GREY)
                for a in range(8)],
        "hamburger": [(d_box(0.2, y, 0.8, y + 0.1, 0.03), GREY) for y in (0.22, 0.45, 0.68)],
        "warning": [(d_triangle([(0.5, 0.12), (0.1, 0.85), (0.9, 0.85)]), (0xE0, 0xB0, 0x30)),
                    (d_box(0.46, 0.35, 0.54, 0.62), (0x20, 0x20, 0x20)), (d_circle(0.5, 0.73, 0.045), (0x20, 0x20, 0x20))],
        "link": [(d_ring(0.38, 0.5, 0.16, 0.04), GREY), (d_ring(0.62, 0.5, 0.16, 0.04), GREY)],
        "pencil": [(d_segment(0.25, 0.75, 0.75, 0.25, 0.07), GREY)],
        "knife": [(d_segment(0.2, 0.8, 0.8, 0.2, 0.04), GREY)],
        "mute": [(d_triangle([(0.2, 0.5), (0.5, 0.2), (0.5, 0.8)]), GREY), (d_segment(0.6, 0.35, 0.85, 0.65, 0.04), RED)],
        "refresh": [(d_ring(0.5, 0.5, 0.28, 0.05), GREY), (d_triangle([(0.7, 0.1), (0.7, 0.38), (0.92, 0.24)]), GREY)],
        "monitor_on": [(d_ring(0.5, 0.5, 0.3, 0.05), CYAN), (d_circle(0.5, 0.5, 0.12), CYAN)],
        "monitor_off": [(d_ring(0.5, 0.5, 0.3, 0.05), GREY)],
        # The sample editor's toolbar: a marquee, slice markers with the
        # chosen slice filled, scissors, two sheets and a clipboard.
        "select_rect": [(d_dashed_frame(0.2, 0.24, 0.8, 0.76, 0.035, 0.11, 0.07), GREY)],
        "select_slice": [(d_segment(0.2, 0.18, 0.2, 0.82, 0.03), GREY), (d_segment(0.5, 0.18, 0.5, 0.82, 0.03), GREY),
                         (d_segment(0.8, 0.18, 0.8, 0.82, 0.03), GREY),
                         (d_box(0.27, 0.3, 0.43, 0.7, 0.03), GREY),
                         (d_segment(0.57, 0.5, 0.73, 0.5, 0.025), GREY)],
        "cut": [(d_ring(0.32, 0.72, 0.11, 0.04), GREY), (d_ring(0.68, 0.72, 0.11, 0.04), GREY),
                (d_segment(0.39, 0.63, 0.68, 0.16, 0.045), GREY), (d_segment(0.61, 0.63, 0.32, 0.16, 0.045), GREY)],
        "copy": [(d_segment(0.22, 0.18, 0.6, 0.18, 0.035), GREY), (d_segment(0.22, 0.18, 0.22, 0.6, 0.035), GREY),
                 (d_segment(0.6, 0.18, 0.6, 0.36, 0.035), GREY), (d_segment(0.22, 0.6, 0.36, 0.6, 0.035), GREY),
                 (d_frame(0.4, 0.38, 0.78, 0.82, 0.035, 0.03), GREY)],
        "paste": [(d_frame(0.24, 0.22, 0.76, 0.86, 0.035, 0.04), GREY), (d_box(0.38, 0.12, 0.62, 0.28, 0.04), GREY),
                  (d_segment(0.36, 0.5, 0.64, 0.5, 0.03), GREY), (d_segment(0.36, 0.66, 0.56, 0.66, 0.03), GREY)],
        # The title bar's panel toggles, drawn at twice their 24-px size so the
        # edges land on whole pixels at scale 1 and 2: a window outline with
        # its left (browser) or bottom panel filled.
        "panel_left": [(window_outline(), GREY), (d_box(10 / 48, 12 / 48, 18 / 48, 34 / 48), GREY)],
        "panel_bottom": [(window_outline(), GREY), (d_box(10 / 48, 26 / 48, 38 / 48, 34 / 48), GREY)],
    }
    if name in shapes:
        return shapes[name]
    # Other glyphs: a framed tile with a few bars whose heights follow the name.
    h = resource_list.resource_hash(name)
    bars = []
    for i in range(3):
        top = 0.3 + ((h >> (i * 5)) % 24) / 60.0
        x0 = 0.28 + i * 0.16
        bars.append((d_box(x0, top, x0 + 0.1, 0.75, 0.02), GREY))
    return [(d_ring(0.5, 0.5, 0.36, 0.04), GREY)] + bars


def device_artwork(name):
    """A panel picture: a dark faceplate, a coloured band and knobs."""
    h = resource_list.resource_hash(name)
    hue = (h % 360) / 360.0
    r, g, b = hsv(hue, 0.6, 0.85)
    knobs = 2 + h % 4
    shapes = [(d_box(0.02, 0.04, 0.98, 0.96, 0.05), (0x24, 0x26, 0x2A)),
              (d_box(0.02, 0.04, 0.98, 0.22, 0.05), (r, g, b))]
    for i in range(knobs):
        cx = (i + 0.5) / knobs
        shapes.append((d_circle(cx, 0.6, min(0.16, 0.4 / knobs)), (0x10, 0x10, 0x12)))
        shapes.append((d_ring(cx, 0.6, min(0.16, 0.4 / knobs), 0.015), (r, g, b)))
    return shapes


def record_disc(width, height):
    """A record in a width x height picture, round in pixels: the vinyl, a
    groove ring and the label, centred."""
    def disc(r):
        def f(x, y):
            return math.hypot((x - 0.5) * width, (y - 0.5) * height) / height - r
        return f

    def ring(r, w):
        inner = disc(r)
        return lambda x, y: abs(inner(x, y)) - w

    return [(disc(0.49), (0x15, 0x15, 0x15)), (ring(0.33, 0.004), (0x40, 0x40, 0x40)),
            (ring(0.42, 0.003), (0x30, 0x30, 0x30)), (disc(0.12), (0xB0, 0x4A, 0x66))]


def turntable_deck():
    """The deck under the record: a plinth and the platter, a little left of centre."""
    return [(d_box(0.02, 0.02, 0.98, 0.98, 0.04), (0x1C, 0x1D, 0x21)),
            (d_frame(0.02, 0.02, 0.98, 0.98, 0.006, 0.04), (0x34, 0x36, 0x3C)),
            (d_circle(0.46, 0.5, 0.43), (0x0C, 0x0C, 0x0E)),
            (d_ring(0.46, 0.5, 0.43, 0.006), (0x50, 0x52, 0x58))]


def stylus_arm():
    """The tone arm over the record's right side, on a clear ground."""
    return [(d_circle(0.86, 0.16, 0.06), (0x6A, 0x6C, 0x72)),
            (d_segment(0.86, 0.16, 0.8, 0.62, 0.012), (0xB8, 0xBA, 0xC0)),
            (d_segment(0.8, 0.62, 0.7, 0.72, 0.012), (0xB8, 0xBA, 0xC0)),
            (d_box(0.66, 0.7, 0.74, 0.76, 0.01), (0xD0, 0xD2, 0xD8))]


def hsv(hh, s, v):
    i = int(hh * 6) % 6
    f = hh * 6 - int(hh * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    rgb = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return tuple(int(c * 255) for c in rgb)


def render(path, width, height, shapes, background=None):
    px = bytearray(width * height * 4)
    aa = 1.0 / min(width, height)
    for y in range(height):
        fy = (y + 0.5) / height
        for x in range(width):
            fx = (x + 0.5) / width
            r, g, b, a = background if background else (0, 0, 0, 0)
            for dist, colour in shapes:
                cover = max(0.0, min(1.0, 0.5 - dist(fx, fy) / aa))
                if cover <= 0:
                    continue
                na = cover * 255 + a * (1 - cover)
                if na > 0:
                    r = (colour[0] * cover * 255 + r * a * (1 - cover)) / na
                    g = (colour[1] * cover * 255 + g * a * (1 - cover)) / na
                    b = (colour[2] * cover * 255 + b * a * (1 - cover)) / na
                a = na
            o = (y * width + x) * 4
            px[o:o + 4] = bytes((int(r), int(g), int(b), int(a)))
    write_png(path, width, height, px)


def make_all(out_dir):
    made = []
    for name in resource_list.TOOLBAR_IMAGES:
        if name.startswith("tracks_background"):
            # The lanes' watermark takes the dark parts of the artwork, so it
            # is drawn on a clear background: only the marks show.
            # A sound wave of rounded bars, tallest in the middle.
            shapes = []
            bars = 23
            for i in range(bars):
                x0 = 0.1 + i * 0.8 / bars
                t = (i + 0.5) / bars
                half = 0.06 + 0.32 * math.sin(math.pi * t) * (0.55 + 0.45 * abs(math.sin(7.3 * t + 0.4)))
                shapes.append((d_box(x0, 0.5 - half, x0 + 0.55 * 0.8 / bars, 0.5 + half, 0.008), (0x20, 0x20, 0x28)))
            if name.endswith("halloween"):
                shapes += [(d_circle(0.4, 0.42, 0.05), (0x30, 0x18, 0x08)), (d_circle(0.6, 0.42, 0.05), (0x30, 0x18, 0x08))]
            render(f"{out_dir}/{name}.png", 256, 128, shapes)
        else:
            size = 16 if name.endswith("_small") else 48
            render(f"{out_dir}/{name}.png", size, size, glyph(name))
        made.append(name + ".png")
    for name in resource_list.PANEL_IMAGES:
        if name == "record":
            # The scratch turntable turns the record about pixel (268, 209): the
            # picture is 536 x 418 with the disc centred there.
            render(f"{out_dir}/{name}.png", 536, 418, record_disc(536, 418))
            made.append(name + ".png")
            continue
        if name in ("turntable", "stylus"):
            render(f"{out_dir}/{name}.png", 128, 128, turntable_deck() if name == "turntable" else stylus_arm())
            made.append(name + ".png")
            continue
        size = 48
        shapes = ([(d_circle(0.5, 0.5, 0.45), (0x15, 0x15, 0x15)), (d_ring(0.5, 0.5, 0.3, 0.005), (0x40, 0x40, 0x40)),
                   (d_circle(0.5, 0.5, 0.1), (0xB0, 0x4A, 0x66))]
                  if size == 128 else glyph(name))
        render(f"{out_dir}/{name}.png", size, size, shapes)
        made.append(name + ".png")
    for name in resource_list.DEVICE_IMAGES:
        render(f"{out_dir}/{name}.png", 96, 56, device_artwork(name))
        made.append(name + ".png")
    return made
