// The download popup (caption, placement, cancel), the share dialog (copy, close, clipboard),
// opening a downloaded file, and files dropped onto the page.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ole_drop_target.h"
#include "mfc/afxole.h"
#include "shell/shell_globals.h"
#include "tests/userfiles/cloud_fixture.h"
#include "tests/userfiles/store_access.h"
#include "userfiles/cloud_download_thread.h"
#include "userfiles/download_container_dlg.h"
#include "userfiles/share_dlg.h"
#include "win32/codepage.h"
#include "win32/desktop_services.h"
#include "win32/shellapi.h"
#include "win32/window.h"

namespace fs = std::filesystem;
using namespace userfilestest;

namespace {

// The desktop's clipboard, kept in memory; the rest of the desktop answers "nothing".
class ClipboardDesktop : public win32::DesktopServices {
 public:
  bool AddTrayIcon(const win32::TrayIcon&) override { return false; }
  bool ModifyTrayIcon(const win32::TrayIcon&) override { return false; }
  bool DeleteTrayIcon(HWND, UINT) override { return false; }
  bool SetClipboardText(const std::wstring& text) override {
    clipboard = text;
    return true;
  }
  std::optional<std::wstring> ClipboardText() override { return clipboard; }
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&, const std::wstring&) override {
    return std::nullopt;
  }
  std::vector<std::wstring> ChooseFiles(HWND, const std::wstring&, const std::vector<win32::FileFilter>&,
                                        const std::wstring&, bool, bool) override {
    return {};
  }
  int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDOK; }
  std::shared_ptr<win32::Image> FileTypeIcon(const std::wstring&, bool) override { return nullptr; }
  bool RegisterDropTarget(HWND, win32::DropTarget*) override { return true; }
  void RevokeDropTarget(HWND) override {}
  DWORD DoDragDrop(HWND, const win32::DragData&, DWORD) override { return 0; }

  std::optional<std::wstring> clipboard;
};

// Installs the clipboard desktop for one test.
struct ClipboardScope {
  ClipboardScope() { win32::SetDesktopServices(&desktop); }
  ~ClipboardScope() { win32::SetDesktopServices(nullptr); }
  ClipboardDesktop desktop;
};

std::string ClipboardAnsi() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (auto* bytes = static_cast<const char*>(GlobalLock(block))) {
      text = bytes;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

void PutOnClipboard(const std::string& ansi) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  CopyTextToClipboard(CString(win32::AnsiToWide(ansi)));
}

void Click(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control) {
  DuiLib::TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_CLICK;
  msg.pSender = control;
  notifier->Notify(msg);
}

// Runs `action` once from the thread's message loop (also inside a modal loop), about `ms` from now.
std::function<void()> g_soon;
void CALLBACK FireSoon(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto action = std::move(g_soon);
  g_soon = nullptr;
  if (action) action();
}
void RunSoon(std::function<void()> action, UINT ms = 50) {
  g_soon = std::move(action);
  SetTimer(nullptr, 0, ms, &FireSoon);
}

CShareDlg* OpenShareDialog() {
  HWND hwnd = FindWindowW(L"Share", nullptr);
  return hwnd ? dynamic_cast<CShareDlg*>(reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
              : nullptr;
}

}  // namespace

class PopupAndShare : public CloudPageTest {};

TEST_F(PopupAndShare, ThePopupListsRunningDownloadsAtTheLowerRightAndCancelsThem) {
  OpenFrame();
  LogIn();
  std::vector<fs::path> paths;
  for (int i = 0; i < 7; ++i) paths.push_back(SourceFile("f" + std::to_string(i) + ".bin", 50000));
  ASSERT_TRUE(UploadAndWait(paths));
  ASSERT_TRUE(HasTiles(7));
  // Every download stalls, so the rows stay.
  AddStoreFault(*server_, StoreRequest::kGet, StoreFault::kStall, 1, 100);
  UserFileItemList items;
  for (int i = 0; i < 7; ++i) items.Add(page_->TileNamed(W("f" + std::to_string(i) + ".bin")));
  page_->DownloadItems(items, true);
  ASSERT_TRUE(PumpUntil([&] { return page_->DownloadPopup() && page_->DownloadPopup()->RowCount() == 7; }));
  CDownLoadContainerDlg* popup = page_->DownloadPopup();
  DuiLib::CControlUI* caption = page_->FindSubControl(L"filedown");
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->IsVisible());
  EXPECT_EQ(U(caption->GetText()), "  7 个文件  正在下载...");
  RECT frame{}, placed{};
  GetWindowRect(frameHwnd_, &frame);
  GetWindowRect(popup->GetHWND(), &placed);
  EXPECT_EQ(placed.left, frame.right - 238);
  EXPECT_EQ(placed.bottom - placed.top, 200) << "at most five rows are placed";
  EXPECT_EQ(placed.top, frame.bottom - 200 - 40);
  popup->ShowAnimated(false);
  GetWindowRect(popup->GetHWND(), &placed);
  EXPECT_EQ(placed.bottom - placed.top, 0);
  popup->ShowAnimated(true);
  GetWindowRect(popup->GetHWND(), &placed);
  EXPECT_EQ(placed.bottom - placed.top, 280) << "the animation opens every row";

  // A cancel click hides the row at once; it still counts until its download has ended.
  auto* row = dynamic_cast<DuiLib::CContainerUI*>(popup->RowList()->GetItemAt(0));
  ASSERT_NE(row, nullptr);
  Click(popup, row->GetItemAt(3));
  EXPECT_FALSE(row->IsVisible());
  ASSERT_TRUE(PumpUntil([&] { return popup->RowCount() == 6; }));
  EXPECT_EQ(U(caption->GetText()), "  6 个文件  正在下载...");
  boxes_.clear();
  // Leaving the page with downloads stalled: the page cancels them and no file is left.
  CloseFrame();
  EXPECT_TRUE(fs::is_empty(downloads_.path()));
}

TEST_F(PopupAndShare, CopyPutsTheEncodedAddressOnTheClipboardAndClosesASecondLater) {
  ClipboardScope clipboard;
  OpenFrame();
  const CString address = L"http://qxbox-demo.localhost:8080/u10001/施工 图纸?.pdf";
  const std::string encoded = "http://qxbox-demo.localhost:8080/u10001/%E6%96%BD%E5%B7%A5%20%E5%9B%BE%E7%BA%B8%3F.pdf";
  PutOnClipboard("before");
  std::string shown;
  RunSoon([&] {
    CShareDlg* dialog = OpenShareDialog();
    ASSERT_NE(dialog, nullptr);
    shown = U(dialog->GetManager().FindControl(L"Edit_share")->GetText());
    Click(dialog, dialog->GetManager().FindControl(L"copy_url"));
  });
  auto started = std::chrono::steady_clock::now();
  CShareDlg::Show(address);
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(shown, encoded);
  EXPECT_EQ(ClipboardAnsi(), encoded);
  EXPECT_GE(took, std::chrono::milliseconds(900)) << "the selection shows for a second";
  EXPECT_LT(took, std::chrono::seconds(5));

  // "sysclose" closes at once and leaves the clipboard alone.
  PutOnClipboard("before");
  RunSoon([&] {
    CShareDlg* dialog = OpenShareDialog();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, dialog->GetManager().FindControl(L"sysclose"));
  });
  started = std::chrono::steady_clock::now();
  CShareDlg::Show(address);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  EXPECT_EQ(ClipboardAnsi(), "before");
}

TEST_F(PopupAndShare, FilesDroppedOnThePageAreUploadedLikeChosenOnes) {
  OpenFrame();
  COleDataObject data;
  win32::DragData drag;
  drag.files = {win32::FromSystemPath(SourceFile("dropped.txt", 10).string())};
  data.Attach(drag);
  COleDropInfo info(&data, 0, DROPEFFECT_COPY, DROPEFFECT_COPY, POINT{300, 300});
  EXPECT_EQ(page_->OnDropEnter(nullptr, &info), DROPEFFECT_NONE) << "nobody is logged in";
  LogIn();
  EXPECT_EQ(page_->OnDropEnter(nullptr, &info), DROPEFFECT_COPY);
  EXPECT_EQ(page_->OnDragOver(nullptr, &info), DROPEFFECT_COPY);
  EXPECT_TRUE(page_->OnDrop(nullptr, &info));
  EXPECT_TRUE(boxes_.empty()) << "no box inside the drag loop";
  ASSERT_TRUE(PumpUntil([&] { return page_->TileNamed(L"dropped.txt") != nullptr; }));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(StoreHas("dropped.txt"));
}
