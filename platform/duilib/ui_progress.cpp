#include "duilib/ui_progress.h"

#include <algorithm>
#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPCTSTR CProgressUI::GetClass() const { return L"ProgressUI"; }

LPVOID CProgressUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_PROGRESS) == 0) return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  if (m_bHorizontal == horizontal) return;
  m_bHorizontal = horizontal;
  Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch) {
  if (m_bStretchForeImage == stretch) return;
  m_bStretchForeImage = stretch;
  Invalidate();
}

void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  if (m_nMax < m_nMin) m_nMax = m_nMin;
  Clamp();
  Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
  m_nMax = max;
  if (m_nMin > m_nMax) m_nMin = m_nMax;
  Clamp();
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  int old = m_nValue;
  m_nValue = value;
  Clamp();
  if (m_nValue != old) Invalidate();
}

void CProgressUI::Clamp() { m_nValue = std::clamp(m_nValue, m_nMin, m_nMax); }

void CProgressUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"hor") SetHorizontal(ParseBool(value));
  else if (n == L"min") SetMinValue(ParseInt(value));
  else if (n == L"max") SetMaxValue(ParseInt(value));
  else if (n == L"value") SetValue(ParseInt(value));
  else if (n == L"isstretchfore") SetStretchForeImage(ParseBool(value));
  else CLabelUI::SetAttribute(name, value);
}

RECT CProgressUI::GetFilledRect() const {
  RECT rc = m_rcItem;
  long long range = static_cast<long long>(m_nMax) - m_nMin;
  long long done = static_cast<long long>(m_nValue) - m_nMin;
  if (range <= 0) done = range = 1;  // an empty range counts as finished
  if (m_bHorizontal) rc.right = rc.left + static_cast<LONG>((rc.right - rc.left) * done / range);
  else rc.top = rc.bottom - static_cast<LONG>((rc.bottom - rc.top) * done / range);
  return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC) {
  if (m_sForeImage.IsEmpty() || !m_pManager) return;
  RECT filled = GetFilledRect();
  if (filled.right <= filled.left || filled.bottom <= filled.top) return;
  // The fore picture is drawn into the filled part, relative to the item.
  RECT dest{filled.left - m_rcItem.left, filled.top - m_rcItem.top, filled.right - m_rcItem.left,
            filled.bottom - m_rcItem.top};
  CDuiString modify;
  if (m_bStretchForeImage) {
    modify.Format(L"dest='%d,%d,%d,%d'", dest.left, dest.top, dest.right, dest.bottom);
  } else {
    // The visible part of the picture is the same share of it as the filled share of the bar.
    TDrawImageInfo info;
    const TImageInfo* image =
        CRenderEngine::ParseImageString(m_sForeImage, info) ? m_pManager->GetImageEx(info.file, info.mask) : nullptr;
    if (!image) return;
    RECT source = info.hasSource ? info.source : RECT{0, 0, image->nX, image->nY};
    int w = GetWidth() > 0 ? GetWidth() : 1;
    int h = GetHeight() > 0 ? GetHeight() : 1;
    if (m_bHorizontal)
      source.right =
          source.left + static_cast<LONG>(static_cast<long long>(source.right - source.left) * dest.right / w);
    else
      source.top = source.bottom -
                   static_cast<LONG>(static_cast<long long>(source.bottom - source.top) * (dest.bottom - dest.top) / h);
    modify.Format(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", dest.left, dest.top, dest.right, dest.bottom, source.left,
                  source.top, source.right, source.bottom);
  }
  DrawImage(hDC, m_sForeImage, modify);
}

}  // namespace DuiLib
