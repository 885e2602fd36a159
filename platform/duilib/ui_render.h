#pragma once
#include <string>
#include <vector>
// Drawing helpers of the controls: colours, borders, texts and the image strings of the skins
// ("file='x.png' source='l,t,r,b' corner='l,t,r,b' dest='l,t,r,b' mask='#FFFF00FF' fade='200'
// xtiled='true' ytiled='true' hole='true'", or just a file name).

#include "duilib/ui_defs.h"
#include "win32/canvas.h"

namespace DuiLib {

struct TDrawImageInfo {
  CDuiString file;
  RECT dest;  // relative to the item; empty = the whole item
  RECT source;
  RECT corner;
  DWORD mask = 0;
  BYTE fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
  bool hasSource = false;
  bool hasDest = false;
};

class CRenderEngine {
 public:
  static bool ParseImageString(LPCTSTR imageString, TDrawImageInfo& info);
  static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              LPCTSTR imageString, LPCTSTR modify = nullptr);
  static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
  static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD color);
  static void DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int size, DWORD color);
  static void DrawRoundColor(HDC hDC, const RECT& rc, int width, int height, DWORD color);
  static void DrawLine(HDC hDC, const RECT& rc, int size, DWORD color);
  static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font, UINT style);
  // Text with simple inline markup: <b>, <i>, <u>, <c #color>, <a target>…</a> (links), <n> (new
  // line); each tag may also be written with braces: {b}, {a target}…{/a}.
  // Link rectangles are returned in `links` (at most `linkCount` of them; the count is updated).
  static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, RECT* links,
                           CDuiString* linkTargets, int& linkCount, UINT style);
  // Plain text (never markup) with every occurrence of the hot keys painted in `hotColor`.
  // DT_WORDBREAK wraps at any character; painting stops at the bottom of rc (or its right edge on
  // a single line), so a very long text costs no more than what fits.
  static void DrawHotText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR text, DWORD color, int font,
                          UINT style, const std::vector<std::wstring>& hotKeys, DWORD hotColor);
  static SIZE GetTextSize(CPaintManagerUI* manager, LPCTSTR text, int font, UINT style, int maxWidth = 0);
};

}  // namespace DuiLib
