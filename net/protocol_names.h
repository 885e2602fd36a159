#pragma once
// The vocabulary of the request server's protocol: command names, envelope members, request and
// reply members, and the fixed texts. Every builder and parser uses these constants. Names
// differ in case between commands and are spelled exactly as the server expects them.

namespace proto {

// Commands ("type").
inline constexpr char kGetSoftCategoryList[] = "getsoftcategorylist";
inline constexpr char kGetSoftByCategory[] = "GetSoftByCategory";
inline constexpr char kGetRecommendSoft[] = "getrecommendSoft";
inline constexpr char kGetNews[] = "getnews";
inline constexpr char kGetFaq[] = "getfaq";
inline constexpr char kGetFaqType[] = "getfaqtype";
inline constexpr char kSearchFaq[] = "searchfaq";
inline constexpr char kGetPush[] = "getpush";
inline constexpr char kPostSoftInfo[] = "PostSoftInfo";
inline constexpr char kFeedback[] = "feedback";
inline constexpr char kUploadStatus[] = "UploadStatus";
inline constexpr char kLogin[] = "login";
inline constexpr char kQQLogin[] = "qqlogin";
inline constexpr char kRegister[] = "register";
inline constexpr char kResetPassWord[] = "ResetPassWord";
inline constexpr char kResetEmail[] = "Resetemail";
inline constexpr char kUpdateUserInfo[] = "UpdateUserInfo";
inline constexpr char kCheckSession[] = "checksession";
inline constexpr char kGetUserInfo[] = "getuserinfo";
inline constexpr char kLogout[] = "logout";
inline constexpr char kCloudSpaceQuery[] = "CloudSpaceQuery";
inline constexpr char kDeleteCloudFile[] = "deletecloudfile";

// Envelope.
inline constexpr char kType[] = "type";
inline constexpr char kSessionId[] = "sessionid";
inline constexpr char kStatus[] = "status";
inline constexpr char kErrorCode[] = "errorcode";
inline constexpr char kData[] = "data";

// Request members.
inline constexpr char kUser[] = "user";
inline constexpr char kPassword[] = "password";
inline constexpr char kSource[] = "source";
inline constexpr char kHostName[] = "hostname";
inline constexpr char kNickName[] = "nickname";
inline constexpr char kOldPassword[] = "oldpassword";
inline constexpr char kNewPassword[] = "newpassword";
inline constexpr char kSoftIds[] = "softids";
inline constexpr char kScid[] = "scid";
inline constexpr char kKey[] = "key";
inline constexpr char kCount[] = "count";
inline constexpr char kNewsId[] = "newsid";
inline constexpr char kTypeId[] = "typeid";
inline constexpr char kCid[] = "cid";
inline constexpr char kSid[] = "sid";
inline constexpr char kRelease[] = "release";
inline constexpr char kFileId[] = "fileid";
inline constexpr char kFileSize[] = "filesize";
inline constexpr char kTitle[] = "title";
inline constexpr char kContext[] = "context";
inline constexpr char kUserId[] = "userid";
inline constexpr char kSoftRunInfo[] = "softruninfo";
inline constexpr char kSoftDownInfo[] = "softdowninfo";
inline constexpr char kRecommendSoftDownInfo[] = "recommendsoftdowninfo";
inline constexpr char kFaqClickInfo[] = "faqclickinfo";
inline constexpr char kNewsClickInfo[] = "newsclickinfo";
inline constexpr char kSecCategoryId[] = "seccategoryid";
inline constexpr char kFaqId[] = "faqid";
inline constexpr char kFileExe[] = "fileexe";
inline constexpr char kExe[] = "exe";

// Reply members.
inline constexpr char kAliKey[] = "AliKey";
inline constexpr char kAliValue[] = "AliValue";
inline constexpr char kDirectory[] = "Directory";
inline constexpr char kBucketName[] = "bucketname";
inline constexpr char kMaxSpaceLogin[] = "MaxSpace";
inline constexpr char kMaxSpaceCloud[] = "maxspace";
inline constexpr char kUsedSpace[] = "usedspace";
inline constexpr char kFraction[] = "Fraction";
inline constexpr char kErrorInfo[] = "errorinfo";
inline constexpr char kName[] = "name";
inline constexpr char kId[] = "id";
inline constexpr char kNewsItems[] = "newsitems";
inline constexpr char kFaqItems[] = "faqitems";
inline constexpr char kPageInfo[] = "pageinfo";
inline constexpr char kUrl[] = "url";
inline constexpr char kSummary[] = "summary";
inline constexpr char kPush[] = "push";
inline constexpr char kCategoryName[] = "Name";
inline constexpr char kCategoryId[] = "Id";
inline constexpr char kSecCategory[] = "SecCategory";
inline constexpr char kShowName[] = "showname";
inline constexpr char kCateId[] = "cateid";
inline constexpr char kSecCateId[] = "seccateid";
inline constexpr char kIco[] = "ico";
inline constexpr char kIcoUrl[] = "icourl";
inline constexpr char kDownCount[] = "downcount";
inline constexpr char kUpdateTime[] = "updatetime";
inline constexpr char kSize[] = "size";
inline constexpr char kVer[] = "ver";
inline constexpr char kSoftInfoUrl[] = "softinfourl";

// Fixed values.
inline constexpr char kSourceValue[] = "qxbox";
inline constexpr char kUploadOk[] = "Ok";
inline constexpr char kUploadCancel[] = "Cancel";
inline constexpr char kBodyPrefix[] = "json=";
inline constexpr wchar_t kEndpointPath[] = L"/QXBOX/BoxRequest";
inline constexpr wchar_t kUpdateConfigPath[] = L"/auto_updata/SoftUpdateConfigFile.xml";
inline constexpr int kPageSize = 12;
inline constexpr int kNoDesktopCategory = 999;
inline constexpr int kUserToolsCategory = 5000;

// Texts for the user.
inline constexpr wchar_t kTransportFailed[] = L"服务器连接失败，请重试！";
inline constexpr wchar_t kTransportFailedCheckSession[] = L"服务器连接失败!";
inline constexpr wchar_t kReplyUnreadable[] = L"服务器请求失败!";
// A log-in reply whose cloud folder or bucket name is not one.
inline constexpr wchar_t kCloudSettingsInvalid[] = L"登录失败: 服务器返回的云存储设置无效!";
inline constexpr wchar_t kUnmappableText[] = L"输入含有无法发送的字符!";

}  // namespace proto
