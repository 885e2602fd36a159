#!/usr/bin/env python3
"""Draws the gallery's pictures into skin/ (small PNG files; run again after a change here)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import png_picture  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skin")


class Picture(png_picture.Picture):
    def round_rect(self, x0, y0, x1, y1, radius, top, bottom=None, border=None):
        """Fills [x0,x1)x[y0,y1) with a vertical gradient and rounded corners."""
        bottom = bottom or top
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            colour = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
            for x in range(x0, x1):
                cover = self._inside(x + 0.5, y + 0.5, x0, y0, x1, y1, radius)
                self.blend(x, y, colour, cover)
                if border and cover > 0:
                    inner = self._inside(x + 0.5, y + 0.5, x0 + 1, y0 + 1, x1 - 1, y1 - 1, max(0, radius - 1))
                    self.blend(x, y, border, cover - inner)

    @staticmethod
    def _inside(px, py, x0, y0, x1, y1, r):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        d = math.hypot(px - cx, py - cy)
        if px < x0 or px > x1 or py < y0 or py > y1:
            return 0.0
        return max(0.0, min(1.0, r - d + 0.5)) if r > 0 and d > 0 else 1.0

    def disc(self, cx, cy, radius, colour):
        for y in range(self.h):
            for x in range(self.w):
                self.blend(x, y, colour, radius - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5)

    def line(self, x0, y0, x1, y1, colour, width=2.0):
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                dx, dy = x1 - x0, y1 - y0
                t = max(0, min(1, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
                d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                self.blend(x, y, colour, width / 2 - d + 0.5)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.blend(ox + x, oy + y, other.px[y][x])

    def save(self, name):
        self.write_png(os.path.join(HERE, name))


def button_strip():
    """Three states side by side (normal, hot, pushed), 80x30 each, for source= and corner=."""
    strip = Picture(240, 30)
    states = [((250, 252, 255, 255), (222, 230, 240, 255), (150, 165, 185, 255)),
              ((235, 245, 255, 255), (196, 222, 250, 255), (70, 130, 200, 255)),
              ((190, 212, 240, 255), (214, 230, 248, 255), (50, 100, 170, 255))]
    for i, (top, bottom, border) in enumerate(states):
        strip.round_rect(i * 80, 0, i * 80 + 80, 30, 5, top, bottom, border)
    strip.save("button.png")


def progress():
    bk = Picture(200, 12)
    bk.round_rect(0, 0, 200, 12, 6, (225, 230, 236, 255), (240, 243, 247, 255), (190, 198, 208, 255))
    bk.save("progress_bk.png")
    fore = Picture(200, 12)
    fore.round_rect(0, 0, 200, 12, 6, (110, 200, 120, 255), (40, 150, 70, 255))
    for x in range(0, 200, 12):  # stripes show whether the picture is cut or squeezed
        fore.line(x, 12, x + 8, 0, (255, 255, 255, 70), 3)
    fore.save("progress_fore.png")


def icons():
    folder = Picture(32, 32)
    folder.round_rect(2, 6, 16, 12, 2, (230, 170, 40, 255))
    folder.round_rect(2, 9, 30, 28, 3, (250, 200, 70, 255), (235, 165, 30, 255), (200, 135, 20, 255))
    folder.save("icon_folder.png")
    app = Picture(32, 32)
    app.round_rect(2, 2, 30, 30, 7, (90, 160, 240, 255), (30, 90, 200, 255))
    app.disc(16, 16, 7, (255, 255, 255, 240))
    app.disc(16, 16, 3.5, (30, 90, 200, 255))
    app.save("icon_app.png")
    cloud = Picture(32, 32)
    for cx, cy, r in ((11, 19, 7), (19, 14, 8), (24, 20, 6)):
        cloud.disc(cx, cy, r, (120, 190, 250, 255))
    cloud.round_rect(5, 19, 29, 26, 3, (120, 190, 250, 255))
    cloud.save("icon_cloud.png")


def close_buttons():
    for name, bg in (("close_normal.png", None), ("close_hot.png", (230, 70, 60, 255))):
        p = Picture(36, 36)
        if bg:
            p.round_rect(0, 0, 36, 36, 0, bg)
        p.line(12, 12, 24, 24, (255, 255, 255, 255), 2)
        p.line(24, 12, 12, 24, (255, 255, 255, 255), 2)
        p.save(name)


def checks():
    off = Picture(16, 16)
    off.round_rect(1, 1, 15, 15, 3, (255, 255, 255, 255), (240, 242, 245, 255), (140, 150, 165, 255))
    off.save("check_off.png")
    on = Picture(16, 16)
    on.round_rect(1, 1, 15, 15, 3, (60, 130, 220, 255), (40, 100, 190, 255))
    on.line(4.5, 8.5, 7, 11, (255, 255, 255, 255), 2)
    on.line(7, 11, 12, 5, (255, 255, 255, 255), 2)
    on.save("check_on.png")


def header():
    h = Picture(8, 26)
    h.round_rect(0, 0, 8, 26, 0, (246, 248, 251, 255), (226, 231, 238, 255))
    h.save("header_bk.png")
    sep = Picture(2, 26)
    sep.round_rect(0, 4, 1, 22, 0, (190, 198, 208, 255))
    sep.save("header_sep.png")


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    button_strip()
    progress()
    icons()
    close_buttons()
    checks()
    header()
