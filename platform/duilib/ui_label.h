#pragma once
// Text controls: CLabelUI (one text with alignment, colours, font, padding) and CTextUI (a
// label that can show inline markup with links, reported as "link" notifications).

#include <memory>
#include <string>
#include <vector>

#include "duilib/ui_control.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;

  void SetTextStyle(UINT style);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(DWORD color);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetFont(int index);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT rc);
  bool IsShowHtml() const { return m_bShowHtml; }
  void SetShowHtml(bool show = true);
  void SetAutoCalcWidth(bool autoCalc) { m_bAutoCalcWidth = autoCalc; }
  // Hot text: the label stays plain text, and every occurrence of each hot key is painted in the
  // hot-key colour (a search word, say).
  void SetHotKeyColor(DWORD color);
  void AddHotKey(LPCTSTR key);
  void ClearHotKeys();
  const std::vector<std::wstring>& GetHotKeys() const { return m_hotKeys; }

  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintText(HDC hDC) override;

 protected:
  RECT TextRect() const;
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
  bool m_bShowHtml = false;
  bool m_bAutoCalcWidth = false;
  std::vector<std::wstring> m_hotKeys;
  DWORD m_dwHotKeyColor = 0xFFFF0000;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  UINT GetControlFlags() const override;
  CDuiString* GetLinkContent(int index);
  void DoEvent(TEventUI& event) override;
  void PaintText(HDC hDC) override;

 protected:
  static constexpr int kMaxLinks = 8;
  // The links of the last painted html text, made at the first html paint: most texts show none.
  struct Links {
    RECT rects[kMaxLinks];
    CDuiString targets[kMaxLinks];
  };
  std::unique_ptr<Links> m_links;
  int m_nLinks = 0;  // how many of m_links hold a link
  int m_nHoverLink = -1;
};

}  // namespace DuiLib
