/*
 * Runs the folder picker, clipboard, tray, drop list and message box calls against an in-memory
 * desktop. DesktopSeam installs the fake before each test, the Win32 calls pass their requests to
 * it, and the test then compares what the fake kept or answered. Drop lists are built and queried
 * without a fake method being involved.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "win32/windows.h"

namespace {

// Answers the pickers and boxes the way a test wants, and keeps what it was given.
struct FakeDesktop : win32::DesktopServices {
  std::vector<win32::TrayIcon> tray;
  std::optional<std::wstring> clipboard;
  std::wstring folderAsked;
  // Left empty, it plays a user who cancels the picker.
  std::optional<std::wstring> folderAnswer;
  bool AddTrayIcon(const win32::TrayIcon& icon) override {
    tray.push_back(icon);
    return true;
  }
  bool ModifyTrayIcon(const win32::TrayIcon&) override { return true; }
  bool DeleteTrayIcon(HWND, UINT) override {
    tray.clear();
    return true;
  }
  bool SetClipboardText(const std::wstring& text) override {
    clipboard = text;
    return true;
  }
  std::optional<std::wstring> ClipboardText() override { return clipboard; }
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&, const std::wstring& initial) override {
    folderAsked = initial;
    return folderAnswer;
  }
  std::vector<std::wstring> ChooseFiles(HWND, const std::wstring&, const std::vector<win32::FileFilter>&,
                                        const std::wstring&, bool, bool) override {
    return {};
  }
  int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDYES; }
  std::shared_ptr<win32::Image> FileTypeIcon(const std::wstring&, bool) override { return nullptr; }
  bool RegisterDropTarget(HWND, win32::DropTarget*) override { return true; }
  void RevokeDropTarget(HWND) override {}
  DWORD DoDragDrop(HWND, const win32::DragData&, DWORD) override { return 0; }
};

class DesktopSeam : public ::testing::Test {
 protected:
  // The services are held by address, so TearDown has to detach them while the fixture's fake
  // still exists. Each test gets a new fixture and so starts with empty records.
  void SetUp() override { win32::SetDesktopServices(&fake); }
  void TearDown() override { win32::SetDesktopServices(nullptr); }
  FakeDesktop fake;
};

// The picker hands back BROWSEINFOW's lParam as data, here the folder to preselect. TRUE tells
// BFFM_SETSELECTIONW that the value is a path string and not an item list.
int CALLBACK PreselectLastFolder(HWND picker, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

TEST_F(DesktopSeam, FolderPickerPreselectsThroughItsCallbackAndReturnsThePath) {
  const wchar_t* last = L"/home/用户/下载";
  fake.folderAnswer = L"/home/用户/文档";
  BROWSEINFOW bi;
  bi.lpszTitle = L"浏览文件夹：";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = &PreselectLastFolder;
  bi.lParam = reinterpret_cast<LPARAM>(last);
  // The caller owns the returned list and releases it with CoTaskMemFree.
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&bi);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(fake.folderAsked, last);
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(list, path));
  EXPECT_STREQ(path, L"/home/用户/文档");
  CoTaskMemFree(list);
  EXPECT_FALSE(SHGetPathFromIDListW(list, path));  // freed lists are refused
  fake.folderAnswer.reset();
  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);  // cancelled
}

TEST_F(DesktopSeam, ClipboardTextTravelsAsAnsiAndWide) {
  const std::string gbk = "\xB9\xB2\xCF\xED";  // 共享
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Two GBK characters take four bytes, plus one for the terminator. Once SetClipboardData
  // succeeds the clipboard owns the block, so the test does not free it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
  std::memcpy(GlobalLock(h), gbk.c_str(), gbk.size() + 1);
  GlobalUnlock(h);
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(fake.clipboard, L"共享");
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Only CF_TEXT was set; the wide form has to come from a conversion.
  HANDLE back = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(back)), L"共享");
  CloseClipboard();
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);  // not open
}

TEST_F(DesktopSeam, TrayIconAndDroppedFileLists) {
  NOTIFYICONDATAW nid;
  nid.uID = 128;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = 1025;
  std::wcscpy(nid.szTip, L"Corvane盒子");
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
  ASSERT_EQ(fake.tray.size(), 1u);
  EXPECT_EQ(fake.tray[0].callbackMessage, 1025u);
  EXPECT_EQ(fake.tray[0].tip, L"Corvane盒子");
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
  EXPECT_TRUE(fake.tray.empty());

  // Index 0xFFFFFFFF asks for the number of files, and a null buffer asks for a length without
  // terminator: 5 for "/tmp/", 5 for the Chinese name and 4 for ".lnk" make 14. Index 2 lies past
  // the two entries and gives 0.
  HDROP drop = win32::CreateDropList({L"/tmp/a.exe", L"/tmp/很长的名字.lnk"});
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 14u);
  wchar_t small[5];
  EXPECT_EQ(DragQueryFileW(drop, 1, small, 5), 4u);  // cut to the buffer, always terminated
  EXPECT_STREQ(small, L"/tmp");
  EXPECT_EQ(DragQueryFileW(drop, 2, small, 5), 0u);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);
  EXPECT_EQ(MessageBoxW(nullptr, L"q", L"", MB_YESNO), IDYES);
}
