#!/usr/bin/env python3
"""Draws the program's pictures (icon, button glyphs, splash picture) and writes them as real
Windows .ICO and .BMP files into resources/. Run it again after changing a drawing."""
import math
import os
import struct

# The 16 colours of the standard VGA palette, as (r, g, b).
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.set(x, y0, c)
            self.set(x, y1 - 1, c)
        for y in range(y0, y1):
            self.set(x0, y, c)
            self.set(x1 - 1, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def poly(self, points, c):
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= y < by) or (by <= y < ay):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(math.ceil(a), math.floor(b) + 1):
                    self.set(x, y, c)


def pack_rows(canvas, bpp):
    """Bottom-up rows of palette indices, padded to 32 bits."""
    rows = []
    for y in range(canvas.h - 1, -1, -1):
        row = canvas.px[y]
        if bpp == 4:
            data = bytes((row[x] << 4) | (row[x + 1] if x + 1 < canvas.w else 0) for x in range(0, canvas.w, 2))
        elif bpp == 8:
            data = bytes(row)
        elif bpp == 1:
            data = bytes(sum(((row[x + b] if x + b < canvas.w else 0) & 1) << (7 - b) for b in range(8)) for x in range(0, canvas.w, 8))
        rows.append(data + b"\0" * (-len(data) % 4))
    return b"".join(rows)


def dib(canvas, bpp, palette, height=None):
    bits = pack_rows(canvas, bpp)
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, height or canvas.h, 1, bpp, 0, len(bits), 3780, 3780, len(palette), 0)
    pal = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return header, pal, bits


def write_bmp(path, canvas, bpp=4, palette=VGA):
    header, pal, bits = dib(canvas, bpp, palette)
    offset = 14 + len(header) + len(pal)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + pal + bits)


def write_ico(path, canvas, transparent):
    """A 16-colour icon; pixels of the colour `transparent` are masked out."""
    mask = Canvas(canvas.w, canvas.h, 0)
    image = Canvas(canvas.w, canvas.h, 0)
    for y in range(canvas.h):
        for x in range(canvas.w):
            c = canvas.px[y][x]
            mask.px[y][x] = 1 if c == transparent else 0
            image.px[y][x] = 0 if c == transparent else c
    header, pal, bits = dib(image, 4, VGA, height=canvas.h * 2)
    and_bits = pack_rows(mask, 1)
    body = header + pal + bits + and_bits
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", canvas.w, canvas.h, 16, 0, 1, 4, len(body), 22))
        f.write(body)


def draw_icon():
    """A framed landscape: the program shows pictures."""
    c = Canvas(32, 32, FUCHSIA)
    c.rect(1, 3, 31, 29, OLIVE)
    c.frame(1, 3, 31, 29, BLACK)
    c.rect(4, 6, 28, 26, AQUA)
    c.disc(22, 11, 3, YELLOW)
    c.poly([(4, 25), (12, 13), (18, 21), (21, 17), (27, 25)], GREEN)
    c.poly([(10, 16), (12, 13), (14, 16)], WHITE)
    c.rect(4, 23, 28, 26, GREEN)
    c.frame(4, 6, 28, 26, GRAY)
    return c


def draw_exit_glyph():
    """A door with an arrow leaving through it; silver is the button face."""
    c = Canvas(28, 28, SILVER)
    c.rect(13, 2, 25, 26, MAROON)
    c.frame(13, 2, 25, 26, BLACK)
    c.rect(15, 4, 23, 24, RED)
    c.disc(21, 14, 1, YELLOW)
    for i in range(5):
        c.line(2, 14 - i, 10, 14 - i, GREEN)
        c.line(2, 14 + i, 10, 14 + i, GREEN)
    c.poly([(2, 14), (8, 7), (8, 21)], GREEN)
    c.line(2, 14, 8, 7, BLACK)
    c.line(2, 14, 8, 21, BLACK)
    return c


def draw_book(c, x0, enabled):
    ink = BLUE if enabled else GRAY
    paper = WHITE if enabled else SILVER
    c.rect(x0 + 2, 2, x0 + 14, 14, paper)
    c.frame(x0 + 2, 2, x0 + 14, 14, ink if enabled else GRAY)
    c.line(x0 + 8, 2, x0 + 8, 13, ink)
    for y in (5, 7, 9, 11):
        c.line(x0 + 4, y, x0 + 6, y, ink)
        c.line(x0 + 10, y, x0 + 12, y, ink)


def draw_doc_glyph():
    """An open book, normal then disabled."""
    c = Canvas(32, 16, OLIVE)
    draw_book(c, 0, True)
    draw_book(c, 16, False)
    return c


def draw_config_glyph():
    """A painter's palette: the colours the dialog sets."""
    c = Canvas(16, 16, OLIVE)
    c.disc(8, 8, 6.5, SILVER)
    c.disc(8, 8, 6.5, SILVER)
    for (x, y), col in zip([(5, 5), (9, 4), (12, 7), (11, 11), (5, 10)], [RED, YELLOW, LIME, BLUE, FUCHSIA]):
        c.disc(x, y, 1.2, col)
    c.disc(7, 8, 1, OLIVE)
    for a in range(0, 360, 8):
        c.set(round(8 + 6.5 * math.cos(math.radians(a))), round(8 + 6.5 * math.sin(math.radians(a))), BLACK)
    return c


def draw_ok_glyph():
    """A check mark in 256 colours: normal, then disabled (18 x 18 each)."""
    palette = VGA + [(0, 0, 0)] * (256 - 16)
    c = Canvas(36, 18, OLIVE)
    for x0, col in ((0, GREEN), (18, GRAY)):
        pts = [(3, 9), (7, 13), (15, 4)]
        for t in range(3):
            c.line(x0 + pts[0][0], pts[0][1] + t, x0 + pts[1][0], pts[1][1] + t, col)
            c.line(x0 + pts[1][0], pts[1][1] + t, x0 + pts[2][0], pts[2][1] + t, col)
    return c, palette


def draw_splash():
    """400 x 300: sky bands, sun, hills and a lake, in the 16 VGA colours, dithered."""
    c = Canvas(400, 300, NAVY)
    bands = [NAVY, BLUE, TEAL, AQUA]
    for y in range(190):
        t = y / 190 * (len(bands) - 1)
        lo = int(t)
        frac = t - lo
        for x in range(400):
            # An ordered dither between two neighbouring bands.
            threshold = ((x % 4) * 4 + (y % 4)) / 16
            c.px[y][x] = bands[min(lo + (1 if frac > threshold else 0), len(bands) - 1)]
    c.disc(320, 60, 28, YELLOW)
    for i in range(12):
        a = math.radians(i * 30)
        c.line(round(320 + 34 * math.cos(a)), round(60 + 34 * math.sin(a)), round(320 + 44 * math.cos(a)), round(60 + 44 * math.sin(a)), YELLOW)
    c.poly([(0, 200), (60, 120), (120, 170), (190, 100), (260, 180), (330, 130), (400, 190), (400, 230), (0, 230)], GREEN)
    c.poly([(175, 118), (190, 100), (205, 118)], WHITE)
    c.poly([(0, 215), (90, 175), (200, 205), (300, 170), (400, 210), (400, 240), (0, 240)], OLIVE)
    c.rect(0, 235, 400, 300, TEAL)
    for y in range(240, 300, 6):
        for x in range((y * 7) % 23, 400, 23):
            c.line(x, y, x + 8, y, AQUA)
    return c


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    os.makedirs(out, exist_ok=True)
    write_ico(os.path.join(out, "pictavo.ico"), draw_icon(), FUCHSIA)
    write_bmp(os.path.join(out, "exit.bmp"), draw_exit_glyph())
    write_bmp(os.path.join(out, "documentation.bmp"), draw_doc_glyph())
    write_bmp(os.path.join(out, "configuration.bmp"), draw_config_glyph())
    ok, palette = draw_ok_glyph()
    write_bmp(os.path.join(out, "aboutok.bmp"), ok, bpp=8, palette=palette)
    write_bmp(os.path.join(out, "splash.bmp"), draw_splash())


if __name__ == "__main__":
    main()
