#pragma once
// CStatic_RandInput: a verify-code picture. It shows a random code of four characters (digits
// and letters, without the look-alikes 0/O/o, 1/I/l) in varied colours and heights over a few
// noise lines; GetText() is the code shown and ReCal_RandInput() draws a new one.
// Skin attributes: noiselines (how many, default 6), and a label's (bkcolor, font, textcolor is
// not used: every character has its own colour). The code is drawn again only on request.

#include <random>
#include <vector>

#include "duilib/ui_label.h"

namespace DuiLib {

class CStatic_RandInput : public CLabelUI {
 public:
  static constexpr int kCodeLength = 4;

  CStatic_RandInput();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;

  // A new code, new colours and new noise; repaints.
  void ReCal_RandInput();

  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintText(HDC hDC) override;

 private:
  struct Glyph {
    DWORD color = 0;
    int lift = 0;  // per mille of the height, up (negative) or down
  };
  struct Line {
    POINT from;  // per mille of the width and height
    POINT to;
    DWORD color = 0;
  };

  std::mt19937 m_random;
  std::vector<Glyph> m_glyphs;
  std::vector<Line> m_lines;
  int m_nNoiseLines = 6;
};

}  // namespace DuiLib
