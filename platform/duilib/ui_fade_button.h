#pragma once
// The fade button (class "FadeButtonUI"): a button whose hot picture fades in when the mouse
// comes over it and fades out when it leaves, stepped by a control timer that stops as soon as
// the fade is complete. Pressed, focused and disabled looks are a button's.

#include "duilib/ui_button.h"

namespace DuiLib {

class CFadeButtonUI : public CButtonUI {
 public:
  static constexpr UINT kFadeTimerId = 0x46414445;  // private to the button
  static constexpr UINT kFadeElapse = 30;           // ms per step
  static constexpr int kFadeStep = 32;              // opacity per step, of 255

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(HDC hDC) override;

  bool IsFading() const { return m_bFading; }
  BYTE GetFadeAlpha() const { return m_bFadeAlpha; }

 private:
  void FadeTo(BYTE target);
  void Step();

  BYTE m_bFadeAlpha = 0;
  BYTE m_bFadeTarget = 0;
  bool m_bFading = false;
};

}  // namespace DuiLib
