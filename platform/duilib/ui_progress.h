#pragma once
// A progress bar: a value between a minimum and a maximum shown by the fore picture, which
// covers the filled part (cut from the picture, or the whole picture squeezed when
// isstretchfore is set). Horizontal bars fill from the left, vertical ones from the bottom.
// Skin attributes: hor, min, max, value, foreimage, isstretchfore (and a label's text ones).

#include "duilib/ui_label.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal = true);
  bool IsStretchForeImage() const { return m_bStretchForeImage; }
  void SetStretchForeImage(bool stretch = true);
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int min);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int max);
  int GetValue() const { return m_nValue; }
  // The value is kept inside [min, max].
  void SetValue(int value);

  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintStatusImage(HDC hDC) override;

  // The filled part of the bar, in window coordinates.
  RECT GetFilledRect() const;

 private:
  void Clamp();

  bool m_bHorizontal = true;
  bool m_bStretchForeImage = true;
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
};

}  // namespace DuiLib
