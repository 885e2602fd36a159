#include "net/login_user_info.h"

#include "core/settings.h"

CLoginUserInfo::CLoginUserInfo(const CString& nickName, const CString& loginName, const std::string& sessionId,
                               const CString& keyId, const CString& keySecret, const CString& directory,
                               double maxSpace)
    : m_strNickName(nickName),
      m_strLoginName(loginName),
      m_strKeyId(keyId),
      m_strKeySecret(keySecret),
      m_strUserDirectory(directory),
      m_strSessionId(sessionId),
      m_dMaxSpace(maxSpace) {
  InitializeCriticalSection(&m_lock);
}

CLoginUserInfo::~CLoginUserInfo() { DeleteCriticalSection(&m_lock); }

#define QX_GETTER(type, name, field)    \
  type CLoginUserInfo::name() const {   \
    CQXRITICAL_SECTION_Lock g(&m_lock); \
    return field;                       \
  }
QX_GETTER(DWORD, GetUserId, m_nUserId)
QX_GETTER(CString, GetNickName, m_strNickName)
QX_GETTER(CString, GetLoginName, m_strLoginName)
QX_GETTER(CString, GetKeyId, m_strKeyId)
QX_GETTER(CString, GetKeySecret, m_strKeySecret)
QX_GETTER(CString, GetUserDirectory, m_strUserDirectory)
QX_GETTER(CString, GetBucketName, m_strBucketName)
QX_GETTER(std::string, GetSessionId, m_strSessionId)
QX_GETTER(double, GetMaxSpace, m_dMaxSpace)
QX_GETTER(double, GetUsedSpace, m_dUsedSpace)
QX_GETTER(DWORD, GetPoints, m_nPoints)
QX_GETTER(CString, GetDirectory, m_strDirectory)
#undef QX_GETTER

#define QX_SETTER(type, name, field)      \
  void CLoginUserInfo::name(type value) { \
    CQXRITICAL_SECTION_Lock g(&m_lock);   \
    field = value;                        \
  }
QX_SETTER(DWORD, SetUserId, m_nUserId)
QX_SETTER(const CString&, SetNickName, m_strNickName)
QX_SETTER(const CString&, SetBucketName, m_strBucketName)
QX_SETTER(double, SetMaxSpace, m_dMaxSpace)
QX_SETTER(double, SetUsedSpace, m_dUsedSpace)
QX_SETTER(DWORD, SetPoints, m_nPoints)
QX_SETTER(const CString&, SetDirectory, m_strDirectory)
#undef QX_SETTER

void CLoginUserInfo::ClearCredentials() {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  m_strNickName.Empty();
  m_strKeyId.Empty();
  m_strKeySecret.Empty();
  m_strUserDirectory.Empty();
}
