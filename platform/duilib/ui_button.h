#pragma once
// Buttons: CButtonUI (state pictures and colours, "click"), COptionUI (selected state, groups,
// "selectchanged") and CCheckBoxUI.

#include "duilib/ui_label.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  UINT GetControlFlags() const override;
  bool Activate() override;
  void SetEnabled(bool enable = true) override;
  void DoEvent(TEventUI& event) override;

  LPCTSTR GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(LPCTSTR image);
  LPCTSTR GetHotImage() const { return m_sHotImage; }
  void SetHotImage(LPCTSTR image);
  LPCTSTR GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(LPCTSTR image);
  LPCTSTR GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(LPCTSTR image);
  LPCTSTR GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(LPCTSTR image);
  void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }
  void SetPushedTextColor(DWORD color) { m_dwPushedTextColor = color; }
  void SetHotBkColor(DWORD color) { m_dwHotBkColor = color; }
  UINT GetButtonState() const { return m_uButtonState; }

  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintText(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;

 protected:
  UINT m_uButtonState = 0;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwFocusedTextColor = 0;
  DWORD m_dwHotBkColor = 0;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sHotForeImage;
  CDuiString m_sPushedImage;
  CDuiString m_sPushedForeImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
};

class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool Activate() override;
  void SetEnabled(bool enable = true) override;

  LPCTSTR GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedImage(LPCTSTR image);
  void SetSelectedHotImage(LPCTSTR image);
  void SetSelectedTextColor(DWORD color) { m_dwSelectedTextColor = color; }
  LPCTSTR GetGroup() const { return m_sGroupName; }
  void SetGroup(LPCTSTR group = nullptr);
  bool IsSelected() const { return m_bSelected; }
  // Selecting an option of a group first deselects the group's selected one; each change
  // sends "selectchanged" with wParam 1 when selected, 0 when deselected.
  virtual void Selected(bool selected, bool sendNotify = true);

  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  DWORD m_dwSelectedBkColor = 0;
  DWORD m_dwSelectedTextColor = 0;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  CDuiString m_sForeImageSelected;
};

class CCheckBoxUI : public COptionUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void SetCheck(bool check) { Selected(check); }
  bool GetCheck() const { return IsSelected(); }
};

}  // namespace DuiLib
