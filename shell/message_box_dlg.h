#pragma once
// The program's own modal boxes: CMessageBoxDlg (a text, an icon picture and one to three
// buttons, an optional checkbox) and CEdit_SimInfoDlg (one line of text to edit). Both are
// borderless windows over the host dialog, run modally by ShowMessageBox and ShowEditInfoBox
// (ui_helpers.h), and delete themselves when their window has gone.
//
// Answers of the message box (result), by box type and control:
//   type 0: "0,1,3" → 0, close "0,0,1" → 0
//   type 1: "0,1,2" → 0, "0,1,4" → 6, close → 7
//   type 3: "0,1,2" → 4, "0,1,4" → 5, close → 7
//   closed any other way (Escape, the system): −1

#include <initializer_list>

#include "duilib/UIlib.h"

// The answer of a borderless dialog's hit test: HTCAPTION inside the skin's caption band on a
// control whose class is none of `excluded`, HTCLIENT everywhere else. `point` is in client
// coordinates.
LRESULT CaptionHitTest(DuiLib::CPaintManagerUI& manager, HWND hwnd, POINT point,
                       std::initializer_list<LPCTSTR> excluded);
// The same answer for WM_NCHITTEST, whose `lParam` holds the point in screen coordinates.
LRESULT CaptionHitTestAtScreen(DuiLib::CPaintManagerUI& manager, HWND hwnd, LPARAM lParam,
                               std::initializer_list<LPCTSTR> excluded);

class CMessageBoxDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CMessageBoxDlg() = default;

  void SetButtonTexts(const CString& first, const CString& second, const CString& third);
  void SetIconFile(const CString& picture);
  void SetIconHandle(HICON icon);
  void SetBoxType(int type);
  void SetShowCheckBox(bool show) { m_bShowCheckBox = show ? 1 : 0; }

  int GetResult() const { return m_nResult; }
  bool IsChecked() const { return m_bChecked; }
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }
  // Where the box reports its answer when its window has gone (the caller's variables).
  void SetAnswerSlots(int* result, bool* checked) {
    m_pResultOut = result;
    m_pCheckedOut = checked;
  }
  // Runs the box modally; the caller deletes it afterwards (its window is gone by then). A box
  // not run this way deletes itself when its window has gone.
  UINT RunModal();

  LPCTSTR GetWindowClassName() const override { return L"MessageBox"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 public:
  ~CMessageBoxDlg() override = default;  // normally through OnFinalMessage

 private:
  LRESULT OnCreate();
  bool OnKeyDown(WPARAM key);
  DuiLib::CControlUI* Path(LPCTSTR path) const;
  void RecordCheckBox();

  DuiLib::CPaintManagerUI m_pm;
  int m_nBoxType = -1;
  int m_nResult = -1;
  DuiLib::CControlUI* m_pRoot = nullptr;
  BYTE m_bShowCheckBox = 0;
  bool m_bChecked = false;
  int* m_pResultOut = nullptr;
  bool* m_pCheckedOut = nullptr;
  bool m_bRunningModal = false;
};

// The caller's record of the edit box.
struct EditInfoRecord {
  CString label;  // travels with the text; not shown
  CString text;
  int confirmed = 0;
};

class CEdit_SimInfoDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  explicit CEdit_SimInfoDlg(EditInfoRecord* record) : m_pRecord(record) {}
  ~CEdit_SimInfoDlg() override = default;
  // As CMessageBoxDlg::RunModal.
  UINT RunModal();

  LPCTSTR GetWindowClassName() const override { return L"MessageBox"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();
  void Confirm(bool confirmed);

  DuiLib::CPaintManagerUI m_pm;
  EditInfoRecord* m_pRecord;
  bool m_bRunningModal = false;
};
