#pragma once
// A temporary folder that stands in for the user's home folder during one test.

#include <filesystem>
#include <string>

namespace qxtest {

class TempHome {
 public:
  TempHome();   // creates a fresh folder and points HOME (and XDG dirs) at it
  ~TempHome();  // restores the environment and removes the folder
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path Documents() const { return root_ / "Documents"; }

 private:
  std::filesystem::path root_;
  std::string savedHome_;
  bool hadHome_ = false;
};

// A fresh, empty temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Whole-file helpers for fixtures.
std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

}  // namespace qxtest
