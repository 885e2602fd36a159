#include "tools/devserver/accounts.h"

#include "tools/devserver/json_file.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

namespace devserver {
namespace {

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

bool DigestEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool PlausibleAddress(std::string_view user) {
  const auto at = user.find('@');
  return at != std::string_view::npos && at > 0 && user.find('.', at) != std::string_view::npos && user.back() != '.' &&
         user.find_first_of(" \t\r\n") == std::string_view::npos;
}

Account ReadAccount(const Json::Value& v, const std::string& where) {
  Account a;
  a.user = StringMember(v, "user", where);
  a.nickname = StringMember(v, "nickname", where);
  a.salt = StringMember(v, "salt", where);
  a.passwordSha256 = StringMember(v, "passwordSha256", where);
  a.activated = BoolMember(v, "activated", where);
  a.userId = IntMember(v, "userid", where);
  a.fraction = IntMember(v, "fraction", where);
  a.maxSpace = RealMember(v, "maxspace", where, 1024.0);
  a.usedSpace = RealMember(v, "usedspace", where);
  a.directory = StringMember(v, "directory", where);
  a.qqOpenId = StringMember(v, "qqopenid", where);
  if (a.user.empty()) throw std::runtime_error(where + ": an account has no user");
  return a;
}

Json::Value WriteAccount(const Account& a) {
  Json::Value v(Json::objectValue);
  v["user"] = a.user;
  v["nickname"] = a.nickname;
  v["salt"] = a.salt;
  v["passwordSha256"] = a.passwordSha256;
  v["activated"] = a.activated;
  v["userid"] = a.userId;
  v["fraction"] = a.fraction;
  v["maxspace"] = a.maxSpace;
  v["usedspace"] = a.usedSpace;
  v["directory"] = a.directory;
  v["qqopenid"] = a.qqOpenId;
  return v;
}

}  // namespace

std::string PasswordDigest(std::string_view salt, std::string_view password) {
  std::string input(salt);
  input += password;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
  return Hex(digest, sizeof digest);
}

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bytes from OpenSSL");
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

AccountStore::AccountStore(const std::filesystem::path& dataDir, std::filesystem::path stateDir)
    : statePath_(std::move(stateDir) / "accounts.json") {
  const auto source = std::filesystem::exists(statePath_) ? statePath_ : dataDir / "accounts.json";
  const Json::Value root = ReadJsonFile(source);
  for (const auto& v : ArrayMember(root, "accounts", source.string())) {
    accounts_.push_back(ReadAccount(v, source.string()));
    nextUserId_ = std::max(nextUserId_, accounts_.back().userId + 1);
  }
}

Account* AccountStore::FindLocked(std::string_view user) {
  for (auto& a : accounts_)
    if (a.user == user) return &a;
  return nullptr;
}

const Account* AccountStore::FindLocked(std::string_view user) const {
  for (const auto& a : accounts_)
    if (a.user == user) return &a;
  return nullptr;
}

Account* AccountStore::BySessionLocked(std::string_view session) {
  if (session.empty()) return nullptr;
  const auto it = sessions_.find(std::string(session));
  return it == sessions_.end() ? nullptr : FindLocked(it->second);
}

std::string AccountStore::NewSessionLocked(const Account& account) {
  std::string session = RandomHex(16);
  sessions_[session] = account.user;
  lastSession_[account.user] = session;
  return session;
}

void AccountStore::SaveLocked() const {
  Json::Value root(Json::objectValue);
  Json::Value& list = root["accounts"] = Json::Value(Json::arrayValue);
  for (const auto& a : accounts_) list.append(WriteAccount(a));
  WriteJsonFileAtomically(statePath_, root);
}

LoginResult AccountStore::Login(std::string_view user, std::string_view password, std::string& session,
                                Account& account) {
  std::lock_guard lock(mutex_);
  Account* a = FindLocked(user);
  if (a == nullptr) return LoginResult::kNoSuchUser;
  if (!DigestEquals(PasswordDigest(a->salt, password), a->passwordSha256)) return LoginResult::kWrongPassword;
  if (!a->activated) return LoginResult::kNotActivated;
  session = NewSessionLocked(*a);
  account = *a;
  return LoginResult::kOk;
}

std::string AccountStore::LoginQq(std::string_view openId, std::string_view nickname, Account& account) {
  std::lock_guard lock(mutex_);
  Account* found = nullptr;
  for (auto& a : accounts_)
    if (!a.qqOpenId.empty() && a.qqOpenId == openId) found = &a;
  if (found == nullptr) {
    Account a;
    a.user = "qq:" + std::string(openId);
    a.nickname = nickname.empty() ? std::string("QQ用户") : std::string(nickname);
    a.salt = RandomHex(8);
    a.passwordSha256 = PasswordDigest(a.salt, RandomHex(16));  // no password log-in
    a.activated = true;
    a.userId = nextUserId_++;
    a.maxSpace = 1024.0;
    a.directory = "u" + std::to_string(a.userId);
    a.qqOpenId = std::string(openId);
    accounts_.push_back(std::move(a));
    found = &accounts_.back();
    SaveLocked();
  }
  account = *found;
  return NewSessionLocked(*found);
}

RegisterResult AccountStore::Register(std::string_view user, std::string_view password, std::string_view nickname) {
  std::lock_guard lock(mutex_);
  if (!PlausibleAddress(user) || password.size() < 6) return RegisterResult::kInvalid;
  if (Account* a = FindLocked(user)) {
    if (a->activated) return RegisterResult::kTaken;
    activationCodes_[a->user] = RandomHex(8);
    return RegisterResult::kPendingResent;
  }
  Account a;
  a.user = std::string(user);
  a.nickname = nickname.empty() ? std::string(user.substr(0, user.find('@'))) : std::string(nickname);
  a.salt = RandomHex(8);
  a.passwordSha256 = PasswordDigest(a.salt, password);
  a.userId = nextUserId_++;
  a.maxSpace = 1024.0;
  a.directory = "u" + std::to_string(a.userId);
  activationCodes_[a.user] = RandomHex(8);
  accounts_.push_back(std::move(a));
  SaveLocked();
  return RegisterResult::kCreated;
}

ResendResult AccountStore::ResendActivation(std::string_view user) {
  std::lock_guard lock(mutex_);
  Account* a = FindLocked(user);
  if (a == nullptr) return ResendResult::kNoSuchUser;
  if (a->activated) return ResendResult::kAlreadyActive;
  activationCodes_[a->user] = RandomHex(8);
  return ResendResult::kSent;
}

bool AccountStore::Activate(std::string_view user, std::string_view code) {
  std::lock_guard lock(mutex_);
  Account* a = FindLocked(user);
  if (a == nullptr) return false;
  const auto it = activationCodes_.find(a->user);
  if (!code.empty() && (it == activationCodes_.end() || it->second != code)) return false;
  if (it != activationCodes_.end()) activationCodes_.erase(it);
  a->activated = true;
  SaveLocked();
  return true;
}

bool AccountStore::ResetPassword(std::string_view user) {
  std::lock_guard lock(mutex_);
  Account* a = FindLocked(user);
  if (a == nullptr) return false;
  const std::string password = RandomHex(4);
  a->salt = RandomHex(8);
  a->passwordSha256 = PasswordDigest(a->salt, password);
  resetPasswords_[a->user] = password;
  SaveLocked();
  return true;
}

std::optional<Account> AccountStore::BySession(std::string_view session) const {
  std::lock_guard lock(mutex_);
  const Account* a = const_cast<AccountStore*>(this)->BySessionLocked(session);
  if (a == nullptr) return std::nullopt;
  return *a;
}

void AccountStore::Logout(std::string_view session) {
  std::lock_guard lock(mutex_);
  sessions_.erase(std::string(session));
}

AccountStore::UpdateResult AccountStore::Update(std::string_view session, std::string_view oldPassword,
                                                std::string_view newPassword, std::string_view nickname) {
  std::lock_guard lock(mutex_);
  Account* a = BySessionLocked(session);
  if (a == nullptr) return UpdateResult::kNoSession;
  if (!newPassword.empty()) {
    if (!DigestEquals(PasswordDigest(a->salt, oldPassword), a->passwordSha256)) return UpdateResult::kWrongOldPassword;
    if (newPassword.size() < 6) return UpdateResult::kInvalid;
  }
  if (newPassword.empty() && nickname.empty()) return UpdateResult::kInvalid;
  if (!newPassword.empty()) {
    a->salt = RandomHex(8);
    a->passwordSha256 = PasswordDigest(a->salt, newPassword);
  }
  if (!nickname.empty()) a->nickname = std::string(nickname);
  SaveLocked();
  return UpdateResult::kOk;
}

Booking AccountStore::BookUpload(std::string_view session, double megabytes) {
  std::lock_guard lock(mutex_);
  Booking booking;
  Account* a = BySessionLocked(session);
  if (a == nullptr) return booking;
  booking.maxSpace = a->maxSpace;
  booking.usedSpace = a->usedSpace;
  if (megabytes < 0 || a->usedSpace + megabytes > a->maxSpace) {
    booking.result = Booking::kFull;
    return booking;
  }
  a->usedSpace += megabytes;
  booking.usedSpace = a->usedSpace;
  booking.fileId = "F" + std::to_string(nextFileId_++);
  uploads_[booking.fileId] = {a->user, megabytes};
  booking.result = Booking::kBooked;
  SaveLocked();
  return booking;
}

bool AccountStore::FinishUpload(std::string_view session, std::string_view fileId, bool keep, double& usedSpace) {
  std::lock_guard lock(mutex_);
  Account* a = BySessionLocked(session);
  const auto it = uploads_.find(std::string(fileId));
  if (a == nullptr || it == uploads_.end() || it->second.user != a->user) return false;
  if (!keep) a->usedSpace = std::max(0.0, a->usedSpace - it->second.megabytes);
  uploads_.erase(it);
  usedSpace = a->usedSpace;
  SaveLocked();
  return true;
}

bool AccountStore::ReleaseSpace(std::string_view session, double megabytes, double& maxSpace, double& usedSpace) {
  std::lock_guard lock(mutex_);
  Account* a = BySessionLocked(session);
  if (a == nullptr) return false;
  if (megabytes > 0) a->usedSpace = std::max(0.0, a->usedSpace - megabytes);
  maxSpace = a->maxSpace;
  usedSpace = a->usedSpace;
  SaveLocked();
  return true;
}

std::string AccountStore::PendingActivationCode(std::string_view user) const {
  std::lock_guard lock(mutex_);
  const auto it = activationCodes_.find(std::string(user));
  return it == activationCodes_.end() ? std::string() : it->second;
}

std::string AccountStore::LastResetPassword(std::string_view user) const {
  std::lock_guard lock(mutex_);
  const auto it = resetPasswords_.find(std::string(user));
  return it == resetPasswords_.end() ? std::string() : it->second;
}

std::string AccountStore::SessionOf(std::string_view user) const {
  std::lock_guard lock(mutex_);
  const auto it = lastSession_.find(std::string(user));
  if (it == lastSession_.end() || sessions_.count(it->second) == 0) return {};
  return it->second;
}

std::optional<Account> AccountStore::Find(std::string_view user) const {
  std::lock_guard lock(mutex_);
  const Account* a = FindLocked(user);
  if (a == nullptr) return std::nullopt;
  return *a;
}

}  // namespace devserver
