// The accounts of the request endpoint: registration with mailed activation, log-in by e-mail or
// QQ open id, sessions, password changes and resets, and the cloud-space bookings. Passwords are
// kept only as salted SHA-256 digests. Accounts are saved to the state folder after each change;
// sessions and pending uploads live in memory. Thread-safe.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct Account {
  std::string user;  // e-mail address, or "qq:<open id>" for an account made by a QQ log-in
  std::string nickname;
  std::string salt;
  std::string passwordSha256;  // hex of SHA-256(salt + password)
  bool activated = false;
  int userId = 0;
  int fraction = 0;       // points
  double maxSpace = 0;    // MB
  double usedSpace = 0;   // MB
  std::string directory;  // the user's folder in the bucket
  std::string qqOpenId;
};

enum class LoginResult { kOk = 0, kNoSuchUser = 1, kWrongPassword = 2, kNotActivated = 3 };
enum class RegisterResult { kCreated, kInvalid, kTaken, kPendingResent };
enum class ResendResult { kSent, kNoSuchUser, kAlreadyActive };

struct Booking {
  enum Result { kBooked, kFull, kNoSession } result = kNoSession;
  std::string fileId;
  double maxSpace = 0;
  double usedSpace = 0;
};

class AccountStore {
 public:
  // Loads <stateDir>/accounts.json when it exists, else <dataDir>/accounts.json; saves to the
  // state folder. Throws std::runtime_error on a malformed file.
  AccountStore(const std::filesystem::path& dataDir, std::filesystem::path stateDir);

  LoginResult Login(std::string_view user, std::string_view password, std::string& session, Account& account);
  // Logs in the account bound to the open id, making an activated one on first use.
  std::string LoginQq(std::string_view openId, std::string_view nickname, Account& account);
  RegisterResult Register(std::string_view user, std::string_view password, std::string_view nickname);
  ResendResult ResendActivation(std::string_view user);
  bool Activate(std::string_view user, std::string_view code);  // code empty: skip the check
  // Gives the account a new random password; false when there is no such user.
  bool ResetPassword(std::string_view user);

  std::optional<Account> BySession(std::string_view session) const;
  void Logout(std::string_view session);
  enum class UpdateResult { kOk, kNoSession, kWrongOldPassword, kInvalid };
  UpdateResult Update(std::string_view session, std::string_view oldPassword, std::string_view newPassword,
                      std::string_view nickname);

  Booking BookUpload(std::string_view session, double megabytes);
  // "Ok" keeps the booking, "Cancel" returns its space; false for an unknown file id.
  bool FinishUpload(std::string_view session, std::string_view fileId, bool keep, double& usedSpace);
  bool ReleaseSpace(std::string_view session, double megabytes, double& maxSpace, double& usedSpace);

  // For tests.
  std::string PendingActivationCode(std::string_view user) const;
  std::string LastResetPassword(std::string_view user) const;
  std::string SessionOf(std::string_view user) const;
  std::optional<Account> Find(std::string_view user) const;

 private:
  Account* FindLocked(std::string_view user);
  const Account* FindLocked(std::string_view user) const;
  Account* BySessionLocked(std::string_view session);
  std::string NewSessionLocked(const Account& account);
  void SaveLocked() const;

  std::filesystem::path statePath_;
  mutable std::mutex mutex_;
  std::vector<Account> accounts_;
  std::map<std::string, std::string> sessions_;         // session id -> user
  std::map<std::string, std::string> lastSession_;      // user -> newest session id
  std::map<std::string, std::string> activationCodes_;  // user -> code
  std::map<std::string, std::string> resetPasswords_;   // user -> last mailed password
  struct PendingUpload {
    std::string user;
    double megabytes = 0;
  };
  std::map<std::string, PendingUpload> uploads_;  // file id -> booking
  int nextUserId_ = 10001;
  unsigned long long nextFileId_ = 1;
};

// Hex SHA-256 of salt + password.
std::string PasswordDigest(std::string_view salt, std::string_view password);
// Random lowercase hex of `bytes` random bytes.
std::string RandomHex(size_t bytes);

}  // namespace devserver
