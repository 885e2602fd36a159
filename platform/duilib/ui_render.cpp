/*
 * Turns the skins' image strings, colours and texts into calls on the canvas behind an HDC,
 * holding no state between calls. Pictures and fonts come from the paint manager, text sizes from
 * the win32 graphics object. Without a canvas nothing is painted, while parsing, measuring and
 * link rectangles still work. The two rich text methods split the text into runs of one look and
 * place them from left to right.
 */
#include "duilib/ui_render.h"

#include <cwctype>
#include <unordered_map>
#include <vector>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"

namespace DuiLib {
namespace {

win32::Canvas* CanvasOf(HDC hDC) { return win32::CanvasFromHdc(hDC); }

RECT Offset(const RECT& r, const RECT& within) {
  return RECT{within.left + r.left, within.top + r.top, within.left + r.right, within.top + r.bottom};
}

}  // namespace

// info is cleared first, so nothing of an earlier picture stays in it. A string without an equals
// sign is taken whole as the file name; otherwise unknown attribute names are passed over and a
// file or res is required.
bool CRenderEngine::ParseImageString(LPCTSTR imageString, TDrawImageInfo& info) {
  info = TDrawImageInfo{};
  if (!imageString || !*imageString) return false;
  CDuiString s(imageString);
  if (s.Find(L'=') < 0) {
    info.file = s;
    return true;
  }
  bool ok = ForEachAttribute(imageString, [&](const CDuiString& name, const CDuiString& value) {
    if (name == L"file" || name == L"res") info.file = value;
    else if (name == L"dest") {
      info.dest = ParseRect(value);
      info.hasDest = true;
    } else if (name == L"source") {
      info.source = ParseRect(value);
      info.hasSource = true;
    } else if (name == L"corner") info.corner = ParseRect(value);
    else if (name == L"mask") info.mask = ParseColor(value);
    else if (name == L"fade") info.fade = static_cast<BYTE>(ParseInt(value));
    else if (name == L"hole") info.hole = ParseBool(value);
    else if (name == L"xtiled") info.xtiled = ParseBool(value);
    else if (name == L"ytiled") info.ytiled = ParseBool(value);
  });
  return ok && !info.file.IsEmpty();
}

// The result tells whether the picture was found, not whether it was painted: a picture outside
// the item or the paint area also gives true.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                    LPCTSTR imageString, LPCTSTR modify) {
  win32::Canvas* canvas = CanvasOf(hDC);
  if (!manager || !imageString || !*imageString) return false;
  CDuiString combined(imageString);
  if (modify && *modify) {
    // A bare name must become an attribute before modify can follow it: a.png with fade='128'
    // gives file='a.png' fade='128'.
    if (combined.Find(L'=') < 0) combined = L"file='" + combined + L"'";
    combined += L" ";
    combined += modify;
  }
  TDrawImageInfo info;
  if (!ParseImageString(combined, info)) return false;
  const TImageInfo* image = manager->GetImageEx(info.file, info.mask);
  if (!image) return false;
  if (!canvas) return true;  // nothing to draw on (no window system), but the picture exists
  RECT dest = info.hasDest ? Offset(info.dest, rcItem) : rcItem;
  RECT visible;
  // The intersections are only a test. The canvas gets the whole dest, since a trimmed one would
  // change the picture's scale.
  if (!IntersectRect(&visible, &dest, &rcItem)) return true;
  if (!IntersectRect(&visible, &visible, &rcPaint)) return true;
  RECT source = info.hasSource ? info.source : RECT{0, 0, image->nX, image->nY};
  canvas->DrawImage(*image->image, dest, source, info.corner, info.fade, info.xtiled, info.ytiled);
  return true;
}

// A colour with zero alpha, such as 0x00FF0000, paints nothing; the shape methods below share this
// test.
void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
  if (auto* c = CanvasOf(hDC); c && (color >> 24)) c->FillRect(rc, color);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD color) {
  if (auto* c = CanvasOf(hDC); c && (color >> 24)) c->FrameRect(rc, size, color);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int size, DWORD color) {
  if (auto* c = CanvasOf(hDC); c && (color >> 24)) c->FrameRoundRect(rc, width, height, size, color);
}

void CRenderEngine::DrawRoundColor(HDC hDC, const RECT& rc, int width, int height, DWORD color) {
  if (auto* c = CanvasOf(hDC); c && (color >> 24)) c->FillRoundRect(rc, width, height, color);
}

// rc holds two end points rather than an area, so right may be less than left, as with the noise
// lines of CStatic_RandInput.
void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int size, DWORD color) {
  if (auto* c = CanvasOf(hDC); c && (color >> 24))
    c->DrawLine(POINT{rc.left, rc.top}, POINT{rc.right, rc.bottom}, size, color);
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                             UINT style) {
  if (!text || !manager) return;
  win32::FontSpec fontSpec = manager->GetFontSpec(font);
  if (style & DT_CALCRECT) {
    // Measuring changes rc and paints nothing, so it needs no canvas; without a graphics object
    // the size is empty and rc shrinks to its top left corner.
    SIZE s = GetTextSize(manager, text, font, style, rc.right - rc.left);
    rc.right = rc.left + s.cx;
    rc.bottom = rc.top + s.cy;
    return;
  }
  if (auto* c = CanvasOf(hDC)) c->DrawText(text, rc, fontSpec, color, style);
}

SIZE CRenderEngine::GetTextSize(CPaintManagerUI* manager, LPCTSTR text, int font, UINT style, int maxWidth) {
  win32::Graphics* g = win32::GetGraphics();
  if (!g || !manager || !text) return SIZE{};
  return g->MeasureText(text, manager->GetFontSpec(font), maxWidth, style);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, RECT* links,
                                 CDuiString* linkTargets, int& linkCount, UINT style) {
  // On entry linkCount is the room in links, on return the number filled in, and zero after an
  // early return.
  int maxLinks = linkCount;
  linkCount = 0;
  if (!text || !manager) return;
  struct Run {
    std::wstring text;
    win32::FontSpec font;
    DWORD color;
    bool link = false;
    std::wstring target;
    bool newline = false;
  };
  std::vector<Run> runs;
  win32::FontSpec base = manager->GetFontSpec(-1);
  win32::FontSpec cur = base;
  DWORD curColor = color;
  bool inLink = false;
  std::wstring linkTarget;
  std::wstring pending;
  // Ends the current run with the look in force, so it has to run before a tag changes that look:
  // a{b}c{/b} gives a plain run a and a bold run c.
  auto flush = [&] {
    if (pending.empty()) return;
    runs.push_back(Run{pending, cur, inLink ? manager->GetDefaultLinkFontColor() : curColor, inLink, linkTarget});
    pending.clear();
  };
  for (const wchar_t* p = text; *p;) {
    // Tags are written <b> or {b}, as the library's skins do.
    if (*p != L'<' && *p != L'{') {
      pending.push_back(*p++);
      continue;
    }
    const wchar_t closing = *p == L'<' ? L'>' : L'}';
    const wchar_t* close = p;
    while (*close && *close != closing) ++close;
    if (!*close) {
      // An opening sign that is never closed is plain text, along with the rest of the string.
      pending.append(p);
      break;
    }
    std::wstring tag(p + 1, close);
    p = close + 1;
    flush();
    bool end = !tag.empty() && tag[0] == L'/';
    // The name ends at the first space: c #FF0000 gives the name c and the argument #FF0000. Tags
    // with other names vanish from the text.
    std::wstring name = end ? tag.substr(1) : tag.substr(0, tag.find(L' '));
    std::wstring arg = end || tag.find(L' ') == std::wstring::npos ? L"" : tag.substr(tag.find(L' ') + 1);
    if (name == L"b") cur.bold = !end;
    else if (name == L"i") cur.italic = !end;
    else if (name == L"u") cur.underline = !end;
    else if (name == L"c") curColor = end ? color : ParseColor(arg.c_str());
    else if (name == L"a") {
      inLink = !end;
      linkTarget = end ? L"" : arg;
    } else if (name == L"n") {
      runs.push_back(Run{L"", cur, curColor, false, L"", true});
    }
  }
  flush();

  win32::Graphics* g = win32::GetGraphics();
  win32::Canvas* canvas = CanvasOf(hDC);
  int x = rc.left;
  int y = rc.top;
  int lineHeight = 0;
  bool wrap = (style & DT_WORDBREAK) && !(style & DT_SINGLELINE);
  for (const Run& run : runs) {
    if (run.newline) {
      x = rc.left;
      y += lineHeight ? lineHeight : base.size + 4;
      lineHeight = 0;
      continue;
    }
    SIZE sz =
        g ? g->MeasureText(run.text, run.font, 0, DT_SINGLELINE) : SIZE{static_cast<LONG>(run.text.size() * 8), 16};
    // Only whole runs move down. The test on x keeps a run wider than rc from leaving an empty
    // line before it; its rectangle is cut at rc.right below.
    if (wrap && x > rc.left && x + sz.cx > rc.right) {
      x = rc.left;
      y += lineHeight;
      lineHeight = 0;
    }
    RECT r{x, y, std::min<LONG>(x + sz.cx, rc.right), y + sz.cy};
    if (canvas && !(style & DT_CALCRECT))
      canvas->DrawText(run.text, r, run.font, run.color, DT_SINGLELINE | DT_NOPREFIX);
    // A link with a change of look inside covers several runs and fills one entry for each, with
    // the same target.
    if (run.link && linkCount < maxLinks && links) {
      links[linkCount] = r;
      if (linkTargets) linkTargets[linkCount] = CDuiString(run.target.c_str());
      ++linkCount;
    }
    x += sz.cx;
    lineHeight = std::max<int>(lineHeight, sz.cy);
  }
  if (style & DT_CALCRECT) {
    rc.bottom = y + lineHeight;
    if (!wrap) rc.right = x;
  }
}

void CRenderEngine::DrawHotText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR text, DWORD color, int font,
                                UINT style, const std::vector<std::wstring>& hotKeys, DWORD hotColor) {
  if (!text || !manager) return;
  std::wstring_view all(text);
  std::vector<bool> hot(all.size(), false);
  for (const std::wstring& key : hotKeys) {
    // An empty key would be found at the same place forever, since the search moves on by the
    // key's length.
    if (key.empty()) continue;
    // Matches of one key do not overlap: aa marks the first two letters of aaa.
    for (size_t at = all.find(key); at != std::wstring_view::npos; at = all.find(key, at + key.size()))
      std::fill(hot.begin() + static_cast<std::ptrdiff_t>(at),
                hot.begin() + static_cast<std::ptrdiff_t>(at + key.size()), true);
  }
  win32::FontSpec fontSpec = manager->GetFontSpec(font);
  win32::Graphics* g = win32::GetGraphics();
  win32::Canvas* canvas = CanvasOf(hDC);
  std::unordered_map<wchar_t, LONG> widths;
  auto widthOf = [&](wchar_t c) -> LONG {
    auto it = widths.find(c);
    if (it != widths.end()) return it->second;
    LONG w = g ? g->MeasureText(std::wstring_view(&c, 1), fontSpec, 0, DT_SINGLELINE).cx : 8;
    widths.emplace(c, w);
    return w;
  };
  const bool wrap = (style & DT_WORDBREAK) && !(style & DT_SINGLELINE);
  const LONG lineHeight =
      g ? std::max<LONG>(g->MeasureText(L"Ag国", fontSpec, 0, DT_SINGLELINE).cy, 1) : fontSpec.size + 4;
  LONG y = rc.top;
  if (!wrap && (style & DT_VCENTER)) y = rc.top + (rc.bottom - rc.top - lineHeight) / 2;
  else if (!wrap && (style & DT_BOTTOM)) y = rc.bottom - lineHeight;
  LONG x = rc.left;
  std::wstring run;
  bool runHot = false;
  LONG runLeft = x;
  auto flush = [&] {
    if (!run.empty() && canvas) {
      RECT r{runLeft, y, std::min<LONG>(x, rc.right), y + lineHeight};
      canvas->DrawText(run, r, fontSpec, runHot ? hotColor : color, DT_SINGLELINE | DT_NOPREFIX);
    }
    run.clear();
    runLeft = x;
  };
  for (size_t i = 0; i < all.size(); ++i) {
    wchar_t c = all[i];
    if (c == L'\r') continue;
    bool newline = c == L'\n';
    if (newline && !wrap) c = L' ';
    LONG w = newline && wrap ? 0 : widthOf(c);
    if (newline || (wrap && x > rc.left && x + w > rc.right)) {
      flush();
      x = rc.left;
      runLeft = x;
      y += lineHeight;
      // The first line is not tested, so it is painted even when rc is lower than one line; later
      // ones must fit whole.
      if (y + lineHeight > rc.bottom) return;
      if (newline && wrap) continue;
    }
    // A character that starts inside rc still joins the run, and flush cuts the run's rectangle at
    // the right edge.
    if (!wrap && x >= rc.right) break;
    // The run so far has to be painted in its old colour before runHot changes.
    if (hot[i] != runHot) {
      flush();
      runHot = hot[i];
    }
    run.push_back(c);
    x += w;
  }
  flush();
}

}  // namespace DuiLib
