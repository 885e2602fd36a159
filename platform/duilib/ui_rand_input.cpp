/*
 * Draws the control's text as a verify code, one character at a time, each with its own colour and
 * vertical shift, and then crosses it with noise lines. ReCal_RandInput picks text, glyphs and
 * lines together from one generator; PaintText only reads them, so a repaint shows the same
 * picture. Positions are kept per mille and scaled when painting, so the picture follows the
 * control's size.
 */
#include "duilib/ui_rand_input.h"

#include <algorithm>
#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {
namespace {

constexpr wchar_t kAlphabet[] = L"23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz";

DWORD DarkColor(std::mt19937& random) {
  std::uniform_int_distribution<int> part(0, 150);
  return 0xFF000000u | (static_cast<DWORD>(part(random)) << 16) | (static_cast<DWORD>(part(random)) << 8) |
         static_cast<DWORD>(part(random));
}

}  // namespace

CStatic_RandInput::CStatic_RandInput() : m_random(std::random_device{}()) {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  ReCal_RandInput();
}

LPCTSTR CStatic_RandInput::GetClass() const { return L"Static_RandInputUI"; }

LPVOID CStatic_RandInput::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_RANDINPUT) == 0) return this;
  return CLabelUI::GetInterface(name);
}

void CStatic_RandInput::ReCal_RandInput() {
  // The bounds are inclusive and the array's size counts its terminating null, so the last letter
  // is at size minus two.
  std::uniform_int_distribution<size_t> pick(0, std::size(kAlphabet) - 2);
  std::uniform_int_distribution<int> lift(-150, 150);
  std::uniform_int_distribution<int> spot(0, 1000);
  CDuiString code;
  do {  // a new code is always a different one
    code.Empty();
    for (int i = 0; i < kCodeLength; ++i) code += kAlphabet[pick(m_random)];
  } while (code == m_sText);
  m_glyphs.clear();
  for (int i = 0; i < kCodeLength; ++i) m_glyphs.push_back(Glyph{DarkColor(m_random), lift(m_random)});
  m_lines.clear();
  for (int i = 0; i < m_nNoiseLines; ++i) {
    // The opaque alpha gives way to 0x90, so the text shows through the lines: 0xFF102030 becomes
    // 0x90102030.
    DWORD color = (DarkColor(m_random) & 0x00FFFFFFu) | 0x90000000u;
    m_lines.push_back(Line{POINT{spot(m_random), spot(m_random)}, POINT{spot(m_random), spot(m_random)}, color});
  }
  CLabelUI::SetText(code);  // the text changes: it repaints
}

void CStatic_RandInput::SetAttribute(LPCTSTR name, LPCTSTR value) {
  if (CDuiString(name) == L"noiselines") {
    m_nNoiseLines = std::max(0, std::min(ParseInt(value), 50));
    ReCal_RandInput();
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CStatic_RandInput::PaintText(HDC hDC) {
  if (!m_pManager) return;
  RECT rc = TextRect();
  int width = rc.right - rc.left;
  int height = rc.bottom - rc.top;
  int count = m_sText.GetLength();
  if (width <= 0 || height <= 0 || count == 0) return;
  for (int i = 0; i < count; ++i) {
    // A text set from outside can be longer than m_glyphs; the extra characters are black and not
    // shifted.
    const Glyph glyph = i < static_cast<int>(m_glyphs.size()) ? m_glyphs[static_cast<size_t>(i)] : Glyph{0xFF000000, 0};
    int shift = height * glyph.lift / 1000;
    // Edges come from the whole width, so rounding leaves no gaps: 50 pixels for four characters
    // split at 0, 12, 25, 37 and 50.
    RECT cell{rc.left + width * i / count, rc.top + shift, rc.left + width * (i + 1) / count, rc.bottom + shift};
    wchar_t one[2] = {m_sText[i], 0};
    CRenderEngine::DrawText(hDC, m_pManager, cell, one, glyph.color, m_iFont, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  for (const Line& line : m_lines) {
    RECT span{rc.left + width * line.from.x / 1000, rc.top + height * line.from.y / 1000,
              rc.left + width * line.to.x / 1000, rc.top + height * line.to.y / 1000};
    CRenderEngine::DrawLine(hDC, span, 1, line.color);
  }
}

}  // namespace DuiLib
