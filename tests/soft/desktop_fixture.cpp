/*
 * Builds the temporary folders, the window and the pages the desktop tests run on, and takes them
 * down again. Env creates its folders as the fixture object is constructed, so they stand before
 * SetUp writes msgs.ini into one of them. A test calls MakeWindow before it makes programs,
 * folders or pages, because those helpers use window_ and opr_. TearDown releases the page, the
 * operator and the window in that order, and the CInterface2Net instance last.
 */
#include "tests/soft/desktop_fixture.h"

#include "core/general_helpers.h"

namespace softtest {

Env::Env() {
  std::filesystem::create_directories(app_.path() / "SoftInfo");
  std::filesystem::create_directories(softInfo());
  SetAppDirOverride(W(app_.path().string() + "/"));
}

Env::~Env() { SetAppDirOverride(CString()); }

// Writes the whole file, so a section a test appended earlier is gone after another call; append
// after the last call.
void Env::WriteMsgsIni(const std::string& host, const std::string& port) {
  qxtest::WriteFileBytes(app_.path() / "SoftInfo" / "msgs.ini",
                         "[Url]\r\nhost=" + host + "\r\nport=" + port + "\r\n[AutoPushTime]\r\ntime=600\r\n");
}

std::string Env::RunLog() const {
  std::filesystem::path p = home_.Documents() / "Tovrek Files" / "boxRun.log";
  return std::filesystem::exists(p) ? qxtest::ReadFileBytes(p) : std::string();
}

std::unique_ptr<devserver::Server> StartDemoServer() {
  devserver::ServerOptions options;
  options.dataDir = std::filesystem::path(QX_SOURCE_DIR) / "tools/devserver/data";
  auto server = std::make_unique<devserver::Server>(options);
  // Started before it is returned, because callers read port() at once to write it into msgs.ini.
  server->Start();
  return server;
}

LRESULT DesktopWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The desktop pointer is set while Create runs, so it can be used as soon as Create has
  // returned.
  if (uMsg == WM_CREATE) {
    pm.Init(m_hWnd);
    std::wstring skin = L"<Window size=\"" + std::to_wstring(width_) +
                        L",480\"><VerticalLayout><Container name=\"OwnSoftPage_OwnSoftLayout\" />"
                        L"<Container name=\"OwnSoftPage_bottom_PageChangeLayout\" height=\"30\" />"
                        L"<Label name=\"updatacount\" height=\"20\" /><Label name=\"updataprompt\" height=\"20\" />"
                        L"</VerticalLayout></Window>";
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* root = builder.Create(skin.c_str(), nullptr, nullptr, &pm);
    pm.AttachDialog(root);
    desktop = static_cast<DuiLib::CContainerUI*>(pm.FindControl(L"OwnSoftPage_OwnSoftLayout"));
    return 0;
  }
  LRESULT lRes = 0;
  if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void DesktopTest::SetUp() {
  DuiLib::CPaintManagerUI::SetResourcePath((W(QX_SOURCE_DIR) + L"/skin/").GetString());
  env_.WriteMsgsIni("127.0.0.1", "9");
  CInterface2Net::ReopenForTesting();
  // Records each pause in pauses_ instead of waiting. The lambda holds this, so TearDown must
  // clear it before the fixture goes.
  COwnSoft_PageOpr::SetAnimationPause([this](DWORD ms) { pauses_.push_back(ms); });
}

void DesktopTest::TearDown() {
  DeletePage();
  opr_.reset();
  if (window_ && window_->GetHWND()) DestroyWindow(window_->GetHWND());
  window_.reset();
  COwnSoft_PageOpr::SetAnimationPause(nullptr);
  CInterface2Net::DeleteInstance();
}

void DesktopTest::MakeWindow(int width) {
  window_ = std::make_unique<DesktopWindow>(width);
  ASSERT_NE(window_->Create(nullptr, L"desktop", WS_POPUP, 0, 0, 0, width, 480), nullptr);
  window_->pm.ReSize_AllControl();
  opr_ = std::make_unique<COwnSoft_PageOpr>();
  opr_->m_pContainer = window_->desktop;
}

CString DesktopTest::Program(const std::string& name) {
  std::filesystem::path p = programs_.path() / (name + ".exe");
  // The same name gives the same path, and a file already there is left as it is.
  if (!std::filesystem::exists(p)) qxtest::WriteFileBytes(p, "MZ");
  return W(p.string());
}

COwnSoft_SoftInfo* DesktopTest::NewProgram(const std::string& name, int softType) {
  auto* item = new COwnSoft_SoftInfo(opr_.get());
  item->AttachControl(CreateItemTile(&window_->pm));
  CDesktopSoftRecord r;
  r.SoftName = W(name);
  r.SoftType = softType;
  r.RunPath = Program(name);
  r.IconPath = L"SoftLogIcon.png";
  SetSoftRecord(item, r);
  item->SetIconPath(r.IconPath);
  return item;
}

COwnSoft_FolderInfo* DesktopTest::NewFolder(const std::string& name, int children) {
  auto* folder = new COwnSoft_FolderInfo(opr_.get());
  folder->AttachControl(CreateItemTile(&window_->pm));
  folder->SetName(W(name));
  // Children are named after the folder: "box" with 2 children holds box_0 and box_1.
  for (int i = 0; i < children; ++i) folder->m_arrChildren.Add(NewProgram(name + "_" + std::to_string(i)));
  return folder;
}

// With perPage 0 the pages are added empty, for tests that place their own items.
void DesktopTest::FillPages(int pages, int perPage) {
  for (int p = 0; p < pages; ++p) {
    COwnSoft_SimPage* page = opr_->AddPage();
    ASSERT_NE(page, nullptr);
    COwnSoftItemList items, none;
    for (int i = 0; i < perPage; ++i) items.Add(NewProgram("p" + std::to_string(p) + "_" + std::to_string(i)));
    ASSERT_EQ(opr_->FlowItems(page, items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  }
}

std::vector<std::string> DesktopTest::Names(const COwnSoft_SimPage* page) const {
  std::vector<std::string> names;
  for (COwnSoft_ItemBase* item : page->GetItems()) names.push_back(U(item->m_strName));
  return names;
}

// Overwrites page_, so an earlier page must go through DeletePage first. The page has its own
// operator, separate from opr_, over the same container.
COwnSoft_TabPage* DesktopTest::MakePage() {
  page_ = new COwnSoft_TabPage(nullptr);
  window_->desktop->Add(page_);
  page_->GetPageOpr().m_pContainer = window_->desktop;
  return page_;
}

void DesktopTest::DeletePage() {
  if (!page_) return;
  // With auto-destroy on, Remove would delete the page itself and the delete below would hit it a
  // second time. The flag goes back on for the container's other items.
  window_->desktop->SetAutoDestroy(false);
  window_->desktop->Remove(page_);
  window_->desktop->SetAutoDestroy(true);
  delete page_;
  page_ = nullptr;
}

std::filesystem::path DesktopTest::SoftIndexFile() const {
  return env_.home() / "Documents" / "Tovrek Files" / "SoftInfo" / "SoftIndex.xml";
}

}  // namespace softtest
