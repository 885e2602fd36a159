#pragma once
// CFeedbackDlg: the modal feedback dialog ("Feedback", skin "feedback.xml"): a title of at least 4
// and a content of at most 500 characters go to the server with the "feedback" command.
// CFractionDlg: the modal points dialog ("Fraction", skin "Fraction.xml") of the logged-in user.
// Both run modally over the host dialog on the UI thread; ShowDlg owns the dialog.

#include "duilib/UIlib.h"

class CFeedbackDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  // Creates the dialog over `parent`, centres, shows and runs it modally.
  static void ShowDlg(HWND parent);

  LPCTSTR GetWindowClassName() const override { return L"Feedback"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void Send();

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
};

class CFractionDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  // As CFeedbackDlg::ShowDlg; the control "Fraction" shows the logged-in user's points ("%d").
  static void ShowDlg(HWND parent);

  LPCTSTR GetWindowClassName() const override { return L"Fraction"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
};
