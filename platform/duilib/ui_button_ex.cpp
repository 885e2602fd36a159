#include "duilib/ui_button_ex.h"

#include <algorithm>
#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {
namespace {
constexpr int kIconMargin = 4;
}

LPCTSTR CButtonExUI::GetClass() const { return L"ButtonExUI"; }

LPVOID CButtonExUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_BUTTONEX) == 0) return this;
  return CButtonUI::GetInterface(name);
}

void CButtonExUI::SetIconImage(LPCTSTR image) {
  m_sIconImage = image;
  m_iconPicture.reset();
  Invalidate();
}

void CButtonExUI::SetIconImage(HICON icon) {
  m_iconPicture = win32::ImageOfIcon(icon);
  m_sIconImage.Empty();
  Invalidate();
}

RECT CButtonExUI::GetIconPos() const {
  if (!IsRectEmpty(&m_rcIcon)) return m_rcIcon;
  int side = std::max(0, std::min(GetHeight(), GetWidth()) - 2 * kIconMargin);
  return RECT{kIconMargin, kIconMargin, kIconMargin + side, kIconMargin + side};
}

void CButtonExUI::SetIconPos(RECT pos) {
  m_rcIcon = pos;
  Invalidate();
}

void CButtonExUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"iconimage") SetIconImage(value);
  else if (n == L"iconpos") SetIconPos(ParseRect(value));
  else CButtonUI::SetAttribute(name, value);
}

void CButtonExUI::PaintStatusImage(HDC hDC) {
  CButtonUI::PaintStatusImage(hDC);
  RECT pos = GetIconPos();
  if (IsRectEmpty(&pos)) return;
  if (!m_sIconImage.IsEmpty()) {
    CDuiString dest;
    dest.Format(L"dest='%d,%d,%d,%d'", pos.left, pos.top, pos.right, pos.bottom);
    DrawImage(hDC, m_sIconImage, dest);
    return;
  }
  win32::Canvas* canvas = win32::CanvasFromHdc(hDC);
  if (!m_iconPicture || !canvas) return;
  RECT dest{m_rcItem.left + pos.left, m_rcItem.top + pos.top, m_rcItem.left + pos.right, m_rcItem.top + pos.bottom};
  RECT source{0, 0, m_iconPicture->Width(), m_iconPicture->Height()};
  canvas->DrawImage(*m_iconPicture, dest, source, RECT{}, 255, false, false);
}

}  // namespace DuiLib
