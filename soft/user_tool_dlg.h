#pragma once
// CUserToolDlg: the user tools panel of the own-software page ("UserTool", skin "usertool.xml").
// It slides out of the "usertool" button's corner and back on UI timer steps (no thread moves
// the window), lists the catalogue's tools, and on a click runs a stored tool or downloads it
// into the tool folder, unpacks it and runs it (only what verifies starts). While a download
// runs, closing only hides the panel. UI thread only; downloads run on threads of their own and
// their control changes come back to the UI thread.

#include <memory>

#include "duilib/UIlib.h"
#include "mfc/carray.h"
#include "soft/user_tool.h"

struct CSoftDownloadTask;
enum class SoftDownloadEvent;

class CUserTool {
 public:
  virtual ~CUserTool() = default;
  DuiLib::CControlUI* Button() const;
  DuiLib::CControlUI* Progress() const;
  DuiLib::CControlUI* Cancel() const;

  CUserToolInfo* m_pInfo = nullptr;  // not owned
  DuiLib::CContainerUI* m_pControl = nullptr;
  int m_nSizeKB = 0;
  int m_nReceivedKB = 0;
  int m_bDownloading = 0;
  int m_bStop = 0;
  HANDLE m_hThread = nullptr;
  std::shared_ptr<CSoftDownloadTask> m_pTask;
};

class CUserToolDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  static constexpr UINT kSlideTimerId = 1;
  static constexpr int kSlideStep = 20;

  CUserToolDlg();  // the tool records from the catalogue as it is now
  ~CUserToolDlg() override;

  // Creates the panel hidden, owned by `owner`; `anchor` is the "usertool" button's top-left in
  // the owner's client co-ordinates.
  bool Create(HWND owner, POINT anchor);
  // Slides out when in and in when out (the anchor is taken again before sliding out).
  void StartSlide(POINT anchor);
  void StartSlide();
  // A press at `screen` outside the shown panel slides it in.
  void CheckSlideOut(POINT screen);
  // False (the panel only hidden) while a tool downloads; otherwise the window closes: true.
  bool TryClose();
  // Stops every download and waits for its thread (bounded); the page going away calls it.
  void StopDownloads();

  bool IsShown() const { return m_bShown != 0; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  bool IsSliding() const { return m_nSlideStep > 0; }
  int GetRowCount() const { return static_cast<int>(m_arrRows.GetSize()); }
  CUserTool* GetRow(int index) const { return m_arrRows[index]; }
  bool AnyDownloading() const;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

  LPCTSTR GetWindowClassName() const override { return L"UserTool"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void PlaceFor(POINT anchor);
  void SlideStep();
  void BuildRows();
  void SetRowDownloading(CUserTool* row, bool downloading);
  void StartDownload(CUserTool* row);
  void OnDownloadEvent(const CSoftDownloadTask* task, SoftDownloadEvent event);

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  DuiLib::CContainerUI* m_pLayout = nullptr;
  CArray<CUserToolInfo*, CUserToolInfo*> m_arrTools;
  CArray<CUserTool*, CUserTool*> m_arrRows;
  bool m_bRowsBuilt = false;
  HWND m_hOwner = nullptr;
  POINT m_ptAnchor{};
  POINT m_ptCorner{};  // the panel's bottom-right corner
  POINT m_ptOrigin{};  // its top-left when fully out
  int m_nWidth = 220;
  int m_nHeight = 300;
  int m_bShown = 0;
  int m_nSlideStep = 0;  // the step of the running slide; 0 when none runs
  bool m_bSlidingOut = false;
  std::shared_ptr<CUserToolDlg*> m_self;
};
