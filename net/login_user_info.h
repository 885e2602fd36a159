#pragma once
// CLoginUserInfo: the logged-in user. CInterface2Net holds it as a shared record: readers on any
// thread take a reference (CInterface2Net::GetLoginUserInfo) that stays valid while they use
// it, even when a new log-in installs another record meanwhile. Every field is read and written
// under the record's own lock, so the log-out's clearing on the UI thread never races a reader.

#include <string>

#include "mfc/cstring.h"
#include "win32/sync.h"
#include "win32/types.h"

class CLoginUserInfo {
 public:
  CLoginUserInfo(const CString& nickName, const CString& loginName, const std::string& sessionId, const CString& keyId,
                 const CString& keySecret, const CString& directory, double maxSpace);
  CLoginUserInfo(const CLoginUserInfo&) = delete;
  CLoginUserInfo& operator=(const CLoginUserInfo&) = delete;
  virtual ~CLoginUserInfo();

  DWORD GetUserId() const;
  CString GetNickName() const;
  CString GetLoginName() const;
  CString GetKeyId() const;
  CString GetKeySecret() const;
  CString GetUserDirectory() const;  // the "Directory" of the log-in reply
  CString GetBucketName() const;
  std::string GetSessionId() const;
  double GetMaxSpace() const;
  double GetUsedSpace() const;
  DWORD GetPoints() const;
  CString GetDirectory() const;  // the object folder: the prefix of the user's object names

  void SetUserId(DWORD id);
  void SetNickName(const CString& name);
  void SetBucketName(const CString& name);
  void SetMaxSpace(double space);
  void SetUsedSpace(double space);
  void SetPoints(DWORD points);
  void SetDirectory(const CString& folder);  // the object folder
  // The log-out of the user interface: nickname, storage key id and secret and directory emptied.
  void ClearCredentials();

 private:
  mutable CRITICAL_SECTION m_lock;
  DWORD m_nUserId = 0;
  CString m_strNickName;
  CString m_strLoginName;
  CString m_strKeyId;
  CString m_strKeySecret;
  CString m_strUserDirectory;
  CString m_strBucketName;
  std::string m_strSessionId;
  double m_dMaxSpace = 0;
  double m_dUsedSpace = 0;
  DWORD m_nPoints = 0;
  CString m_strDirectory;
};
