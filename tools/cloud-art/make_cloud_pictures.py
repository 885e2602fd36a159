#!/usr/bin/env python3
"""Draws the cloud files page's pictures into skin/ (run again after changing a drawing): the
quota and progress bar, and the context menu's pictures."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import png_picture  # noqa: E402
from png_picture import rounded  # noqa: E402

SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin")
BLUE = (47, 125, 225, 255)
GREEN = (46, 150, 80, 255)
RED = (200, 70, 60, 255)


class Picture(png_picture.Picture):
    def save(self, name):
        self.write_png(os.path.join(SKIN, name))


def bars():
    p = Picture(40, 18)  # the empty bar, stretched to any width
    p.shape(rounded(0, 0, 40, 18, 4), (205, 216, 230, 255))
    p.shape(rounded(1, 1, 39, 17, 3), (236, 241, 247, 255))
    p.save("OwnFile_Volume_back.png")
    p = Picture(40, 18)  # the filled part
    p.shape(rounded(0, 0, 40, 18, 4), (38, 110, 205, 255))
    p.shape(rounded(1, 1, 39, 9, 3), (108, 170, 240, 200))
    p.save("OwnFile_Volume_fore.png")


def menu_pictures():
    p = Picture(16, 16)  # add: a plus
    p.shape(lambda x, y: 7 <= x <= 9 and 2 <= y <= 14, BLUE)
    p.shape(lambda x, y: 2 <= x <= 14 and 7 <= y <= 9, BLUE)
    p.save("Popup_Add.png")
    p = Picture(16, 16)  # delete: a bin
    p.shape(lambda x, y: 3 <= x <= 13 and 3 <= y <= 5, RED)
    p.shape(lambda x, y: 4 <= x <= 12 and 6 <= y <= 14 and not (x % 3 < 1 and 7 < y < 13), RED)
    p.save("Popup_Delete.png")
    p = Picture(16, 16)  # download: an arrow onto a tray
    p.shape(lambda x, y: 7 <= x <= 9 and 1 <= y <= 9, GREEN)
    p.shape(lambda x, y: abs(x - 8) <= 12 - y and 6 <= y <= 12, GREEN)
    p.shape(lambda x, y: 2 <= x <= 14 and 13 <= y <= 15, GREEN)
    p.save("Popup_Download.png")
    p = Picture(16, 16)  # share: three joined dots
    dots = [(4, 8), (12, 3.5), (12, 12.5)]
    for (ax, ay), (bx, by) in [(dots[0], dots[1]), (dots[0], dots[2])]:
        def line(x, y, ax=ax, ay=ay, bx=bx, by=by):
            t = max(0, min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
            return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= 0.9
        p.shape(line, BLUE)
    for cx, cy in dots:
        p.shape(lambda x, y, cx=cx, cy=cy: (x - cx) ** 2 + (y - cy) ** 2 <= 2.6 ** 2, BLUE)
    p.save("Popup_Share.png")


if __name__ == "__main__":
    os.makedirs(SKIN, exist_ok=True)
    bars(); menu_pictures()
