#pragma once
// CPushSoftLayerOpr: the pushed (recommended) software along the bottom of the own-software
// page, built in "OwnSoftPage_bottom_PushSoftLayout": at most three buttons, a detail box over the
// hovered one, and the downloads their clicks start. The page creates it at its first load and
// hands it the "getrecommendSoft" answers, the notifications no other part of the page handled,
// and the pointer moves. UI thread only; each download runs on its own thread and its control
// changes come back to the UI thread in order.

#include <memory>
#include <vector>

#include "duilib/UIlib.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"

class CCommunInfo;
class COwnSoft_TabPage;
struct CSoftDownloadTask;
struct PushSoftRecord;
enum class SoftDownloadEvent;

class CPushSoftLayerOpr {
 public:
  // One button of the strip.
  class CSoftButtonInfo {
   public:
    virtual ~CSoftButtonInfo() = default;
    DuiLib::CControlUI* Button() const;    // child 0
    DuiLib::CControlUI* Progress() const;  // child 1
    DuiLib::CControlUI* Cancel() const;    // child 2

    int m_nId = 0;
    CString m_strName;
    CString m_strShowName;
    CString m_strUrl;
    DuiLib::CContainerUI* m_pControl = nullptr;
    int m_bDownloading = 0;
    CString m_strSummary;
    CString m_strIconFile;  // the icon's file name in the icon folder, or empty
    int m_nSizeKB = 10000;
    int m_nReceivedKB = 0;
    int m_bDetailShown = 0;
  };

  // One running download.
  class CDownLoadPushSoft {
   public:
    CSoftButtonInfo* m_pButton = nullptr;
    std::shared_ptr<CSoftDownloadTask> m_pTask;
    HANDLE m_hThread = nullptr;
  };

  CPushSoftLayerOpr(COwnSoft_TabPage* page, DuiLib::CContainerUI* layout);
  CPushSoftLayerOpr(const CPushSoftLayerOpr&) = delete;
  CPushSoftLayerOpr& operator=(const CPushSoftLayerOpr&) = delete;
  // Stops the downloads that still run and waits for their threads (bounded).
  virtual ~CPushSoftLayerOpr();

  // One answer that is not the desktop's own (recommended software).
  virtual void LoadPushSoft(CCommunInfo* exchange);
  // 1 when the notification was the layer's.
  virtual int OnClick(DuiLib::TNotifyUI& msg);
  virtual void OnMouseMove(POINT pt);
  // Catalogue icons have arrived in the icon folder: the buttons showing them are drawn again.
  void ShowArrivedIcons(const std::vector<CString>& arrived);

  int GetButtonCount() const { return static_cast<int>(m_arrButtons.GetSize()); }
  CSoftButtonInfo* GetButton(int index) const { return m_arrButtons[index]; }
  int GetDownloadCount() const { return static_cast<int>(m_arrDownloads.GetSize()); }
  DuiLib::CControlUI* GetDetailBox() const { return m_pDetail; }

 protected:
  COwnSoft_TabPage* m_pPage;
  DuiLib::CContainerUI* m_pLayout;

 private:
  void ClearButtons();
  void AddButton(const PushSoftRecord& record);
  void ShowDetail(CSoftButtonInfo* button);
  void HideDetail();
  void SetDownloading(CSoftButtonInfo* button, bool downloading);
  void StartDownload(CSoftButtonInfo* button);
  void StopDownload(CSoftButtonInfo* button);
  CDownLoadPushSoft* DownloadOf(const CSoftDownloadTask* task) const;
  void OnDownloadEvent(const CSoftDownloadTask* task, SoftDownloadEvent event);

  CArray<CSoftButtonInfo*, CSoftButtonInfo*> m_arrButtons;
  CArray<CDownLoadPushSoft*, CDownLoadPushSoft*> m_arrDownloads;
  DuiLib::CContainerUI* m_pDetail = nullptr;
  CSoftButtonInfo* m_pHoverButton = nullptr;
  // Work posted by a download thread finds the layer through this, or finds it gone.
  std::shared_ptr<CPushSoftLayerOpr*> m_self;
};
