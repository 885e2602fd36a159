#pragma once
// The base of every control: position and layout hints, visibility, state, painting of
// background, images, text and border, events and attributes.

#include <map>

#include "duilib/ui_defs.h"

namespace DuiLib {

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, LPVOID);

class CControlUI {
 public:
  CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;
  virtual ~CControlUI();

  virtual const CDuiString& GetName() const { return m_sName; }
  virtual void SetName(LPCTSTR name) { m_sName = name; }
  virtual LPCTSTR GetClass() const;
  virtual LPVOID GetInterface(LPCTSTR name);
  virtual UINT GetControlFlags() const { return 0; }
  virtual bool Activate();

  virtual CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* GetParent() const { return m_pParent; }

  // Text
  virtual CDuiString GetText() const { return m_sText; }
  virtual void SetText(LPCTSTR text);

  // Look
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD color);
  DWORD GetBkColor2() const { return m_dwBackColor2; }
  void SetBkColor2(DWORD color);
  LPCTSTR GetBkImage() const { return m_sBkImage; }
  void SetBkImage(LPCTSTR image);
  LPCTSTR GetForeImage() const { return m_sForeImage; }
  void SetForeImage(LPCTSTR image);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD color);
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(DWORD color);
  int GetBorderSize() const { return m_nBorderSize; }
  void SetBorderSize(int size);
  SIZE GetBorderRound() const { return m_cxyBorderRound; }
  void SetBorderRound(SIZE round);

  // Position
  virtual const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  virtual int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  virtual int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
  virtual int GetX() const { return m_rcItem.left; }
  virtual int GetY() const { return m_rcItem.top; }
  virtual RECT GetPadding() const { return m_rcPadding; }
  virtual void SetPadding(RECT padding);
  virtual SIZE GetFixedXY() const { return m_cXY; }
  virtual void SetFixedXY(SIZE xy);
  virtual int GetFixedWidth() const { return m_cxyFixed.cx; }
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const { return m_cxyFixed.cy; }
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const { return m_cxyMin.cx; }
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const { return m_cxyMax.cx; }
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const { return m_cxyMin.cy; }
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const { return m_cxyMax.cy; }
  virtual void SetMaxHeight(int cy);
  // The float rectangle ("pos" of a floating control), relative to the parent's top-left.
  void SetFloatRect(const RECT& rc) { m_rcFloat = rc; }
  const RECT& GetFloatRect() const { return m_rcFloat; }

  // Tool tip, shortcut, user data, tag
  virtual CDuiString GetToolTip() const { return m_sToolTip; }
  virtual void SetToolTip(LPCTSTR text) { m_sToolTip = text; }
  virtual const CDuiString& GetUserData() const { return m_sUserData; }
  virtual void SetUserData(LPCTSTR text) { m_sUserData = text; }
  virtual UINT_PTR GetTag() const { return m_pTag; }
  virtual void SetTag(UINT_PTR tag) { m_pTag = tag; }

  // State
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);  // a parent's visibility
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enable = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool enable = true) { m_bMouseEnabled = enable; }
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool enable = true) { m_bKeyboardEnabled = enable; }
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  virtual bool IsFloat() const { return m_bFloat; }
  virtual void SetFloat(bool isFloat = true);

  virtual CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags);

  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void NeedUpdate();
  void NeedParentUpdate();

  virtual void Init();
  virtual void DoInit() {}
  virtual void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);

  virtual void SetAttribute(LPCTSTR name, LPCTSTR value);
  CControlUI* ApplyAttributeList(LPCTSTR list);

  virtual SIZE EstimateSize(SIZE available);
  virtual void DoPaint(HDC hDC, const RECT& rcPaint);
  virtual void PaintBkColor(HDC hDC);
  virtual void PaintBkImage(HDC hDC);
  virtual void PaintStatusImage(HDC hDC) {}
  virtual void PaintText(HDC hDC) {}
  virtual void PaintBorder(HDC hDC);
  virtual void DoPostPaint(HDC hDC, const RECT& rcPaint) {}

  // A control's own attributes that the library does not know, kept for the program.
  CDuiString GetCustomAttribute(LPCTSTR name) const;
  void AddCustomAttribute(LPCTSTR name, LPCTSTR value);

 protected:
  bool DrawImage(HDC hDC, LPCTSTR image, LPCTSTR modify = nullptr);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  bool m_bUpdateNeeded = true;
  bool m_bMenuUsed = false;
  RECT m_rcItem;
  RECT m_rcPadding;
  RECT m_rcFloat;
  SIZE m_cXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bSetPos = false;  // inside SetPos

  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  UINT_PTR m_pTag = 0;

  DWORD m_dwBackColor = 0;
  DWORD m_dwBackColor2 = 0;
  DWORD m_dwBorderColor = 0;
  DWORD m_dwFocusBorderColor = 0;
  int m_nBorderSize = 0;
  SIZE m_cxyBorderRound;
  CDuiString m_sBkImage;
  CDuiString m_sForeImage;
  RECT m_rcPaint;

  std::map<std::wstring, std::wstring> m_customAttributes;
};

}  // namespace DuiLib
