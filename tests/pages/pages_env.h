#pragma once
// What the information-page tests share: HOME and the program folder in temporary folders, the
// local maker server with its demo data, a headless window that hosts a page and hands it its
// answers as the main frame does, and a request queue run on the test's thread.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "net/interface2net.h"
#include "net/request_manager.h"
#include "shell/tab_page_base.h"
#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"
#include "win32/codepage.h"

namespace pagestest {

inline CString W(const std::string& utf8) { return CString(win32::Utf8ToWide(utf8).c_str()); }
inline std::string U(const CString& text) { return win32::WideToUtf8(text.GetString()); }

// The window the page lives in: it lays the page out and, like the main frame, gives each
// finished request to its page (ShowLoadResult, then OnServerResponse or the batch deleted).
class HostWindow : public DuiLib::CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"PagesTestWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  DuiLib::CPaintManagerUI pm;
  DuiLib::CContainerUI* root = nullptr;
};

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The local server with the demo data; msgs.ini points at it.
  devserver::Server& StartServer();
  // Replies made up by the test instead of a server: (command, request data) -> reply JSON text.
  using Replies = std::function<std::string(const std::string& type, const Json::Value& data)>;
  void UseReplies(Replies replies);
  // The page, hosted by the window (which owns it).
  template <class Page>
  Page* Host(Page* page) {
    window_->root->Add(page);
    window_->pm.ReSize_AllControl();
    return page;
  }
  // Runs the queued requests and delivers their answers until nothing is left.
  void Serve();
  // The commands sent since the last call, with their "data", oldest first.
  struct Sent {
    std::string type;
    Json::Value data;
  };
  std::vector<Sent> TakeSent();
  // A notification of `control` handed to the page.
  void Notify(CTabPageBase* page, DuiLib::CControlUI* control, LPCTSTR type = DUI_MSGTYPE_CLICK);
  // Adds first-level category `firstId` holding second-level categories (id, name).
  void AddCategories(int firstId, const std::vector<std::pair<int, std::string>>& seconds);
  std::filesystem::path SystemIni() const;
  std::string RunLog() const;
  void WriteMsgsIni(const std::string& port);

  qxtest::TempHome home_;
  qxtest::TempDir app_;
  std::unique_ptr<devserver::Server> server_;
  std::unique_ptr<HostWindow> window_;
  CRequestManager queue_;
  std::vector<Sent> sent_;
  std::vector<std::string> opened_;  // what went to the shell
};

// The named control of the page, or null.
DuiLib::CControlUI* Find(CTabPageBase* page, const wchar_t* name);
// The texts of the rows' "title" labels in the list.
std::vector<std::string> Titles(CTabPageBase* page, const wchar_t* list);
// The page-bar texts with the selected one in brackets, hidden buttons left out: "< [1] 2 3 >".
std::string PageBar(CTabPageBase* page, const wchar_t* bar);

}  // namespace pagestest
