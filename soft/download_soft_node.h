#pragma once
// CDownLoadSoftNode: one software item of the download tab. It lives as long as its page (items
// are made the first time their page is shown) and is bound to a list row only while shown. Its
// download runs on the thread of soft_download_thread.h; the thread's reports reach the item on
// the UI thread through the item's id, so a report that arrives after the item is gone does
// nothing. UI thread.

#include <memory>

#include "duilib/UIlib.h"
#include "mfc/cstring.h"
#include "soft/soft_download_thread.h"

class CSoftIconFetcher;

class CDownLoadSoftNode {
 public:
  CDownLoadSoftNode();
  CDownLoadSoftNode(const CDownLoadSoftNode&) = delete;
  CDownLoadSoftNode& operator=(const CDownLoadSoftNode&) = delete;
  // Resets the row, then stops a running download and waits for it (bounded).
  virtual ~CDownLoadSoftNode();

  // Copies the entry's values; the kind follows the url's extension and [DownLoadExt].
  void Init(int id, const CString& name, const CString& size, const CString& summary, const CString& ver, int downCount,
            const CString& url, const CString& infoPage);
  // Binds the row (built from "SoftDownLoad_ItemNode.xml") and fills it; null unbinds. A missing
  // catalogue icon is fetched by `icons` in the background (ShowIcon shows it once it arrived).
  void BindRow(DuiLib::CControlUI* row, CSoftIconFetcher* icons = nullptr);
  void ShowIcon();
  const CString& GetIconPath() const { return m_strIconPath; }
  void SetButtonState(bool enabled);
  void MarkDownloading();
  void ResetRow();
  void ShowProgress();
  // 1 when the click belonged to this item (icon, title, download or cancel button).
  int StartSoftDownload(DuiLib::CControlUI* clicked, HWND owner);
  // Stops the download and waits for its thread (the cancel button and the destructor).
  void StopDownload();
  // The download is under way, or its thread still finishes it (the check and start of an
  // installer come after the row is reset).
  bool HasRunningDownload() const;

  // The item whose reports carry `serial`, or null when it is gone.
  static CDownLoadSoftNode* FindBySerial(int serial);

  int m_nKind = 3;
  int m_nId = 0;
  CString m_strName, m_strSize, m_strSummary, m_strVer, m_strDownCount, m_strUrl, m_strInfoPage, m_strTargetFolder;
  DuiLib::CControlUI* m_pRow = nullptr;
  int m_bDownloading = 0;
  int m_nTotalKB = 0;
  int m_nDoneKB = 0;
  CString m_strSpeed;
  HANDLE m_hThread = nullptr;

 private:
  DuiLib::CControlUI* Part(const wchar_t* path) const;
  void StartThread();
  void OnDownloadEvent(SoftDownloadEvent event);

  int m_nSerial;
  CString m_strIconPath;
  std::shared_ptr<CSoftDownloadTask> m_pTask;
};

// The kind of a download address: 1 a link, 2 an installer, 3 another file, by the lower-cased
// extension against the "|"-separated lists (compared exactly).
int DownloadKindOf(const CString& url, const CString& urlModes, const CString& exeModes);
