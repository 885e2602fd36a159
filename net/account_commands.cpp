// The account and cloud-space commands of CInterface2Net.

#include <memory>
#include <string>

#include "core/settings.h"
#include "net/cloud_names.h"
#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "net/request_json.h"
#include "net/ui_hooks.h"
#include "win32/sysinfo.h"

using namespace proto;

namespace {

// Gives an empty string when the name cannot be had, so a log-in request still goes out, with an
// empty host name.
std::string ComputerName() {
  char name[256] = {0};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return std::string();
  return std::string(name);
}

// Chooses the text by the data status alone, and only status 4 shows the server's own words. The
// default also serves status 0, which arrives here when the root refused the request or when an
// accepted reply carried no session.
CString LoginRefusal(const Reply& reply) {
  switch (reply.dataStatus) {
    case 1: return L"用户名不存在!";
    case 2: return L"密码错误!";
    case 3: return L"用户未激活";
    case 4: return ErrorInfo(reply);
    default: return L"用户名或密码错误!";
  }
}

// The refusal text of the commands that answer in "errorcode" (root refused) or "errorinfo".
CString Refusal(const Reply& reply) { return reply.rootStatus == 1 ? ErrorCode(reply) : ErrorInfo(reply); }

// Parses a reply text; false with the unreadable-reply text in `message` when it cannot be read.
bool ReadReply(const CString& text, Reply& reply, CString* message, bool readDataStatus = true) {
  // `message` may be null for callers that report nothing. It is written only on failure, so text
  // already in it survives a good parse.
  if (ParseReply(text, reply, readDataStatus)) return true;
  if (message) *message = kReplyUnreadable;
  return false;
}

// Builds, sends and parses one exchange of a sender; false with the right text when the
// exchange fails or the reply cannot be read.
enum class DataStatus { kRead, kIgnored };

// True means only that a reply came and could be read. A refusal by the server also returns true,
// so the caller must still test `rootStatus`, and `dataStatus` where it asked for that. Callers
// that judge by the root alone pass kIgnored. `transportText` replaces the usual text for a failed
// sending; an unreadable reply has its own fixed text.
bool Exchange(CInterface2Net& net, const Json::Value& root, Reply& reply, CString* message,
              DataStatus dataStatus = DataStatus::kRead, const wchar_t* transportText = kTransportFailed) {
  CString body, address, text;
  FinishRequest(root, body, address);
  if (!net.SendServerRequest(body, address, text, false)) {
    if (message) *message = transportText;
    return false;
  }
  return ReadReply(text, reply, message, dataStatus == DataStatus::kRead);
}

// A request whose "data" holds nothing but the user name; 0 when the name has no ANSI form.
int BuildUserNameRequest(const char* command, const CString& user, CString& body, CString& address) {
  std::string userText;
  // The conversion comes first, so a refused name leaves `body` and `address` as the caller passed
  // them.
  if (!ToAnsiStrict(user, userText)) return 0;
  Json::Value root = Envelope(command);
  Json::Value data(Json::objectValue);
  data[kUser] = userText;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

}  // namespace

// Both texts must convert to ANSI exactly, or nothing is built: a password sent with substituted
// characters would be a different password. The session is empty because the log-in is what
// obtains one. The reply to this request is read by GetLoginFun_LogInInfo.
int CInterface2Net::BuildLoginRequest(CString& body, CString& address, const CString& user, const CString& password) {
  std::string userText, passwordText;
  if (!ToAnsiStrict(user, userText) || !ToAnsiStrict(password, passwordText)) return 0;
  Json::Value root = EnvelopeWithSession(kLogin, "");
  Json::Value data(Json::objectValue);
  data[kUser] = userText;
  data[kPassword] = passwordText;
  data[kSource] = kSourceValue;
  data[kHostName] = ComputerName();
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

// Same shape as BuildLoginRequest, with a nickname added. The password field is still sent, but
// empty, because this kind of log-in takes no password from the caller.
int CInterface2Net::BuildQQLoginRequest(CString& body, CString& address, const CString& qqUser,
                                        const CString& nickName) {
  std::string userText, nickText;
  if (!ToAnsiStrict(qqUser, userText) || !ToAnsiStrict(nickName, nickText)) return 0;
  Json::Value root = EnvelopeWithSession(kQQLogin, "");
  Json::Value data(Json::objectValue);
  data[kUser] = userText;
  data[kPassword] = "";
  data[kSource] = kSourceValue;
  data[kHostName] = ComputerName();
  data[kNickName] = nickText;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

// The inputs run nickname, password, user, and come before the outputs, unlike in the two log-in
// builders. All are CString, so the compiler does not notice swapped names. No computer name is
// sent here.
int CInterface2Net::BuildRegisterRequest(const CString& nickName, const CString& password, const CString& user,
                                         CString& body, CString& address) {
  std::string userText, passwordText, nickText;
  if (!ToAnsiStrict(user, userText) || !ToAnsiStrict(password, passwordText) || !ToAnsiStrict(nickName, nickText))
    return 0;
  Json::Value root = EnvelopeWithSession(kRegister, "");
  Json::Value data(Json::objectValue);
  data[kUser] = userText;
  data[kPassword] = passwordText;
  data[kNickName] = nickText;
  data[kSource] = kSourceValue;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

// Needs no log-in: the user name is the only thing that identifies the account.
int CInterface2Net::BuildResetPassWordRequest(const CString& user, CString& body, CString& address) {
  return BuildUserNameRequest(kResetPassWord, user, body, address);
}

// Differs from the password request in the command alone; the matching reply is read by
// ParseResetEmailReply, which has its own rules.
int CInterface2Net::BuildResetEmailRequest(const CString& user, CString& body, CString& address) {
  return BuildUserNameRequest(kResetEmail, user, body, address);
}

// Returns 0 both when nobody is logged in and when one of the texts has no ANSI form. A caller
// that wants to tell the two apart has to check the log-in itself.
int CInterface2Net::BuildUpdateUserInfoRequest(const CString& oldPassword, const CString& newPassword,
                                               const CString& nickName, CString& body, CString& address) {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  std::string oldText, newText, nickText;
  if (!ToAnsiStrict(oldPassword, oldText) || !ToAnsiStrict(newPassword, newText) || !ToAnsiStrict(nickName, nickText))
    return 0;
  Json::Value root = EnvelopeWithSession(kUpdateUserInfo, user->GetSessionId());
  Json::Value data(Json::objectValue);
  data[kOldPassword] = oldText;
  data[kNewPassword] = newText;
  data[kNickName] = nickText;
  data[kSource] = kSourceValue;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

// Reads the whole reply into locals, checks it, and only then installs a new record, so no failure
// here disturbs the record already installed. `code` is the server's data status, or -1 when this
// side turned the reply down: unreadable, without a session, or with bad cloud settings.
bool CInterface2Net::GetLoginFun_LogInInfo(CString& message, const CString& loginName, const CString& text, int& code) {
  Reply reply;
  if (!ReadReply(text, reply, &message)) {
    code = -1;
    return false;
  }
  code = reply.dataStatus;
  // The root can refuse while the data status is 0. `code` is then 0 although the log-in failed,
  // so callers must go by the return value.
  if (reply.rootStatus != 0 || reply.dataStatus != 0) {
    message = LoginRefusal(reply);
    return false;
  }
  const Json::Value& data = reply.data();
  std::string session, keyId, keySecret, directory, bucket, nick;
  double maxSpace = 0, usedSpace = 0;
  std::uint32_t userId = 0, points = 0;
  // Null data passes the type test, but it can yield no session, so the log-in is still turned
  // down. One field that cannot be read rejects the whole reply, which keeps half-filled records
  // from being installed.
  if ((!data.isObject() && !data.isNull()) || !ReadText(data, kSessionId, session) || !ReadText(data, kAliKey, keyId) ||
      !ReadText(data, kAliValue, keySecret) || !ReadText(data, kDirectory, directory) ||
      !ReadText(data, kBucketName, bucket) || !ReadText(data, kNickName, nick) ||
      !ReadReal(data, kMaxSpaceLogin, maxSpace) || !ReadReal(data, kUsedSpace, usedSpace) ||
      !ReadUInt(data, kUserId, userId) || !ReadUInt(data, kFraction, points)) {
    message = kReplyUnreadable;
    code = -1;
    return false;
  }
  // An accepted reply without a session (a bare {"type":7}) is no log-in: nothing to sign with.
  if (session.empty()) {
    // The data status is 0 at this point, so the user sees the general text about a wrong name or
    // password.
    message = LoginRefusal(reply);
    code = -1;
    return false;
  }
  // The folder becomes object keys and the bucket a host name: they must stay what they claim.
  if ((!directory.empty() && !IsCloudKeyPrefix(directory)) || (!bucket.empty() && !IsBucketName(bucket))) {
    // Only values that are present are checked. An empty folder or bucket does not stop the
    // log-in.
    message = kCloudSettingsInvalid;
    code = -1;
    WriteRunLog(L"登录回复中的云存储设置无效", 123);
    return false;
  }
  // The user name comes from the caller's `loginName`, not from the reply. The record is filled
  // completely before InstallLoginUserInfo publishes it, so the setters must stay above that call.
  auto record = std::make_shared<CLoginUserInfo>(FromAnsi(nick), loginName, session, FromAnsi(keyId),
                                                 FromAnsi(keySecret), FromAnsi(directory), maxSpace);
  record->SetUsedSpace(usedSpace);
  record->SetDirectory(FromAnsi(directory));
  record->SetBucketName(FromAnsi(bucket));
  record->SetUserId(userId);
  record->SetPoints(points);
  InstallLoginUserInfo(record);
  CString line;
  // Only the space figures go into the log. The session and the storage keys are in scope here and
  // must stay out of it.
  line.Format(L"CInterface2Net::GetLoginFun_LogInInfo\tUseSpace:%f\tMaxSpace:%f", usedSpace, maxSpace);
  WriteRunLog(line, 123);
  return true;
}

// Data statuses 1 and 2 are refusals, and any other counts as registered unless the root refused.
// With root 0 and data status 2, `code` becomes 2, `message` takes the "errorinfo" text and the
// result is 0. An unreadable reply leaves `code` untouched, so callers should set it beforehand.
int CInterface2Net::ParseRegisterReply(CString& message, const CString& text, int& code) {
  Reply reply;
  if (!ReadReply(text, reply, &message)) return 0;
  code = reply.dataStatus;
  if (reply.rootStatus == 1 || reply.dataStatus == 1 || reply.dataStatus == 2) {
    message = Refusal(reply);
    return 0;
  }
  return 1;
}

// There is no code output: the caller has the return value, and `message`, which is written only
// on failure.
int CInterface2Net::ParseResetPassWordReply(CString& message, const CString& text) {
  Reply reply;
  if (!ReadReply(text, reply, &message)) return 0;
  // A refusal of the whole request counts too, not only the one inside "data".
  if (reply.rootStatus == 1 || reply.dataStatus == 1) {
    message = Refusal(reply);
    return 0;
  }
  return 1;
}

// Unlike its neighbours, this one fills `message` on success too, with the server's "errorinfo"
// text. A filled message is therefore no sign of failure.
int CInterface2Net::ParseResetEmailReply(CString& message, const CString& text, int& code) {
  Reply reply;
  if (!ReadReply(text, reply, &message)) return 0;
  code = reply.dataStatus;
  if (reply.rootStatus == 1) {
    message = ErrorCode(reply);
    return 0;
  }
  message = ErrorInfo(reply);
  return reply.dataStatus == 1 ? 0 : 1;
}

// Stricter than the other parsers: every data status but 0 is a refusal. Status 3 fails here,
// while ParseRegisterReply lets it pass.
int CInterface2Net::ParseStatusReply(CString& message, const CString& text) {
  Reply reply;
  if (!ReadReply(text, reply, &message)) return 0;
  if (reply.rootStatus == 1 || reply.dataStatus != 0) {
    message = Refusal(reply);
    return 0;
  }
  return 1;
}

// Works without a log-in, in which case the session is sent empty. The texts go through the plain
// ToAnsi rather than the strict form, so this method never turns feedback down over its
// characters. Only the root status decides the result.
int CInterface2Net::SendFeedback(const CString& title, const CString& content, CString& message) {
  Json::Value root = EnvelopeWithSession(kFeedback, SessionIdOrEmpty());
  Json::Value data(Json::objectValue);
  data[kTitle] = ToAnsi(title);
  data[kContext] = ToAnsi(content);
  root[kData] = data;
  Reply reply;
  if (!Exchange(*this, root, reply, &message, DataStatus::kIgnored)) return 0;
  if (reply.rootStatus == 1) {
    message = ErrorCode(reply);
    return 0;
  }
  return 1;
}

// Returns 1 once there was a user to log out, even if the request could not be delivered, so being
// offline does not block a log-out. The local record is left alone; clearing it is the work of
// ClearLoginUserInfo.
int CInterface2Net::Logout() {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  CString body, address, reply;
  FinishRequest(EnvelopeWithSession(kLogout, user->GetSessionId()), body, address);
  SendServerRequest(body, address, reply, false);
  return 1;
}

// `status` is written only once a reply was read, so the caller should preset it. That separates a
// session the server refused (status 1) from a failed connection, which changes only `message`.
// Without a log-in neither output is touched.
int CInterface2Net::CheckSession(int& status, CString& message) {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  Reply reply;
  if (!Exchange(*this, EnvelopeWithSession(kCheckSession, user->GetSessionId()), reply, &message, DataStatus::kIgnored,
                kTransportFailedCheckSession))
    return 0;
  status = reply.rootStatus;
  if (reply.rootStatus == 1) {
    message = ErrorCode(reply);
    return 0;
  }
  return 1;
}

int CInterface2Net::GetUserInfo() {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  Reply reply;
  // The null message makes a failed connection or an unreadable reply silent. Only a refusal by
  // the server brings up a message box.
  if (!Exchange(*this, EnvelopeWithSession(kGetUserInfo, user->GetSessionId()), reply, nullptr, DataStatus::kIgnored))
    return 0;
  if (reply.rootStatus == 1) {
    MessageBoxRequest box;
    box.icon = L"messagebox_prompt.png";
    box.text = ErrorCode(reply);
    box.boxType = 0;
    box.first = L"确 定";
    box.second = L"确 定";
    box.third = L"取 消";
    RequestMessageBox(box);
    return 0;
  }
  double used = 0, max = 0;
  const Json::Value& data = reply.data();
  // Both figures are read before either is stored, so a bad reply cannot leave the record with a
  // new used space beside an old maximum.
  if ((!data.isObject() && !data.isNull()) || !ReadReal(data, kUsedSpace, used) || !ReadReal(data, kMaxSpaceLogin, max))
    return 0;
  user->SetUsedSpace(used);
  user->SetMaxSpace(max);
  return 1;
}

// Asks whether a file of `fileSize` fits and obtains the id that ReportUploadStatus later sends
// back under the same key. On a refusal `dataStatus` and `message` are set, while the id and the
// space figures keep the caller's values.
int CInterface2Net::QueryCloudSpace(int& dataStatus, CString& message, CString& fileId, double& maxSpace,
                                    double& usedSpace, double fileSize) {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  Json::Value root = EnvelopeWithSession(kCloudSpaceQuery, user->GetSessionId());
  Json::Value data(Json::objectValue);
  data[kSource] = kSourceValue;
  data[kFileSize] = fileSize;
  root[kData] = data;
  Reply reply;
  if (!Exchange(*this, root, reply, &message)) return 0;
  if (reply.rootStatus == 1 || reply.dataStatus == 1) {
    dataStatus = reply.dataStatus;
    message = Refusal(reply);
    return 0;
  }
  std::string id;
  double max = 0, used = 0;
  const Json::Value& answer = reply.data();
  if ((!answer.isObject() && !answer.isNull()) || !ReadText(answer, kFileId, id) ||
      !ReadReal(answer, kMaxSpaceCloud, max) || !ReadReal(answer, kUsedSpace, used)) {
    message = kReplyUnreadable;
    return 0;
  }
  // All outputs are assigned together after the last check. The figures go to the caller only; the
  // logged-in record is not updated here.
  dataStatus = reply.dataStatus;
  fileId = FromAnsi(id);
  maxSpace = max;
  usedSpace = used;
  return 1;
}

// Any `ok` other than 1 is reported as a cancelled upload, so 0 and -1 mean the same. There is no
// message output, so failures of every kind look alike to the caller.
int CInterface2Net::ReportUploadStatus(const CString& fileId, int ok, double& usedSpace) {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  bool cancel = ok != 1;
  Json::Value root = EnvelopeWithSession(kUploadStatus, user->GetSessionId());
  Json::Value data(Json::objectValue);
  data[kFileId] = ToAnsi(fileId);
  data[kSource] = kSourceValue;
  data[kStatus] = cancel ? kUploadCancel : kUploadOk;
  root[kData] = data;
  Reply reply;
  if (!Exchange(*this, root, reply, nullptr)) return 0;
  if (reply.rootStatus == 1 || reply.dataStatus == 1) return 0;
  // Only a cancelled upload reads the used space back. After a successful one `usedSpace` keeps
  // the caller's value, so it must not be taken for a fresh figure.
  if (cancel) {
    double used = 0;
    const Json::Value& answer = reply.data();
    if ((!answer.isObject() && !answer.isNull()) || !ReadReal(answer, kUsedSpace, used)) return 0;
    usedSpace = used;
  }
  return 1;
}

// The request carries a size but no file name or id, so it concerns the space account only; this
// method does not remove the stored object itself.
int CInterface2Net::DeleteCloudFile(CString& message, double& maxSpace, double& usedSpace, double fileSize) {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  Json::Value root = EnvelopeWithSession(kDeleteCloudFile, user->GetSessionId());
  Json::Value data(Json::objectValue);
  data[kSource] = kSourceValue;
  data[kFileSize] = fileSize;
  root[kData] = data;
  Reply reply;
  if (!Exchange(*this, root, reply, &message)) return 0;
  if (reply.rootStatus == 1 || reply.dataStatus == 1) {
    message = Refusal(reply);
    return 0;
  }
  double max = 0, used = 0;
  const Json::Value& answer = reply.data();
  // `maxSpace` and `usedSpace` change together or not at all, so a caller's display stays
  // consistent when the reply is unreadable.
  if ((!answer.isObject() && !answer.isNull()) || !ReadReal(answer, kMaxSpaceCloud, max) ||
      !ReadReal(answer, kUsedSpace, used)) {
    message = kReplyUnreadable;
    return 0;
  }
  maxSpace = max;
  usedSpace = used;
  return 1;
}

// The slash lets a file name be appended directly: "a/b" becomes "a/b/". An empty result means
// nobody is logged in, since with a user there is at least the slash.
CString CInterface2Net::GetCloudDirectory() {
  auto user = GetLoginUserInfo();
  return user ? user->GetDirectory() + L"/" : CString();
}

// Empty has two causes: no log-in, or a log-in reply that named no bucket.
CString CInterface2Net::GetBucketName() {
  auto user = GetLoginUserInfo();
  return user ? user->GetBucketName() : CString();
}

// Works on the installed record in place and does not install another. The return value tells only
// whether there was a record to clear.
int CInterface2Net::ClearLoginUserInfo() {
  auto user = GetLoginUserInfo();
  if (!user) return 0;
  user->ClearCredentials();
  return 1;
}
