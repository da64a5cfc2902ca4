"""Draws the track icons the program ships in "Resources/custom_icons": one
light glyph a PNG, transparent around it, so it reads on the dark theme and
works as a mask (the track headers fill it with the track's colour).

    make_track_icons.py <folder>

Shapes are signed distances in unit coordinates (0..1 across the image),
rendered with anti-aliased edges; deterministic, no imaging library."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from make_images import d_box, d_circle, d_ring, d_segment, d_triangle, write_png  # noqa: E402

SIZE = 64
INK = (0xE8, 0xE8, 0xEC)
SHADE = (0x9C, 0x9C, 0xA4)


# Combinators over distance functions.
def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def minus(a, *holes):
    return lambda x, y: max(a(x, y), -min(h(x, y) for h in holes))


def rotated(f, degrees, cx=0.5, cy=0.5):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def g(x, y):
        dx, dy = x - cx, y - cy
        return f(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return g


def grown(f, w):
    return lambda x, y: f(x, y) - w


def outline(f, w):
    return lambda x, y: abs(f(x, y)) - w


def d_ellipse(cx, cy, rx, ry):
    # The implicit function over its gradient: close to the distance near the edge.
    def f(x, y):
        u, v = (x - cx) / rx, (y - cy) / ry
        k = math.hypot(u, v)
        grad = math.hypot(u / rx, v / ry) / k if k > 1e-9 else 0.0
        return (k - 1.0) / grad if grad > 0 else -min(rx, ry)
    return f


def d_arc(cx, cy, r, w, a0, a1):
    """A ring's stroke from angle a0 to a1 (degrees, 0 to the right, clockwise on screen), round ends."""
    p0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
    p1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))

    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        inside = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        if inside:
            return abs(math.hypot(x - cx, y - cy) - r) - w
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - w
    return f


def polyline(points, w):
    return union(*[d_segment(*points[i], *points[i + 1], w) for i in range(len(points) - 1)])


STROKE = 0.045


def kick():
    return [(union(d_ring(0.5, 0.47, 0.36, STROKE), d_ring(0.5, 0.47, 0.2, 0.03), d_circle(0.5, 0.47, 0.07),
                   d_segment(0.28, 0.78, 0.2, 0.92, 0.035), d_segment(0.72, 0.78, 0.8, 0.92, 0.035)), INK)]


def snare():
    shell = minus(d_box(0.14, 0.44, 0.86, 0.78, 0.05),
                  *[d_segment(x, 0.52, x, 0.7, 0.018) for x in (0.28, 0.42, 0.58, 0.72)])
    rim = d_box(0.1, 0.38, 0.9, 0.46, 0.04)
    sticks = union(d_segment(0.18, 0.08, 0.56, 0.34, 0.032), d_segment(0.82, 0.08, 0.44, 0.34, 0.032),
                   d_circle(0.18, 0.08, 0.04), d_circle(0.82, 0.08, 0.04))
    return [(union(shell, rim, sticks), INK)]


def hihat():
    top = union(d_box(0.12, 0.25, 0.88, 0.3, 0.025), d_ellipse(0.5, 0.25, 0.1, 0.05))
    bottom = d_box(0.12, 0.36, 0.88, 0.41, 0.025)
    stand = union(d_segment(0.5, 0.2, 0.5, 0.8, 0.025), d_segment(0.5, 0.78, 0.26, 0.92, 0.028),
                  d_segment(0.5, 0.78, 0.74, 0.92, 0.028))
    return [(union(top, bottom, stand), INK)]


def cymbal():
    plate = rotated(union(d_ellipse(0.5, 0.32, 0.4, 0.07), d_ellipse(0.5, 0.27, 0.1, 0.06)), -10)
    stand = union(d_segment(0.5, 0.36, 0.5, 0.82, 0.025), d_segment(0.5, 0.8, 0.28, 0.93, 0.028),
                  d_segment(0.5, 0.8, 0.72, 0.93, 0.028))
    return [(union(plate, stand), INK)]


def drums():
    bass = union(d_ring(0.5, 0.66, 0.24, STROKE), d_circle(0.5, 0.66, 0.07))
    tom = union(d_box(0.36, 0.26, 0.64, 0.4, 0.04), d_box(0.33, 0.22, 0.67, 0.27, 0.02))
    cymbals = union(rotated(d_ellipse(0.17, 0.16, 0.15, 0.03), 8, 0.17, 0.16),
                    rotated(d_ellipse(0.83, 0.16, 0.15, 0.03), -8, 0.83, 0.16))
    stands = union(d_segment(0.17, 0.18, 0.17, 0.92, 0.022), d_segment(0.83, 0.18, 0.83, 0.92, 0.022))
    return [(minus(stands, grown(union(bass, tom), 0.035)), INK), (union(bass, tom, cymbals), INK)]


def percussion():
    # Two congas of different height.
    def conga(x0, x1, top, taper):
        return union(d_box(x0, top - 0.03, x1, top + 0.05, 0.02),
                     minus(union(d_box(x0 + taper, top, x1 - taper, 0.9, 0.03),
                                 d_ellipse((x0 + x1) / 2, top + 0.28, (x1 - x0) / 2, 0.2)),
                           d_box(0.0, 0.9, 1.0, 1.0)))
    return [(union(conga(0.08, 0.46, 0.2, 0.04), conga(0.54, 0.9, 0.32, 0.04)), INK)]


def guitar():
    body = union(d_circle(0.5, 0.7, 0.2), d_circle(0.5, 0.45, 0.15), d_box(0.4, 0.45, 0.6, 0.7))
    body = minus(body, d_circle(0.5, 0.55, 0.065), d_box(0.42, 0.76, 0.58, 0.79, 0.01))
    neck = union(d_box(0.47, 0.02, 0.53, 0.44), d_box(0.44, -0.06, 0.56, 0.06, 0.02))
    return [(rotated(union(body, neck), 38, 0.5, 0.5), INK)]


def bass():
    body = union(d_circle(0.44, 0.74, 0.15), d_circle(0.57, 0.68, 0.12), d_ellipse(0.5, 0.6, 0.11, 0.09),
                 d_ellipse(0.38, 0.56, 0.05, 0.1))
    body = minus(body, d_box(0.41, 0.64, 0.59, 0.675, 0.01), d_box(0.41, 0.74, 0.59, 0.775, 0.01))
    neck = union(d_box(0.477, 0.1, 0.523, 0.56), d_box(0.455, 0.02, 0.545, 0.12, 0.02))
    return [(rotated(union(body, neck), 36, 0.5, 0.48), INK)]


def strings():
    body = union(d_circle(0.5, 0.72, 0.16), d_circle(0.5, 0.47, 0.13), d_box(0.43, 0.47, 0.57, 0.72))
    body = minus(body, d_circle(0.36, 0.6, 0.06), d_circle(0.64, 0.6, 0.06),
                 d_segment(0.44, 0.56, 0.44, 0.7, 0.012), d_segment(0.56, 0.56, 0.56, 0.7, 0.012))
    neck = union(d_box(0.475, 0.04, 0.525, 0.4), d_circle(0.5, 0.04, 0.045))
    violin = rotated(union(body, neck), 28, 0.5, 0.5)
    bow = d_segment(0.12, 0.3, 0.86, 0.86, 0.022)
    return [(minus(violin, grown(bow, 0.04)), INK), (bow, INK)]


def piano():
    keys = d_box(0.08, 0.22, 0.92, 0.82, 0.04)
    gaps = [d_segment(0.08 + i * 0.12, 0.22, 0.08 + i * 0.12, 0.84, 0.012) for i in range(1, 7)]
    blacks = [d_box(0.08 + i * 0.12 - 0.04, 0.2, 0.08 + i * 0.12 + 0.04, 0.56, 0.015) for i in (1, 2, 4, 5, 6)]
    return [(minus(keys, *gaps, *[grown(b, 0.025) for b in blacks]), INK), (union(*blacks), SHADE)]


def keys():
    case = minus(d_box(0.05, 0.24, 0.95, 0.76, 0.05), d_box(0.1, 0.48, 0.9, 0.71, 0.02))
    knobs = [d_circle(x, 0.36, 0.045) for x in (0.2, 0.34)]
    screen = d_box(0.5, 0.31, 0.86, 0.41, 0.02)
    white = minus(d_box(0.1, 0.48, 0.9, 0.71, 0.02),
                  *[d_segment(0.1 + i * 0.1, 0.48, 0.1 + i * 0.1, 0.72, 0.01) for i in range(1, 8)])
    blacks = [d_box(0.1 + i * 0.1 - 0.028, 0.48, 0.1 + i * 0.1 + 0.028, 0.61, 0.01) for i in (1, 2, 4, 5, 6)]
    body = minus(case, *knobs, screen)
    return [(body, INK), (minus(white, *[grown(b, 0.02) for b in blacks]), INK), (union(*blacks), SHADE),
            (union(*[d_circle(x, 0.36, 0.02) for x in (0.2, 0.34)]), INK)]


def synth():
    frame = outline(d_box(0.08, 0.14, 0.92, 0.86, 0.08), 0.035)
    saw = polyline([(0.18, 0.6), (0.38, 0.32), (0.38, 0.6), (0.58, 0.32), (0.58, 0.6), (0.78, 0.32), (0.78, 0.6)],
                   0.03)
    knobs = union(d_ring(0.3, 0.74, 0.05, 0.02), d_ring(0.5, 0.74, 0.05, 0.02), d_ring(0.7, 0.74, 0.05, 0.02))
    return [(union(frame, saw, knobs), INK)]


def pad():
    cloud = union(d_circle(0.32, 0.52, 0.16), d_circle(0.52, 0.42, 0.2), d_circle(0.72, 0.54, 0.14),
                  d_box(0.18, 0.5, 0.84, 0.68, 0.1))
    waves = union(*[d_arc(0.5 + dx, 0.92, 0.1, 0.02, 200, 340) for dx in (-0.24, 0.0, 0.24)])
    return [(union(cloud, waves), INK)]


def brass():
    tube = union(d_segment(0.1, 0.5, 0.64, 0.5, 0.035), d_box(0.04, 0.44, 0.1, 0.56, 0.02))
    bell = union(d_triangle([(0.6, 0.46), (0.94, 0.26), (0.94, 0.74)]), d_triangle([(0.6, 0.54), (0.94, 0.26), (0.94, 0.74)]),
                 d_box(0.6, 0.465, 0.7, 0.535))
    loop = outline(d_box(0.24, 0.5, 0.62, 0.78, 0.1), 0.03)
    valves = union(*[union(d_box(x - 0.03, 0.28, x + 0.03, 0.5), d_box(x - 0.05, 0.24, x + 0.05, 0.29, 0.02))
                     for x in (0.32, 0.42, 0.52)])
    return [(union(tube, bell, loop, valves), INK)]


def organ():
    pipes = []
    for i, top in enumerate((0.42, 0.3, 0.18, 0.1, 0.18, 0.3, 0.42)):
        x = 0.14 + i * 0.12
        pipes.append(minus(d_box(x - 0.045, top, x + 0.045, 0.8, 0.02), d_box(x - 0.02, 0.66, x + 0.02, 0.7)))
    base = d_box(0.06, 0.8, 0.94, 0.9, 0.02)
    return [(union(*pipes, base), INK)]


def mic():
    head = d_box(0.36, 0.08, 0.64, 0.52, 0.14)
    grille = [d_segment(0.4, y, 0.6, y, 0.014) for y in (0.2, 0.28, 0.36)]
    holder = d_arc(0.5, 0.42, 0.21, STROKE * 0.8, 0, 180)
    stand = union(d_segment(0.5, 0.63, 0.5, 0.86, 0.035), d_box(0.3, 0.85, 0.7, 0.92, 0.03))
    return [(union(minus(head, *grille), holder, stand), INK)]


def vocals():
    person = union(d_circle(0.34, 0.32, 0.14), minus(d_ellipse(0.34, 0.9, 0.28, 0.3), d_box(0.0, 0.9, 1.0, 1.0)))
    waves = union(d_arc(0.42, 0.34, 0.2, 0.03, -40, 40), d_arc(0.42, 0.34, 0.32, 0.03, -40, 40),
                  d_arc(0.42, 0.34, 0.44, 0.03, -32, 32))
    return [(union(minus(person, d_box(0.0, 0.9, 1.0, 1.0)), waves), INK)]


def fx():
    def star(cx, cy, r, thin):
        return union(d_triangle([(cx, cy - r), (cx - thin, cy), (cx + thin, cy)]),
                     d_triangle([(cx, cy + r), (cx - thin, cy), (cx + thin, cy)]),
                     d_triangle([(cx - r, cy), (cx, cy - thin), (cx, cy + thin)]),
                     d_triangle([(cx + r, cy), (cx, cy - thin), (cx, cy + thin)]))
    return [(union(star(0.42, 0.56, 0.36, 0.1), star(0.78, 0.22, 0.16, 0.05), star(0.8, 0.8, 0.1, 0.035)), INK)]


def waveform():
    heights = (0.08, 0.2, 0.34, 0.22, 0.4, 0.3, 0.14, 0.26, 0.36, 0.18, 0.1)
    bars = [d_segment(0.1 + i * 0.08, 0.5 - h, 0.1 + i * 0.08, 0.5 + h, 0.026) for i, h in enumerate(heights)]
    return [(union(*bars), INK)]


def loop():
    arcs = union(d_arc(0.5, 0.5, 0.3, STROKE, 200, 340), d_arc(0.5, 0.5, 0.3, STROKE, 20, 160))
    heads = union(d_triangle([(0.86, 0.3), (0.9, 0.5), (0.68, 0.46)]),
                  d_triangle([(0.14, 0.7), (0.1, 0.5), (0.32, 0.54)]))
    return [(union(arcs, rotated(heads, 0)), INK)]


def note():
    heads = union(rotated(d_ellipse(0.28, 0.76, 0.12, 0.085), -20, 0.28, 0.76),
                  rotated(d_ellipse(0.7, 0.68, 0.12, 0.085), -20, 0.7, 0.68))
    stems = union(d_segment(0.385, 0.74, 0.385, 0.2, 0.03), d_segment(0.805, 0.66, 0.805, 0.12, 0.03))
    beam = union(d_triangle([(0.36, 0.16), (0.83, 0.06), (0.83, 0.18)]), d_triangle([(0.36, 0.16), (0.83, 0.18), (0.36, 0.28)]))
    return [(union(heads, stems, beam), INK)]


def midi():
    socket = d_ring(0.5, 0.5, 0.38, STROKE)
    pins = [d_circle(0.5 + 0.22 * math.cos(math.radians(a)), 0.5 + 0.22 * math.sin(math.radians(a)), 0.05)
            for a in (180, 225, 270, 315, 0)]
    notch = d_box(0.44, 0.84, 0.56, 0.92, 0.01)
    return [(union(socket, *pins, notch), INK)]


def headphones():
    band = d_arc(0.5, 0.52, 0.34, STROKE, 180, 360)
    cups = union(d_box(0.1, 0.5, 0.26, 0.84, 0.06), d_box(0.74, 0.5, 0.9, 0.84, 0.06))
    return [(union(band, cups), INK)]


def speaker():
    cabinet = outline(d_box(0.2, 0.06, 0.8, 0.94, 0.06), 0.035)
    cones = union(d_ring(0.5, 0.64, 0.18, 0.035), d_circle(0.5, 0.64, 0.06), d_ring(0.5, 0.26, 0.09, 0.03),
                  d_circle(0.5, 0.26, 0.03))
    return [(union(cabinet, cones), INK)]


ICONS = {
    "bass": bass, "brass": brass, "cymbal": cymbal, "drums": drums, "fx": fx, "guitar": guitar,
    "headphones": headphones, "hihat": hihat, "keys": keys, "kick": kick, "loop": loop, "mic": mic,
    "midi": midi, "note": note, "organ": organ, "pad": pad, "percussion": percussion, "piano": piano,
    "snare": snare, "speaker": speaker, "strings": strings, "synth": synth, "vocals": vocals,
    "waveform": waveform,
}


def render(path, layers):
    px = bytearray(SIZE * SIZE * 4)
    for y in range(SIZE):
        fy = (y + 0.5) / SIZE
        for x in range(SIZE):
            fx_ = (x + 0.5) / SIZE
            r = g = b = a = 0.0
            for dist, colour in layers:
                cover = max(0.0, min(1.0, 0.5 - dist(fx_, fy) * SIZE))
                if cover <= 0.0:
                    continue
                na = cover + a * (1.0 - cover)
                r = (colour[0] * cover + r * a * (1.0 - cover)) / na
                g = (colour[1] * cover + g * a * (1.0 - cover)) / na
                b = (colour[2] * cover + b * a * (1.0 - cover)) / na
                a = na
            o = (y * SIZE + x) * 4
            px[o:o + 4] = bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
    write_png(path, SIZE, SIZE, px)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, shapes in sorted(ICONS.items()):
        render(os.path.join(folder, name + ".png"), shapes())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_track_icons.py <folder>")
    main(sys.argv[1])
