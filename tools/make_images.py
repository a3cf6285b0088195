#!/usr/bin/env python3
"""Draws Tarnwick's toolbar images (32 x 32), check-box and radio glyphs (13 x 13)
and the program icon into resources/images/. Standard library only: shapes are
rasterised with 4 x 4 supersampling and written as RGBA PNGs with zlib.

Run once after changing a drawing: python3 tools/make_images.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
SS = 4  # supersampling per axis


def png_bytes(width, height, pixels):
    """pixels: list of rows of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


class Canvas:
    """Premultiplied-free RGBA canvas; shapes are painted in order, over each other."""

    def __init__(self, size):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    def paint(self, inside, colour, alpha=1.0):
        r, g, b = colour
        for y in range(self.size):
            for x in range(self.size):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (SS * SS)
                dr, dg, db, da = self.px[y][x]
                out_a = a + da * (1 - a)
                if out_a <= 0:
                    continue
                mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
                self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

    def rows(self):
        return [[(round(r), round(g), round(b), round(a * 255)) for r, g, b, a in row] for row in self.px]

    def save(self, name):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png_bytes(self.size, self.size, self.rows()))


# Shape predicates.
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def segment(x0, y0, x1, y1, half_width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                result = not result
        return result
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# Palette: bright, saturated tones that read well on the dark grey (48) toolbar.
WHITE = (240, 240, 240)
LIGHT = (205, 214, 224)
OUTLINE = (20, 24, 30)
YELLOW = (246, 196, 76)
YELLOW_DARK = (214, 150, 40)
BLUE = (86, 156, 230)
BLUE_DARK = (40, 92, 160)
GREEN = (110, 200, 120)
ORANGE = (244, 140, 60)


def magnifier(c, symbol):
    c.paint(segment(19.5, 19.5, 28, 28, 3.2), OUTLINE)
    c.paint(segment(20, 20, 27.5, 27.5, 2.2), YELLOW_DARK)
    c.paint(circle(13, 13, 10.5), OUTLINE)
    c.paint(circle(13, 13, 9), LIGHT)
    c.paint(circle(13, 13, 7.2), (70, 120, 180))
    if symbol in ("+", "-"):
        c.paint(rect(8, 11.5, 18, 14.5), WHITE)
    if symbol == "+":
        c.paint(rect(11.5, 8, 14.5, 18), WHITE)


def folder():
    c = Canvas(32)
    c.paint(rounded(2, 6, 15, 12, 1.5), OUTLINE)
    c.paint(rounded(3, 7, 14, 12, 1), YELLOW_DARK)
    c.paint(rounded(2, 9, 30, 27, 2), OUTLINE)
    c.paint(rounded(3, 10, 29, 26, 1.5), YELLOW_DARK)
    c.paint(polygon([(7, 14), (31, 14), (27, 27), (2.5, 27)]), OUTLINE)
    c.paint(polygon([(7.8, 15), (29.6, 15), (26.2, 26), (3.8, 26)]), YELLOW)
    c.save("folder.png")


def save():
    c = Canvas(32)
    c.paint(rounded(3, 3, 29, 29, 2.5), OUTLINE)
    c.paint(rounded(4, 4, 28, 28, 2), BLUE)
    c.paint(rect(9, 4, 23, 12), OUTLINE)
    c.paint(rect(10, 5, 22, 11), LIGHT)
    c.paint(rect(18, 6, 21, 10), BLUE_DARK)
    c.paint(rect(8, 16, 24, 28), OUTLINE)
    c.paint(rect(9, 17, 23, 28), WHITE)
    c.paint(rect(11, 20, 21, 21.5), (150, 160, 170))
    c.paint(rect(11, 23.5, 21, 25), (150, 160, 170))
    c.save("save.png")


def focus():
    # A sharp point in the middle of a soft blur: out-of-focus correction.
    c = Canvas(32)
    for r, a in ((14, 0.18), (11.5, 0.3), (9, 0.45)):
        c.paint(circle(16, 16, r), BLUE, a)
    c.paint(ring(16, 16, 14.5, 12.8), LIGHT)
    c.paint(segment(16, 1, 16, 6, 1.2), WHITE)
    c.paint(segment(16, 26, 16, 31, 1.2), WHITE)
    c.paint(segment(1, 16, 6, 16, 1.2), WHITE)
    c.paint(segment(26, 16, 31, 16, 1.2), WHITE)
    c.paint(circle(16, 16, 5), OUTLINE)
    c.paint(circle(16, 16, 4), WHITE)
    c.save("deblur_focus.png")


def motion():
    # A moving ball with speed lines, and the path marked by points.
    c = Canvas(32)
    for y, x0, a in ((10, 3, 0.55), (16, 1, 0.8), (22, 3, 0.55)):
        c.paint(segment(x0, y, 15, y, 1.4), LIGHT, a)
    c.paint(circle(22, 16, 8), OUTLINE)
    c.paint(circle(22, 16, 7), ORANGE)
    c.paint(circle(20, 13.5, 2.5), (255, 200, 150))
    c.save("deblur_motion.png")


def zoom(symbol, name):
    c = Canvas(32)
    magnifier(c, symbol)
    c.save(name)


def zoom100():
    c = Canvas(32)
    magnifier(c, "")
    # "1:1" in white bars inside the lens.
    c.paint(rect(8, 9, 10, 18), WHITE)
    c.paint(rect(7, 9, 9, 11), WHITE)
    c.paint(rect(12, 10.5, 14, 12.5), WHITE)
    c.paint(rect(12, 14.5, 14, 16.5), WHITE)
    c.paint(rect(16.5, 9, 18.5, 18), WHITE)
    c.paint(rect(15.5, 9, 17.5, 11), WHITE)
    c.save("zoom100.png")


def zoomfit():
    # A picture frame with four arrows pointing to its corners.
    c = Canvas(32)
    c.paint(rounded(5, 7, 27, 25, 1.5), OUTLINE)
    c.paint(rect(6, 8, 26, 24), (70, 120, 180))
    c.paint(polygon([(8, 22), (14, 15), (18, 19), (21, 16), (24, 22)]), GREEN)
    for (cx, cy, dx, dy) in ((2, 2, 1, 1), (30, 2, -1, 1), (2, 30, 1, -1), (30, 30, -1, -1)):
        c.paint(polygon([(cx, cy), (cx + 7 * dx, cy), (cx, cy + 7 * dy)]), WHITE)
    c.save("zoomfit.png")


def picker():
    # The menu button: three bars.
    c = Canvas(32)
    for y in (8, 15, 22):
        c.paint(rounded(5, y - 0.5, 27, y + 3.5, 1.5), OUTLINE)
        c.paint(rounded(6, y, 26, y + 3, 1.2), WHITE)
    c.save("picker.png")


def grey(v):
    return (v, v, v)


def check_glyph(name, enabled, state, round_shape):
    c = Canvas(13)
    if round_shape:
        outer, inner, rim = circle(6.5, 6.5, 6.4), circle(6.5, 6.5, 5.4), circle(6.5, 6.5, 4.6)
    else:
        outer, inner, rim = rect(0, 0, 13, 13), rect(1, 1, 12, 12), rect(2, 2, 11, 11)
    if enabled:
        c.paint(outer, grey(0x93))
        if not round_shape:
            for side in (rect(5, 0, 8, 1), rect(5, 12, 8, 13), rect(0, 5, 1, 8), rect(12, 5, 13, 8)):
                c.paint(side, grey(0x85))
        c.paint(inner, grey(0x40))
        c.paint(lambda x, y: rim(x - 0.6, y - 0.6) and inner(x, y), grey(0x5C))
        c.paint(rim, grey(0x57))
    else:
        c.paint(outer, grey(0x56))
        c.paint(inner, grey(0x47))
        c.paint(lambda x, y: inner(x, y) and y > 6, grey(0x52))
        c.paint(lambda x, y: inner(x, y) and y > 9, grey(0x5D))
    mark = 0xE5 if enabled else 0x82
    if state == "SEL":
        if round_shape:
            c.paint(circle(6.5, 6.5, 2.8), grey(mark))
        else:
            c.paint(union(segment(3.2, 6.8, 5.5, 9.2, 0.9), segment(5.5, 9.2, 9.8, 3.6, 0.9)), grey(mark))
    elif state == "SEMI":
        ring_col, fill = (0xAA, 0xC7) if enabled else (0x68, 0x7D)
        if round_shape:
            c.paint(circle(6.5, 6.5, 3.5), grey(ring_col))
            c.paint(circle(6.5, 6.5, 2.5), grey(fill))
        else:
            c.paint(rect(3, 3, 10, 10), grey(ring_col))
            c.paint(rect(4, 4, 9, 9), grey(fill))
    # The glyphs are fully opaque: a round glyph sits on the dark button face.
    rows = c.rows()
    face = 0x46
    for row in rows:
        for i, (r, g, b, a) in enumerate(row):
            row[i] = tuple(round((v * a + face * (255 - a)) / 255) for v in (r, g, b)) + (255,)
    with open(os.path.join(OUT, name.lower() + ".png"), "wb") as f:
        f.write(png_bytes(13, 13, rows))


def icon():
    """The program icon: the focus image at 32 x 32 and 16 x 16, as 32-bit ICO entries."""
    entries = []
    for size in (32, 16):
        c = Canvas(size)
        s = size / 32
        c.paint(rounded(0.5 * s, 0.5 * s, 31.5 * s, 31.5 * s, 5 * s), (48, 52, 58))
        for r, a in ((12, 0.25), (9.5, 0.45)):
            c.paint(circle(16 * s, 16 * s, r * s), BLUE, a)
        c.paint(ring(16 * s, 16 * s, 13 * s, 11.4 * s), LIGHT)
        c.paint(circle(16 * s, 16 * s, 4.5 * s), WHITE)
        rows = c.rows()
        xor = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                xor += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        mask = bytes(mask_stride * size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        entries.append((size, header + bytes(xor) + mask))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    with open(os.path.join(OUT, "tarnwick.ico"), "wb") as f:
        f.write(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    folder()
    save()
    focus()
    motion()
    zoom("+", "zoomin.png")
    zoom("-", "zoomout.png")
    zoom100()
    zoomfit()
    picker()
    for round_shape, prefix in ((True, "CHECK_"), (False, "CHECKD_")):
        for enabled, suffix in ((True, "ON"), (False, "OFF")):
            for state, infix in (("DES", "DES"), ("SEMI", "SEMI"), ("SEL", "SEL")):
                check_glyph(prefix + infix + suffix, enabled, state, round_shape)
    icon()


if __name__ == "__main__":
    main()
