#pragma once
// A headless window holding the desktop's container and page bar, built from the program's own
// skins, with HOME, the program folder and real program files in temporary folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "net/interface2net.h"
#include "soft/desktop_pages.h"
#include "soft/own_soft_tab_page.h"
#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"
#include "win32/codepage.h"

namespace softtest {

inline CString W(const std::string& utf8) { return CString(win32::Utf8ToWide(utf8).c_str()); }
inline std::string U(const CString& text) { return win32::WideToUtf8(text.GetString()); }

// HOME and the program folder in temporary folders, with msgs.ini.
class Env {
 public:
  Env();
  ~Env();
  void WriteMsgsIni(const std::string& host, const std::string& port);
  const std::filesystem::path& appDir() const { return app_.path(); }
  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path softInfo() const { return home_.Documents() / "Tovrek Files" / "SoftInfo"; }
  std::string RunLog() const;

 private:
  qxtest::TempHome home_;
  qxtest::TempDir app_;
};

// The local maker server with the shipped demo data, started.
std::unique_ptr<devserver::Server> StartDemoServer();

class DesktopWindow : public DuiLib::CWindowWnd {
 public:
  explicit DesktopWindow(int width) : width_(width) {}
  LPCTSTR GetWindowClassName() const override { return L"DesktopTestWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  DuiLib::CPaintManagerUI pm;
  DuiLib::CContainerUI* desktop = nullptr;

 private:
  int width_;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes the window (and the operator's container); width of the desktop container.
  void MakeWindow(int width = 700);
  // A program file that exists, with a path that holds the name.
  CString Program(const std::string& name);
  // A program item with a fresh tile, not placed anywhere.
  COwnSoft_SoftInfo* NewProgram(const std::string& name, int softType = kUserSoftType);
  COwnSoft_FolderInfo* NewFolder(const std::string& name, int children);
  // Fills pages with `perPage` items each (named p<page>_<i>).
  void FillPages(int pages, int perPage);
  std::vector<std::string> Names(const COwnSoft_SimPage* page) const;
  std::filesystem::path SoftIndexFile() const;
  // The own-software page (without a frame) in the window, its operator over the window's
  // desktop; it goes before the window does.
  COwnSoft_TabPage* MakePage();
  // Takes the own-software page out of the window and deletes it (when there is one).
  void DeletePage();

  Env env_;
  qxtest::TempDir programs_;
  std::unique_ptr<DesktopWindow> window_;
  std::unique_ptr<COwnSoft_PageOpr> opr_;
  std::vector<DWORD> pauses_;
  COwnSoft_TabPage* page_ = nullptr;
};

}  // namespace softtest
