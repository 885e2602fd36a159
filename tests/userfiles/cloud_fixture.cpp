/*
 * Runs the page against a server in the same process and drives it by pumping the calling thread's
 * messages, because the worker posts its results to the page. SetUp starts the server, writes its
 * port into the ini file and replaces the page's boxes, folder picker and tab factory; TearDown
 * closes the frame and takes these down again. A page test calls OpenFrame, then LogIn, then acts
 * through page_ and waits with the pump helpers. Boxes shown on the way collect in boxes_, and
 * answer_ supplies the reply to each.
 */
#include "tests/userfiles/cloud_fixture.h"

#include <cstdio>
#include <fstream>
#include <thread>

#include "core/download_registry.h"
#include "core/general_helpers.h"
#include "duilib/UIlib.h"
#include "net/interface2net.h"
#include "net/qx_winhttp.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "tests/userfiles/store_access.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace fs = std::filesystem;

namespace userfilestest {

CString W(const std::string& utf8) { return CString(win32::Utf8ToWide(utf8).c_str()); }
std::string U(const CString& text) { return win32::WideToUtf8(text.GetString()); }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message is taken off the queue and dropped, so closing a window neither ends this
      // loop nor leaves a quit behind for a later one.
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Tested after the queue is drained and before the deadline, so a condition that already holds
    // succeeds even with a limit of zero.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PumpFor(std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  // The extra second keeps the limit behind the predicate: for a span of 60 ms the predicate ends
  // the wait at 60 ms, while the limit would come at 1060 ms.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, span + std::chrono::seconds(1));
}

std::string Md5sumOf(const fs::path& path) {
  std::string command = "md5sum '" + path.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char buffer[128] = {};
  std::string out = fgets(buffer, sizeof(buffer), pipe) ? buffer : "";
  pclose(pipe);
  // md5sum prints the digest, blanks and the path; cutting at the first blank leaves the digest.
  // No output gives an empty string.
  return out.substr(0, out.find(' '));
}

void WritePatternFile(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::string block(65536, '\0');
  uint64_t written = 0;
  while (written < size) {
    // The byte depends on its offset in the file and gains one per mebibyte: offset 0 gives 0,
    // offset 1 gives 131, offset 1048576 gives 1. Mebibytes stored in the wrong order therefore
    // change the checksum.
    for (size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<char>((written + i) * 131 + (written + i) / 1048576);
    // Cuts the last block to size: 1048577 bytes are sixteen full blocks and one single byte. Size
    // 0 skips the loop and leaves an empty file.
    uint64_t n = std::min<uint64_t>(block.size(), size - written);
    out.write(block.data(), static_cast<std::streamsize>(n));
    written += n;
  }
}

void CloudPageTest::SetUp() {
  DuiLib::CPaintManagerUI::SetResourcePath(CString(QX_SOURCE_DIR) + L"/skin");
  devserver::ServerOptions options;
  options.dataDir = fs::path(QX_SOURCE_DIR) / "tools/devserver/data";
  server_ = std::make_unique<devserver::Server>(options);
  // Started before the ini file is written, because the file needs the port for both the request
  // server and the object store.
  server_->Start();
  account_ = server_->storageAccount();
  std::string port = std::to_string(server_->port());
  fs::create_directories(appDir_.path() / "SoftInfo");
  qxtest::WriteFileBytes(
      appDir_.path() / "SoftInfo" / "msgs.ini",
      "[Url]\r\nhost=127.0.0.1\r\nport=" + port + "\r\n[Oss]\r\nendpoint=localhost:" + port + "\r\n");
  fs::create_directories(home_.Documents() / "Tovrek Files" / "SoftInfo");
  SetAppDirOverride(CString(appDir_.path().c_str()));
  CInterface2Net::ReopenForTesting();
  CGlobalCounter::ReopenForTesting();
  // The request server's answers must not miss the one-second bound of a phase only because the
  // machine is busy: an upload refused that way leaves a tile short.
  CQXWinHTTP::SetPhaseTimeoutForTesting(std::chrono::seconds(10));
  answer_ = [](const UserFileBox&) { return 0; };
  // The box is recorded before answer_ runs, and answer_ is looked up at each call, so a test can
  // swap it midway without installing the hook again.
  UserFileDialogsOverride().showBox = [this](const UserFileBox& box) {
    boxes_.push_back(box);
    return answer_(box);
  };
  UserFileDialogsOverride().chooseFolder = [this] { return CString(downloads_.path().c_str()); };
  ShellPeers().createPage[kUserFileTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new CUserFile_TabPage(frame);
  };
}

void CloudPageTest::TearDown() {
  // The frame goes first, while the hooks, the server interface and the server that its page may
  // still use are all there.
  CloseFrame();
  UserFileDialogsOverride() = UserFileDialogs();
  ShellPeers() = CShellPeers();
  // Destroying the interface sends a "logout" request, so the server is stopped only afterwards.
  CInterface2Net::DeleteInstance();
  CGlobalCounter::DeleteInstance();
  CQXWinHTTP::SetPhaseTimeoutForTesting(std::chrono::milliseconds(0));
  server_->Stop();
  SetAppDirOverride(CString());
}

void CloudPageTest::OpenFrame() {
  frame_ = new CDeskhive_FrameWnd(nullptr);
  SetMainFrame(frame_);
  frameHwnd_ = frame_->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
  ASSERT_NE(frameHwnd_, nullptr);
  PumpFor(std::chrono::milliseconds(60));
  frame_->SelectTab(kUserFileTab);
  page_ = dynamic_cast<CUserFile_TabPage*>(frame_->GetPage(kUserFileTab));
  ASSERT_NE(page_, nullptr);
  PumpFor(std::chrono::milliseconds(30));
}

void CloudPageTest::CloseFrame() {
  // If the window is already gone, the frame went with it and only the pointers are dropped. That
  // lets TearDown call this again after a test has closed the frame itself.
  if (frame_ && IsWindow(frameHwnd_)) DestroyWindow(frameHwnd_);  // its final message deletes the frame
  frame_ = nullptr;
  page_ = nullptr;
  SetMainFrame(nullptr);
  PumpFor(std::chrono::milliseconds(20));
}

void CloudPageTest::LogIn() {
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString body, address, reply, message;
  int code = 0;
  ASSERT_EQ(net->BuildLoginRequest(body, address, L"demo@example.com", L"demo1234"), 1);
  ASSERT_EQ(net->SendServerRequest(body, address, reply, false), 1);
  ASSERT_TRUE(net->GetLoginFun_LogInInfo(message, L"demo@example.com", reply, code)) << U(message);
  // Without a frame only the server interface is logged in. With one, the wait for the first
  // listing keeps it from mixing with what the test does next.
  if (frame_) {
    frame_->SetLoginState(true);
    ASSERT_TRUE(PumpUntil([&] { return page_->m_nLoaded != 0; })) << "the listing never arrived";
  }
}

fs::path CloudPageTest::SourceFile(const std::string& name, uint64_t size) {
  fs::path path = sources_.path() / fs::u8path(name);
  WritePatternFile(path, size);
  return path;
}

bool CloudPageTest::WaitForIdle(std::chrono::milliseconds limit) {
  return PumpUntil([&] { return !page_->Worker()->IsBusy(); }, limit);
}

bool CloudPageTest::UploadAndWait(const std::vector<fs::path>& paths) {
  CStringArray chosen;
  for (const fs::path& p : paths) chosen.Add(CString(win32::FromSystemPath(p.string()).c_str()));
  page_->AddChosenFiles(chosen);
  // True means that the queue ran empty in time, not that the files were stored: a refused or
  // failed upload also ends idle, so tests check the boxes, tiles or store as well.
  return WaitForIdle();
}

namespace {
std::string Listed(const std::vector<std::string>& texts) {
  std::string out;
  // Two texts a and b give ["a", "b"]; an empty list gives [].
  for (const std::string& text : texts) out += (out.empty() ? "\"" : ", \"") + text + "\"";
  return "[" + out + "]";
}
}  // namespace

::testing::AssertionResult CloudPageTest::HasTiles(int count) const {
  if (page_->TileCount() == count) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << page_->TileCount() << " tiles " << Listed(TileNames()) << ", not " << count
                                       << "; boxes " << Listed(BoxTexts());
}

fs::path CloudPageTest::StoredObject(const std::string& name) const {
  return StoredObjectPath(*server_, account_.bucket, account_.directory + "/" + name);
}

bool CloudPageTest::StoreHas(const std::string& name) const {
  return StoreHasObject(*server_, account_.bucket, account_.directory + "/" + name);
}

std::vector<std::string> CloudPageTest::TileNames() const {
  std::vector<std::string> names;
  DuiLib::CContainerUI* layout = page_->FileLayout();
  for (int i = 0; layout && i < layout->GetCount(); ++i)
    if (auto* tile = dynamic_cast<CUserFile_ItemBase*>(layout->GetItemAt(i))) names.push_back(U(tile->m_strName));
  return names;
}

std::vector<std::string> CloudPageTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const UserFileBox& box : boxes_) texts.push_back(U(box.text));
  return texts;
}

int CloudPageTest::RequestsOfType(const char* type) const {
  return static_cast<int>(server_->RequestsOfType(type).size());
}

}  // namespace userfilestest
