#pragma once
// The cloud files page in a real main frame (a top-level window of its own, headless), against
// the local maker server and its object store on a loopback port, with a logged-in demo user and
// the page's boxes and pickers answered by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/frame_wnd.h"
#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"
#include "userfiles/page_dialogs.h"
#include "userfiles/user_file_tab_page.h"

namespace userfilestest {

CString W(const std::string& utf8);
std::string U(const CString& text);

// Handles the calling thread's messages until `done` holds or `limit` has passed.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));
void PumpFor(std::chrono::milliseconds span);

std::string Md5sumOf(const std::filesystem::path& path);
void WritePatternFile(const std::filesystem::path& path, uint64_t size);

class CloudPageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs the demo user in through the server interface and tells the frame.
  void LogIn();
  // Opens the frame with the cloud files page as its tab 1 (and selects that tab).
  void OpenFrame();
  void CloseFrame();
  // A local file of `size` pattern bytes named `name` in the test's source folder.
  std::filesystem::path SourceFile(const std::string& name, uint64_t size);
  // Uploads the paths (no confirmation box) and waits until the upload queue is empty.
  bool UploadAndWait(const std::vector<std::filesystem::path>& paths);
  bool WaitForIdle(std::chrono::milliseconds limit = std::chrono::seconds(120));
  // Holds when the page shows `count` tiles; otherwise says which, and the boxes that tell why
  // (an upload the server refused or that failed leaves no tile).
  ::testing::AssertionResult HasTiles(int count) const;
  std::filesystem::path StoredObject(const std::string& name) const;
  bool StoreHas(const std::string& name) const;
  std::vector<std::string> TileNames() const;
  std::vector<std::string> BoxTexts() const;
  int RequestsOfType(const char* type) const;

  qxtest::TempHome home_;
  qxtest::TempDir appDir_;
  qxtest::TempDir sources_;
  qxtest::TempDir downloads_;
  std::unique_ptr<devserver::Server> server_;
  devserver::Server::StorageAccount account_;
  CDeskhive_FrameWnd* frame_ = nullptr;
  HWND frameHwnd_ = nullptr;
  CUserFile_TabPage* page_ = nullptr;
  std::vector<UserFileBox> boxes_;
  std::function<int(const UserFileBox&)> answer_;  // default: the first button
};

}  // namespace userfilestest
