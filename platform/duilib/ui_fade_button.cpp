/*
 * Mouse enter and leave set a target opacity through FadeTo, and each timer tick lets Step move
 * the current opacity towards it. PaintStatusImage lays the hot picture over the normal one at
 * that opacity. m_bFading is true just while the timer runs.
 */
#include "duilib/ui_fade_button.h"

#include <algorithm>
#include <cwchar>

#include "duilib/ui_manager.h"

namespace DuiLib {

LPCTSTR CFadeButtonUI::GetClass() const { return L"FadeButtonUI"; }

LPVOID CFadeButtonUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_FADEBUTTON) == 0) return this;
  return CButtonUI::GetInterface(name);
}

void CFadeButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_TIMER:
      if (event.wParam == kFadeTimerId) {
        Step();
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) FadeTo(255);
      break;
    case UIEVENT_MOUSELEAVE: FadeTo(0); break;
    default: break;
  }
  CButtonUI::DoEvent(event);
}

void CFadeButtonUI::FadeTo(BYTE target) {
  m_bFadeTarget = target;
  // A running timer picks up the new target by itself, so a fade turns round midway without a
  // jump.
  if (m_bFadeAlpha == target || m_bFading) return;
  if (m_sHotImage.IsEmpty() || !m_pManager || !m_pManager->SetTimer(this, kFadeTimerId, kFadeElapse)) {
    m_bFadeAlpha = target;  // nothing to animate, or no timer: show the end at once
    Invalidate();
    return;
  }
  m_bFading = true;
}

void CFadeButtonUI::Step() {
  // Computed as int because 224 + 32 would wrap in a BYTE. From 0 to 255 takes eight steps: 32, 64
  // and so on to 224, then capped at 255.
  int alpha = m_bFadeAlpha;
  alpha = m_bFadeTarget > alpha ? std::min<int>(alpha + kFadeStep, m_bFadeTarget)
                                : std::max<int>(alpha - kFadeStep, m_bFadeTarget);
  m_bFadeAlpha = static_cast<BYTE>(alpha);
  Invalidate();
  if (m_bFadeAlpha != m_bFadeTarget) return;
  m_bFading = false;
  if (m_pManager) m_pManager->KillTimer(this, kFadeTimerId);
}

void CFadeButtonUI::PaintStatusImage(HDC hDC) {
  // While pressed, disabled or without a hot picture, the button's own painting applies.
  bool own = IsEnabled() && !(m_uButtonState & UISTATE_PUSHED) && !m_sHotImage.IsEmpty();
  if (!own) {
    CButtonUI::PaintStatusImage(hDC);
    return;
  }
  if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
  if (m_bFadeAlpha == 0) return;
  CDuiString fade;
  fade.Format(L"fade='%d'", m_bFadeAlpha);
  DrawImage(hDC, m_sHotImage, fade);
  if (!m_sHotForeImage.IsEmpty()) DrawImage(hDC, m_sHotForeImage, fade);
}

}  // namespace DuiLib
