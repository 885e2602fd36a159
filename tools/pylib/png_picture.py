"""An RGBA picture drawn pixel by pixel: source-over blending of partly covered pixels and
writing the result out as an 8-bit RGBA PNG file. The picture scripts under tools/ draw on it."""
import struct
import zlib


class Picture:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def blend(self, x, y, rgba, cover=1.0):
        """Lays rgba over pixel (x, y), `cover` (0..1) of it; pixels outside the picture are left."""
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        r, g, b, a = rgba
        a = a / 255.0 * min(cover, 1.0)
        R, G, B, A = self.px[y][x]
        A0 = A / 255.0
        out = a + A0 * (1 - a)
        if out == 0:
            return
        mix = lambda s, d: int((s * a + d * A0 * (1 - a)) / out + 0.5)
        self.px[y][x] = (mix(r, R), mix(g, G), mix(b, B), int(out * 255 + 0.5))

    def shape(self, inside, colour, samples=4):
        """Fills where inside(x, y) holds, sampling each pixel samples x samples times."""
        for y in range(self.h):
            for x in range(self.w):
                hits = sum(inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                           for i in range(samples) for j in range(samples))
                if hits:
                    self.blend(x, y, colour, hits / samples / samples)

    def png_bytes(self):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.px)
        chunk = lambda tag, data: struct.pack(">I", len(data)) + tag + data + struct.pack(
            ">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        return png + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

    def write_png(self, path):
        with open(path, "wb") as f:
            f.write(self.png_bytes())


def rounded(x0, y0, x1, y1, r):
    """The inside test of a rectangle with corners of radius r."""
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r
