#!/usr/bin/env python3
"""Draws the own-software desktop's pictures into skin/ (run again after changing a drawing)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import png_picture  # noqa: E402
from png_picture import circle, rounded  # noqa: E402

SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin")


class Picture(png_picture.Picture):
    def save(self, name):
        self.write_png(os.path.join(SKIN, name))


def folder():
    p = Picture(64, 64)
    p.shape(rounded(6, 10, 30, 22, 3), (222, 160, 40, 255))
    p.shape(rounded(4, 16, 60, 56, 5), (240, 186, 60, 255))
    p.shape(rounded(4, 24, 60, 56, 5), (250, 206, 90, 255))
    p.shape(lambda x, y: 6 <= x <= 58 and 24 <= y <= 26, (255, 230, 150, 200))
    p.save("OwnSoft_Folder.png")


def program_logo():
    p = Picture(64, 64)
    p.shape(rounded(6, 6, 58, 58, 10), (52, 132, 214, 255))
    p.shape(rounded(6, 6, 58, 30, 10), (96, 166, 232, 160))
    p.shape(lambda x, y: 18 <= x <= 46 and 28 <= y <= 36, (255, 255, 255, 255))
    p.shape(lambda x, y: 28 <= x <= 36 and 18 <= y <= 46, (255, 255, 255, 255))
    p.save("SoftLogIcon.png")


def tile_states():
    p = Picture(104, 104)
    p.shape(rounded(0, 0, 104, 104, 8), (190, 216, 242, 120))
    p.save("OwnSoft_Tile_hot.png")
    p = Picture(104, 104)
    p.shape(rounded(0, 0, 104, 104, 8), (120, 176, 232, 150))
    p.shape(lambda x, y: not rounded(2, 2, 102, 102, 7)(x, y) and rounded(0, 0, 104, 104, 8)(x, y), (40, 110, 200, 230))
    p.save("Button_selected.png")


def badges():
    for name, colour in (("OwnSoft_Delete.png", (220, 64, 52, 255)), ("OwnSoft_Delete_hot.png", (240, 90, 70, 255))):
        p = Picture(20, 20)
        p.shape(circle(10, 10, 9.5), colour)
        p.shape(lambda x, y: abs((x - 10) - (y - 10)) < 1.4 and 5 < x < 15, (255, 255, 255, 255))
        p.shape(lambda x, y: abs((x - 10) + (y - 10)) < 1.4 and 5 < x < 15, (255, 255, 255, 255))
        p.save(name)
    p = Picture(22, 18)
    p.shape(rounded(0, 0, 22, 18, 8), (236, 96, 30, 255))
    p.shape(lambda x, y: (abs(x - 11) <= (y - 3) * 0.8 and 3 <= y <= 9) or (9 <= x <= 13 and 9 <= y <= 15),
            (255, 255, 255, 255))
    p.save("OwnSoft_Update.png")


def page_dots():
    for name, colour in (("OwnSoft_PageDot.png", (176, 196, 218, 255)), ("OwnSoft_PageDot_hot.png", (120, 160, 206, 255)),
                         ("OwnSoft_PageDot_sel.png", (36, 112, 204, 255))):
        p = Picture(30, 12)
        p.shape(rounded(3, 3, 27, 9, 3), colour)
        p.save(name)


def arrow():
    p = Picture(16, 11)
    p.shape(lambda x, y: abs(x - 8) <= y * 0.8, (232, 241, 250, 255))
    p.shape(lambda x, y: abs(abs(x - 8) - y * 0.8) < 0.9, (185, 211, 236, 255))
    p.save("OwnSoft_FolderArrow.png")


def tool_buttons():
    for name, colour in (("OwnSoft_ToolButton.png", (236, 243, 250, 255)), ("OwnSoft_ToolButton_hot.png", (214, 230, 247, 255))):
        p = Picture(80, 26)
        p.shape(rounded(0, 0, 80, 26, 5), (190, 210, 232, 255))
        p.shape(rounded(1, 1, 79, 25, 4), colour)
        p.save(name)


def menu_pictures():
    p = Picture(16, 16)  # delete: a bin
    p.shape(lambda x, y: 3 <= x <= 13 and 3 <= y <= 5, (200, 70, 60, 255))
    p.shape(lambda x, y: 4 <= x <= 12 and 6 <= y <= 14 and not (x % 3 < 1 and 7 < y < 13), (200, 70, 60, 255))
    p.save("Popup_Menu_del.png")
    p = Picture(16, 16)  # locate: a pin
    p.shape(circle(8, 6, 4.5), (40, 120, 210, 255))
    p.shape(lambda x, y: abs(x - 8) <= (15 - y) * 0.45 and 8 <= y <= 15, (40, 120, 210, 255))
    p.shape(circle(8, 6, 1.8), (255, 255, 255, 255))
    p.save("PopUp_Menu_Pos.png")
    p = Picture(16, 16)  # refresh: a ring with a gap
    def ring(x, y):
        d = math.hypot(x - 8, y - 8)
        a = math.degrees(math.atan2(y - 8, x - 8))
        return 4 <= d <= 6.5 and not (-60 < a < -10)
    p.shape(ring, (46, 150, 80, 255))
    p.shape(lambda x, y: 11 <= x <= 15 and 1 <= y <= 5 and x - 11 >= y - 1, (46, 150, 80, 255))
    p.save("PopUp_Menu_ReFresh.png")


if __name__ == "__main__":
    os.makedirs(SKIN, exist_ok=True)
    folder(); program_logo(); tile_states(); badges(); page_dots(); arrow(); tool_buttons(); menu_pictures()
