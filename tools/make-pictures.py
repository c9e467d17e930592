#!/usr/bin/env python3
"""Draws the program's icon and pictures and writes them to resources/.

Each picture is drawn at its own size and again at twice that (name@2x.bmp) for screens scaled
by two; the icon at every size a Windows icon file or a Linux desktop asks for (keymapper.ico,
icons/keymapper-<size>.png) and as a scalable drawing of the same shapes (icons/keymapper.svg).
Standard library only. Shapes are drawn at four times the size and averaged down, which gives
smooth edges without an imaging library. Run from anywhere; the output is committed.
"""

import os
import struct
import sys
import zlib

SUPERSAMPLE = 4
HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "..", "resources")


class Canvas:
    """RGBA pixels at SUPERSAMPLE times the final size. Coordinates are in units of the picture's
    own size; a canvas of scale 2 has twice as many pixels per unit."""

    def __init__(self, width, height, scale=1, fill=(0, 0, 0, 0)):
        self.units = (width, height)
        self.scale = scale
        self.width = width * scale
        self.height = height * scale
        self.w = self.width * SUPERSAMPLE
        self.h = self.height * SUPERSAMPLE
        self.px = [list(fill) for _ in range(self.w * self.h)]

    def _plot(self, x, y, color):
        if 0 <= x < self.w and 0 <= y < self.h:
            r, g, b, a = color if len(color) == 4 else (*color, 255)
            dst = self.px[y * self.w + x]
            alpha = a / 255.0
            dst[0] = round(dst[0] * (1 - alpha) + r * alpha)
            dst[1] = round(dst[1] * (1 - alpha) + g * alpha)
            dst[2] = round(dst[2] * (1 - alpha) + b * alpha)
            dst[3] = max(dst[3], a)

    def fill_where(self, inside, color, box=None):
        """Paints every sample whose centre satisfies inside(x, y) (the picture's units)."""
        x0, y0, x1, y1 = box or (0, 0, self.units[0], self.units[1])
        s = SUPERSAMPLE * self.scale
        for sy in range(max(0, int(y0 * s) - 1), min(self.h, int(y1 * s) + 2)):
            y = (sy + 0.5) / s
            for sx in range(max(0, int(x0 * s) - 1), min(self.w, int(x1 * s) + 2)):
                x = (sx + 0.5) / s
                if inside(x, y):
                    self._plot(sx, sy, color)

    def rect(self, x0, y0, x1, y1, color):
        self.fill_where(lambda x, y: x0 <= x < x1 and y0 <= y < y1, color, (x0, y0, x1, y1))

    def round_rect(self, x0, y0, x1, y1, radius, color):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2

        self.fill_where(inside, color, (x0, y0, x1, y1))

    def ellipse(self, cx, cy, rx, ry, color):
        self.fill_where(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, color,
                        (cx - rx, cy - ry, cx + rx, cy + ry))

    def polygon(self, points, color):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill_where(inside, color, (min(xs), min(ys), max(xs), max(ys)))

    def limb(self, a, b, thickness, color):
        """A capsule from a to b: arms, legs and the sword."""
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1e-9
        r = thickness / 2.0

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            px, py = ax + t * dx, ay + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= r * r

        self.fill_where(inside, color, (min(ax, bx) - r, min(ay, by) - r,
                                        max(ax, bx) + r, max(ay, by) + r))

    def vertical_gradient(self, top, bottom):
        for sy in range(self.h):
            t = sy / max(1, self.h - 1)
            color = tuple(round(top[i] * (1 - t) + bottom[i] * t) for i in range(3)) + (255,)
            for sx in range(self.w):
                self.px[sy * self.w + sx] = list(color)

    def pixels(self):
        """Final RGBA rows, top to bottom, each sample block averaged."""
        s = SUPERSAMPLE
        rows = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                acc = [0, 0, 0, 0]
                for sy in range(y * s, y * s + s):
                    for sx in range(x * s, x * s + s):
                        p = self.px[sy * self.w + sx]
                        weight = p[3]
                        acc[0] += p[0] * weight
                        acc[1] += p[1] * weight
                        acc[2] += p[2] * weight
                        acc[3] += weight
                n = s * s
                if acc[3]:
                    row.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // n))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def bmp_bytes(canvas):
    """A 24-bit bottom-up BMP; pixels are opaque (the canvas has a background)."""
    rows = canvas.pixels()
    stride = (canvas.width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(data),
                       2835, 2835, 0, 0)
    return header + info + bytes(data)


def png_bytes(canvas):
    """A PNG of the canvas's RGBA pixels."""
    raw = bytearray()
    for row in canvas.pixels():
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico_bytes(canvases):
    """An icon file with one image per size: 32-bit (colour with alpha, plus the AND mask) up
    to 64 pixels, PNG above, as Windows keeps its large icons."""
    images = []
    for canvas in canvases:
        size = canvas.width
        if size > 64:
            images.append((size, png_bytes(canvas)))
            continue
        rows = canvas.pixels()
        xor = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                xor += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                           0, 0, 0, 0)
        images.append((size, info + bytes(xor) + bytes(mask)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


# A keyboard key seen from above at a slant: dark skirt, light top, and two opposed arrows (one
# key turned into another), on a grid of 32 units.
KEYCAP = [
    ("round_rect", (1, 3, 31, 30, 5), (40, 48, 64)),
    ("round_rect", (2, 4, 30, 29, 4.5), (88, 100, 124)),
    ("round_rect", (5, 5, 27, 23, 3.5), (236, 240, 246)),
    ("polygon", [(8, 11), (14, 7), (14, 15)], (200, 40, 40)),
    ("rect", (13, 10, 23, 12), (200, 40, 40)),
    ("polygon", [(24, 17), (18, 13), (18, 21)], (30, 90, 190)),
    ("rect", (9, 16, 19, 18), (30, 90, 190)),
]
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)  # the .ico holds all but 128
DESKTOP_ICON_SIZES = (16, 32, 48, 64, 128, 256)


def keycap(size):
    c = Canvas(size, size)
    u = size / 32.0
    for kind, shape, color in KEYCAP:
        color = color + (255,)
        if kind == "polygon":
            c.polygon([(x * u, y * u) for x, y in shape], color)
        elif kind == "round_rect":
            x0, y0, x1, y1, r = shape
            c.round_rect(x0 * u, y0 * u, x1 * u, y1 * u, r * u, color)
        else:
            x0, y0, x1, y1 = shape
            c.rect(x0 * u, y0 * u, x1 * u, y1 * u, color)
    return c


def keycap_svg():
    """The same shapes as a drawing that scales to any size."""
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">']
    for kind, shape, (r, g, b) in KEYCAP:
        fill = f'fill="#{r:02x}{g:02x}{b:02x}"'
        if kind == "polygon":
            points = " ".join(f"{x:g},{y:g}" for x, y in shape)
            parts.append(f'  <polygon points="{points}" {fill}/>')
        else:
            x0, y0, x1, y1 = shape[:4]
            radius = f' rx="{shape[4]:g}"' if kind == "round_rect" else ""
            parts.append(f'  <rect x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" '
                         f'height="{y1 - y0:g}"{radius} {fill}/>')
    parts.append("</svg>")
    return ("\n".join(parts) + "\n").encode()


def tab(scale=1):
    """The small tab that opens the main menu: rounded on the left, a triangle pointing left."""
    c = Canvas(18, 51, scale)
    c.vertical_gradient((214, 222, 236), (214, 222, 236))
    c.round_rect(0, 0, 22, 51, 5, (58, 84, 130, 255))
    c.round_rect(1, 1, 22, 50, 4, (96, 130, 186, 255))
    c.rect(1, 1, 18, 3, (140, 170, 220, 255))
    c.polygon([(5, 25.5), (12, 19), (12, 32)], (255, 255, 255, 255))
    return c


SKIN = (238, 196, 150, 255)
HAIR = (40, 30, 30, 255)


def fighter_punching(scale=1):
    """A fighter in a low stance, throwing a punch to the right, on an arena backdrop."""
    c = Canvas(120, 120, scale)
    c.vertical_gradient((250, 190, 110), (150, 60, 60))
    c.ellipse(60, 112, 46, 6, (90, 30, 40, 160))
    gi = (245, 245, 250, 255)
    belt = (30, 30, 30, 255)
    # Legs apart: back leg to the left, front knee bent to the right.
    c.limb((54, 72), (38, 92), 11, gi)
    c.limb((38, 92), (28, 110), 10, gi)
    c.limb((66, 72), (80, 90), 11, gi)
    c.limb((80, 90), (84, 110), 10, gi)
    c.ellipse(25, 111, 6, 3, SKIN)
    c.ellipse(88, 111, 6, 3, SKIN)
    # Body and belt.
    c.polygon([(48, 40), (72, 40), (70, 74), (50, 74)], gi)
    c.rect(49, 64, 71, 69, belt)
    c.limb((52, 66), (45, 76), 3, belt)
    # Rear arm pulled back to the hip, front arm punching.
    c.limb((50, 44), (40, 58), 9, gi)
    c.limb((40, 58), (50, 62), 8, SKIN)
    c.ellipse(51, 62, 5, 5, SKIN)
    c.limb((70, 44), (90, 46), 9, gi)
    c.limb((90, 46), (104, 44), 8, SKIN)
    c.ellipse(106, 44, 6, 5.5, (200, 30, 30, 255))
    # Head with a headband whose ends fly back.
    c.ellipse(60, 28, 10, 11, SKIN)
    c.polygon([(49, 24), (60, 14), (71, 22), (71, 18), (60, 15)], HAIR)
    c.rect(50, 21, 71, 25, (200, 30, 30, 255))
    c.polygon([(50, 22), (38, 18), (40, 26)], (200, 30, 30, 255))
    c.ellipse(65, 28, 1.5, 1.5, HAIR)
    # Speed lines in front of the fist.
    for y in (38, 44, 50):
        c.limb((112, y), (118, y), 1.5, (255, 255, 255, 200))
    return c


def fighter_kicking(scale=1):
    """A taller figure with a sword, leaping with one knee up, on a night backdrop."""
    c = Canvas(73, 140, scale)
    c.vertical_gradient((30, 40, 90), (110, 60, 140))
    for x, y in ((8, 10), (60, 18), (20, 40), (66, 52), (12, 70)):
        c.ellipse(x, y, 1.2, 1.2, (255, 255, 220, 255))
    coat = (40, 120, 90, 255)
    trim = (230, 200, 80, 255)
    # Standing leg and raised knee.
    c.limb((34, 84), (30, 108), 9, (50, 50, 60, 255))
    c.limb((30, 108), (32, 128), 8, (50, 50, 60, 255))
    c.ellipse(35, 130, 7, 3.5, (20, 20, 20, 255))
    c.limb((40, 84), (52, 96), 9, (50, 50, 60, 255))
    c.limb((52, 96), (46, 112), 8, (50, 50, 60, 255))
    c.ellipse(45, 114, 4, 6, (20, 20, 20, 255))
    # Coat with its tail swinging out behind.
    c.polygon([(26, 44), (46, 44), (48, 88), (24, 88)], coat)
    c.polygon([(24, 76), (12, 98), (26, 92)], coat)
    c.rect(25, 74, 48, 78, trim)
    # Sword raised over the head, both arms on the grip.
    c.limb((28, 48), (22, 36), 7, coat)
    c.limb((44, 48), (34, 34), 7, coat)
    c.ellipse(28, 30, 4, 4, SKIN)
    c.limb((28, 30), (58, 4), 3, (220, 225, 235, 255))
    c.limb((24, 34), (32, 26), 2.5, trim)
    # Head and a tied-back pony tail.
    c.ellipse(36, 34, 8, 9, SKIN)
    c.polygon([(28, 32), (36, 23), (45, 30), (44, 26), (34, 22)], HAIR)
    c.limb((29, 30), (18, 40), 4, HAIR)
    c.ellipse(40, 35, 1.2, 1.2, HAIR)
    return c


def write(name, data):
    path = os.path.join(OUT_DIR, name)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", os.path.normpath(path), len(data), "bytes")


def main():
    os.makedirs(os.path.join(OUT_DIR, "icons"), exist_ok=True)
    icons = {size: keycap(size) for size in ICON_SIZES}
    write("keymapper.ico", ico_bytes([icons[size] for size in ICON_SIZES if size != 128]))
    for size in DESKTOP_ICON_SIZES:
        write(f"icons/keymapper-{size}.png", png_bytes(icons[size]))
    write("icons/keymapper.svg", keycap_svg())
    for name, draw in (("tab", tab), ("picture1", fighter_punching),
                       ("picture2", fighter_kicking)):
        write(f"{name}.bmp", bmp_bytes(draw()))
        write(f"{name}@2x.bmp", bmp_bytes(draw(2)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
