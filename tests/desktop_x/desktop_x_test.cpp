// The desktop in a real X session (a private Xvfb): a second program drags a Linux program, a
// ".desktop" entry and a ".lnk" shortcut in over XDND, each landing as an item with its icon;
// then the program's own tile drag moves a tile; the close button ends the program while the
// local server trickles its replies. The mouse is driven with xdotool; the result is read back
// from SoftIndex.xml. Runs only with QX_X_TESTS=1; QX_X_TEST_SHOTS names a folder for
// screenshots of the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/lnk_writer.h"
#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// A child process of the test, ended (by its own id) when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output) {
    pid_ = fork();
    if (pid_ == 0) {
      unsetenv("QX_SCREENSHOT_DIR");  // the program's own screenshot tour stays off
      unsetenv("QX_SCREENSHOT_QUIT");
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (!output.empty()) {
        FILE* out = std::fopen(output.c_str(), "w");
        if (out) {
          dup2(fileno(out), 1);
          dup2(fileno(out), 2);
        }
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // True when it ended by itself within the time.
  bool WaitExit(int ms) {
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(50)) {
      int status = 0;
      if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
    }
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitExit(3000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

class DesktopInX : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* on = std::getenv("QX_X_TESTS");
    if (!on || std::string(on) != "1") GTEST_SKIP() << "a real X session: set QX_X_TESTS=1 (scripts/test does)";
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    for (int n = 80; n < 100 && display_.empty(); ++n)
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        display_ = ":" + std::to_string(n);
    ASSERT_FALSE(display_.empty());
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", display_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, work_.path() / "xvfb.log");
    const fs::path socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) Sleep(50);
    ASSERT_TRUE(fs::exists(socket));
    shots_ = std::getenv("QX_X_TEST_SHOTS") ? fs::path(std::getenv("QX_X_TEST_SHOTS")) : fs::path();
    // The data folder as a second start finds it: the first-run cover has been seen, and the
    // server is unreachable at once (the desktop needs none).
    const fs::path softInfo = home_.Documents() / "Tovrek Files" / "SoftInfo";
    fs::create_directories(softInfo);
    std::ofstream(softInfo / "msgs.ini") << "[Url]\r\nhost=127.0.0.1\r\nport=9\r\n[FirstInit]\r\nInit=true\r\n"
                                            "[AutoPushTime]\r\ntime=0\r\n";
    fs::create_directories(work_.path() / "run");
    fs::permissions(work_.path() / "run", fs::perms::owner_all);
  }
  void TearDown() override {
    program_.reset();
    xvfb_.reset();
    std::error_code ignored;
    if (!shots_.empty())
      fs::copy_file(work_.path() / "program.log", shots_ / "program.log", fs::copy_options::overwrite_existing,
                    ignored);
  }

  // Whether another process could take the lock a running copy holds.
  bool RunningCopyLockIsFree() const {
    const int fd = open((work_.path() / "run" / "QXDeskhive.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
  }
  std::vector<std::string> Env() const {
    return {"DISPLAY=" + display_,
            "HOME=" + home_.path().string(),
            "XDG_RUNTIME_DIR=" + (work_.path() / "run").string(),
            "QX_REGISTRY_DIR=" + (work_.path() / "registry").string(),
            "QT_QPA_PLATFORM=xcb",
            "QX_DEBUG_OUTPUT=1"};
  }
  std::string X(const std::string& args) const {
    return Output("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null");
  }
  void Shot(const std::string& name) const {
    if (shots_.empty()) return;
    fs::create_directories(shots_);
    std::system(
        ("DISPLAY=" + display_ + " import -window root '" + (shots_ / (name + ".png")).string() + "' 2>/dev/null")
            .c_str());
  }
  // The windows named so, with their geometry.
  std::vector<Rect> Windows(const std::string& name) const {
    std::vector<Rect> out;
    std::istringstream ids(X("search --name '" + name + "'"));
    for (std::string id; ids >> id;) {
      std::string g = X("getwindowgeometry " + id);
      std::smatch m;
      if (std::regex_search(g, m, std::regex(R"(Position: (-?\d+),(-?\d+)[\s\S]*Geometry: (\d+)x(\d+))")))
        out.push_back(Rect{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    return out;
  }
  // The program's main window; the message boxes it shows at start (about the registry of this
  // empty machine) are answered with their button.
  Rect MainWindow() {
    for (int i = 0; i < 100; ++i) {
      Rect main;
      bool boxes = false;
      for (const Rect& r : Windows("Corvane")) {
        if (r.w == 870 && r.h == 600) main = r;
        else if (r.w > 50 && r.w < 500) {
          boxes = true;
          X("mousemove " + std::to_string(r.x + r.w - 51) + " " + std::to_string(r.y + r.h - 24) + " click 1");
          Sleep(300);
        }
      }
      if (main.w && !boxes && i > 10) return main;
      Sleep(200);
    }
    return Rect{};
  }
  // Answers the program's message boxes that are up; how many there were.
  int DismissBoxes() {
    int boxes = 0;
    Sleep(300);  // a box that a drop opens is up by now
    for (const Rect& r : Windows("Corvane"))
      if (r.w > 50 && r.w < 500) Shot("unexpected-box");
    for (const Rect& r : Windows("Corvane"))
      if (r.w > 50 && r.w < 500) {
        ++boxes;
        X("mousemove " + std::to_string(r.x + r.w - 51) + " " + std::to_string(r.y + r.h - 24) + " click 1");
        Sleep(300);
      }
    return boxes;
  }
  void StartProgram(const fs::path& folder = fs::path(QX_BINARY_DIR) / "app") {
    program_ = std::make_unique<Child>(std::vector<std::string>{(folder / "QXDeskhive_Wnd").string()}, Env(),
                                       work_.path() / "program.log");
  }
  // A program folder of the test's own whose msgs.ini names the server on `port`: the program
  // file linked in (the program takes its folder from the file it was started as), the rest of
  // the built folder linked, its SoftInfo copied.
  fs::path ProgramFolderFor(int port) const {
    const fs::path built = fs::path(QX_BINARY_DIR) / "app";
    const fs::path folder = work_.path() / "program";
    fs::create_directories(folder);
    std::error_code linked;
    fs::create_hard_link(built / "QXDeskhive_Wnd", folder / "QXDeskhive_Wnd", linked);
    if (linked) fs::copy_file(built / "QXDeskhive_Wnd", folder / "QXDeskhive_Wnd");
    for (const auto& entry : fs::directory_iterator(built)) {
      const fs::path name = entry.path().filename();
      if (name == "QXDeskhive_Wnd" || name == "SoftInfo") continue;
      fs::create_symlink(entry.path(), folder / name);
    }
    fs::copy(built / "SoftInfo", folder / "SoftInfo", fs::copy_options::recursive);
    const std::string msgs = (folder / "SoftInfo" / "msgs.ini").string();
    std::ifstream in(msgs, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string here = std::to_string(port);
    text = std::regex_replace(text, std::regex(R"((127\.0\.0\.1|localhost):\d+)"), "$1:" + here);
    text = std::regex_replace(text, std::regex(R"(^port=\d+)", std::regex::multiline), "port=" + here);
    std::ofstream(msgs, std::ios::binary | std::ios::trunc) << text;
    return folder;
  }
  // The close button ends the program (close mode 0), which saves the desktop.
  void CloseProgram(const Rect& main) {
    X("mousemove " + std::to_string(main.x + 853) + " " + std::to_string(main.y + 14) + " click 1");
    EXPECT_TRUE(program_->WaitExit(10000)) << "the program did not end";
    program_.reset();
  }
  void Press(int x, int y) { X("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1"); }
  // Moves with the button held, in small steps as a hand does, and lets go.
  void DragTo(int fromX, int fromY, int x, int y, const std::string& shotName = std::string()) {
    const int steps = 24;
    for (int s = 1; s <= steps; ++s) {
      X("mousemove " + std::to_string(fromX + (x - fromX) * s / steps) + " " +
        std::to_string(fromY + (y - fromY) * s / steps));
      Sleep(40);
    }
    Sleep(500);  // rests: the live rearrangement fires after 200 ms
    if (!shotName.empty()) Shot(shotName);
    X("mouseup 1");
    Sleep(700);
  }
  // A file manager's drag of one file from the second program onto the point.
  void DropFromOutside(const fs::path& file, int x, int y, const std::string& shotName = std::string()) {
    Child source({(fs::path(QX_BINARY_DIR) / "tests/desktop_x/qx_drag_source").string(), "1100", "80", file.string()},
                 Env(), work_.path() / "source.log");
    Rect src;
    for (int i = 0; i < 100 && !src.w; ++i) {
      auto found = Windows("qx-drag-source");
      if (!found.empty() && found[0].w == 120) src = found[0];
      Sleep(50);
    }
    ASSERT_TRUE(src.w) << "the drag source did not show";
    Sleep(300);
    Press(src.x + 60, src.y + 60);
    Sleep(200);
    DragTo(src.x + 60, src.y + 60, x, y, shotName);
    EXPECT_TRUE(source.WaitExit(5000)) << "the drag did not end";
    EXPECT_EQ(DismissBoxes(), 0) << "a drop of " << file << " asked or told something";
  }
  std::string SoftIndex() const {
    std::ifstream in(home_.Documents() / "Tovrek Files" / "SoftInfo" / "SoftIndex.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The (SoftName, RunPath, IconPath) of every program in the saved desktop, in order.
  std::vector<std::vector<std::string>> SavedPrograms() const {
    std::vector<std::vector<std::string>> out;
    const std::string xml = SoftIndex();
    std::regex item(R"(<SoftInfo ([^>]*)/>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it) {
      const std::string attrs = (*it)[1];
      auto attr = [&attrs](const std::string& name) {
        std::smatch m;
        return std::regex_search(attrs, m, std::regex(name + "=\"([^\"]*)\"")) ? m[1].str() : std::string();
      };
      out.push_back({attr("SoftName"), attr("RunPath"), attr("IconPath")});
    }
    return out;
  }

  qxtest::TempHome home_;
  qxtest::TempDir work_;
  std::string display_;
  fs::path shots_;
  std::unique_ptr<Child> xvfb_;
  std::unique_ptr<Child> program_;
};

TEST_F(DesktopInX, ProgramsDraggedInFromAnotherProgramLandWithIconsAndATileDragMovesATile) {
  // The three kinds of file a file manager offers: a Linux program, a desktop entry, a shortcut.
  const fs::path files = work_.path() / "files";
  fs::create_directories(files);
  fs::copy_file("/usr/bin/true", files / "notes-tool");
  fs::copy_file("/usr/bin/true", files / "viewer");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "skin" / "SoftLogIcon.png", files / "viewer.png");
  std::ofstream(files / "viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" << (files / "viewer").string()
      << " %f\nIcon=" << (files / "viewer.png").string() << "\n";
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "tests/data/pe/icon_png.exe", files / "plan.exe");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "tests/data/pe/full.ico", files / "plan.ico");
  qxtest::LnkSpec lnk;
  lnk.localBasePath = (files / "plan.exe").string();
  const std::string icon = (files / "plan.ico").string();
  lnk.iconLocation = std::u16string(icon.begin(), icon.end());
  std::ofstream(files / "造价.lnk", std::ios::binary) << qxtest::WriteLnk(lnk);

  // One start of the program for each drop: a first drag from another program after a start is
  // what this X server (without a window manager to hand the program newer time stamps) lets
  // the program read reliably; a later one may find its file list unreadable.
  const struct {
    fs::path file;
    const char* shot;
  } drops[] = {
      {files / "notes-tool", "drag-from-outside"}, {files / "viewer.desktop", nullptr}, {files / "造价.lnk", nullptr}};
  Rect main;
  for (const auto& drop : drops) {
    StartProgram();
    main = MainWindow();
    ASSERT_EQ(main.w, 870) << "the program's window did not come up";
    // Onto empty space of the desktop (below the tool bar): it goes to the end of the page.
    DropFromOutside(drop.file, main.x + 500, main.y + 400, drop.shot ? drop.shot : "");
    CloseProgram(main);
  }
  auto saved = SavedPrograms();
  ASSERT_EQ(saved.size(), 3u) << SoftIndex();
  EXPECT_EQ(saved[0], (std::vector<std::string>{"notes-tool", (files / "notes-tool").string(), "SoftLogIcon.png"}));
  EXPECT_EQ(saved[1], (std::vector<std::string>{"viewer", (files / "viewer").string(), "viewer.ico"}));
  EXPECT_EQ(saved[2][1], (files / "plan.exe").string());
  EXPECT_EQ(saved[2][2], "\xD4\xEC\xBC\xDB.ico");  // "造价.ico" in the file's GB2312
  const fs::path ownIcon = home_.Documents() / "Tovrek Files" / "OwnIcon";
  EXPECT_TRUE(fs::exists(ownIcon / "viewer.ico"));
  EXPECT_TRUE(fs::exists(ownIcon / "造价.ico"));

  StartProgram();
  main = MainWindow();
  ASSERT_EQ(main.w, 870);
  Shot("three-dropped");
  // The program's own drag: the first tile onto the third swaps nothing but puts it before it.
  // The first tile's middle (tiles are 114 pixels apart).
  const int tileY = main.y + 185;
  const int first = main.x + 206;
  Press(first, tileY);
  Sleep(150);
  DragTo(first, tileY, first + 2 * 114, tileY, "tile-drag");
  Shot("after-tile-drag");
  EXPECT_EQ(DismissBoxes(), 0);
  saved = SavedPrograms();
  ASSERT_EQ(saved.size(), 3u) << SoftIndex();
  std::vector<std::string> order;
  for (const auto& s : saved) order.push_back(s[0]);
  EXPECT_NE(order.front(), "notes-tool") << "the tile did not move";
  EXPECT_EQ(std::count(order.begin(), order.end(), "notes-tool"), 1);

  CloseProgram(main);
  EXPECT_EQ(SavedPrograms().size(), 3u);
}

// The close button while the server trickles its replies (16 bytes every half second): what is in
// flight is cancelled and the process ends, freeing the running-copy lock for the next start.
// The bound is generous for a loaded machine; the fault it guards against was a wait without end.
TEST_F(DesktopInX, TheCloseButtonEndsTheProgramWhileTheServerTricklesItsReplies) {
  devserver::ServerOptions options;
  options.dataDir = fs::path(QX_SOURCE_DIR) / "tools/devserver/data";
  devserver::Server server(options);
  server.Start();
  server.SetFault("*", {devserver::FaultKind::kTrickle, {}, -1});
  StartProgram(ProgramFolderFor(server.port()));
  const Rect main = MainWindow();
  ASSERT_EQ(main.w, 870) << "the program's window did not come up";
  for (int i = 0; i < 200 && server.Requests().empty(); ++i) Sleep(50);
  ASSERT_FALSE(server.Requests().empty()) << "no request reached the server";
  EXPECT_FALSE(RunningCopyLockIsFree()) << "the running copy holds its lock";
  Shot("close-while-trickling");

  const auto clicked = Clock::now();
  X("mousemove " + std::to_string(main.x + 853) + " " + std::to_string(main.y + 14) + " click 1");
  const bool ended = program_->WaitExit(10000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count();
  ASSERT_TRUE(ended) << "the program still ran " << took << " ms after the close click";
  std::printf("the program ended %lld ms after the close click\n", static_cast<long long>(took));
  RecordProperty("close_ms", std::to_string(took));
  program_.reset();
  EXPECT_TRUE(RunningCopyLockIsFree()) << "the running-copy lock was left held";
}

}  // namespace
