#pragma once
// CFeedbackDlg: the modal feedback dialog ("Feedback", skin "feedback.xml"): a title of at least 4
// and a content of at most 500 characters go to the server with the "feedback" command.
// CFractionDlg: the modal points dialog ("Fraction", skin "Fraction.xml") of the logged-in user.
// Both run modally over the host dialog on the UI thread; ShowDlg owns the dialog.

#include "duilib/UIlib.h"

// What both share: the skin built on WM_CREATE, the caption drag, Escape closes.
class CSmallModalDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  explicit CSmallModalDlg(LPCTSTR skin) : m_skin(skin) {}
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND) override {}  // owned by ShowDlg

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;

 private:
  LPCTSTR m_skin;
};

class CFeedbackDlg : public CSmallModalDlg {
 public:
  CFeedbackDlg() : CSmallModalDlg(L"feedback.xml") {}
  // Creates the dialog over `parent`, centres, shows and runs it modally.
  static void ShowDlg(HWND parent);

  LPCTSTR GetWindowClassName() const override { return L"Feedback"; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  void Send();
};

class CFractionDlg : public CSmallModalDlg {
 public:
  CFractionDlg() : CSmallModalDlg(L"Fraction.xml") {}
  // As CFeedbackDlg::ShowDlg; the control "Fraction" shows the logged-in user's points ("%d").
  static void ShowDlg(HWND parent);

  LPCTSTR GetWindowClassName() const override { return L"Fraction"; }
  void Notify(DuiLib::TNotifyUI& msg) override;
};
