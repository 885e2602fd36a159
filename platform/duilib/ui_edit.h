#pragma once
// A one-line edit. While it has the focus, a native text field of the window system lies over
// it (typing, input methods, selection); otherwise it paints its text like a label. Text set by
// code raises no "textchanged"; the user's typing does, and Return raises "return".

#include <memory>

#include "duilib/ui_label.h"
#include "win32/canvas.h"

namespace DuiLib {

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  UINT GetControlFlags() const override;

  void SetText(LPCTSTR text) override;
  CDuiString GetText() const override;
  void SetMaxChar(UINT max);
  UINT GetMaxChar() const { return m_uMaxChar; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool password);
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordChar(wchar_t ch) { m_cPasswordChar = ch; }
  void SetNativeEditBkColor(DWORD color) { m_dwEditbkColor = color; }
  void SetSel(long start, long end);
  void SetSelAll();
  void SelAllText() { SetSelAll(); }
  void SetReplaceSel(LPCTSTR replace);
  bool IsNativeEditShown() const { return m_field != nullptr; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enable = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 private:
  void ShowNativeEdit();
  void CloseNativeEdit();

  std::unique_ptr<win32::TextField> m_field;
  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  wchar_t m_cPasswordChar = L'*';
  bool m_bSelAllOnShow = false;
  UINT m_uButtonState = 0;
  DWORD m_dwEditbkColor = 0xFFFFFFFF;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
};

}  // namespace DuiLib
