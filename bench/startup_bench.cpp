// Start-up of the program against two plain Qt programs: the time from starting the process to
// the first painted main window, and the resident memory (VmRSS) once that window is up.
//
// What is measured changed: the peer used to be only a bare frameless window that fills its
// background. That window draws no text and no picture, so it is now the second peer; the first
// is a fair window: a plain Qt window that paints what the program's first frame paints (the same
// 17 pictures from the program's skin folder, drawn 20 times at the same places, the same 15 texts
// at the same sizes in the font the program's texts come out in, the same background fills). The program is
// measured twice: on a first run (a fresh data folder for every start) and warm (a data folder
// that earlier starts have seeded).
//
//   startup_bench [paths of QXDeskhive_Wnd builds...] [pairs]
//
// Every program and both peers run on Qt's offscreen platform, interleaved, `pairs` times (at
// least 5); the figures are medians. Several builds compare changes side by side in one run; the
// fair window draws the pictures of the first one's skin folder. The program announces its first painted main frame
// with QX_REPORT_FIRST_PAINT=1; the peers are this benchmark started with --bare-window or --fair-window <skin folder>.

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void AnnouncePaint() {
  std::fputs("painted\n", stdout);
  std::fflush(stdout);
}

class BareWindow : public QWidget {
 public:
  BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { resize(870, 600); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf4, 0xf7, 0xfb));
    if (!reported_) AnnouncePaint();
    reported_ = true;
  }

 private:
  bool reported_ = false;
};

// The program's first frame: the main frame's caption band, tab row, tool row and status bar,
// with the first-run cover over them.
struct Picture {
  const char* file;  // in the skin folder
  QRect dest;
};
const Picture kPictures[] = {
    {"header_bg.png", {0, 0, 870, 92}},
    {"logo.png", {14, 6, 30, 30}},
    {"tb_feedback.png", {675, 6, 28, 28}},
    {"tb_service.png", {705, 6, 28, 28}},
    {"tb_settings.png", {735, 6, 28, 28}},
    {"sys_min.png", {774, 0, 32, 28}},
    {"sys_max.png", {806, 0, 32, 28}},
    {"sys_close.png", {838, 0, 32, 28}},
    {"tab_selected.png", {18, 40, 100, 52}},
    {"tab_ownsoft_sel.png", {56, 45, 24, 24}},
    {"tab_ownfile.png", {160, 45, 24, 24}},
    {"tab_question.png", {264, 45, 24, 24}},
    {"tab_news.png", {368, 45, 24, 24}},
    {"tab_download.png", {472, 45, 24, 24}},
    {"OwnSoft_ToolButton.png", {12, 96, 64, 26}},
    {"OwnSoft_ToolButton.png", {82, 96, 80, 26}},
    {"OwnSoft_ToolButton.png", {168, 96, 90, 26}},
    {"OwnSoft_ToolButton.png", {264, 96, 80, 26}},
    {"startUI/Slides-1.png", {0, 0, 870, 600}},
    {"startUI/next_btn-1.png", {355, 470, 160, 44}},
};
constexpr size_t kCoverPictures = 2;  // the last ones, over the texts
struct Text {
  const char* utf8;
  int pixelSize;
  bool bold;
  QRect rect;
  QRgb color;
  int flags;
};
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter, kCenter = Qt::AlignCenter,
              kRight = Qt::AlignRight | Qt::AlignVCenter;
const Text kTexts[] = {
    {"Corvane盒子", 17, true, {54, 0, 112, 40}, 0xffffffff, kLeft},
    {"工程造价软件服务平台", 11, false, {166, 3, 150, 37}, 0xcce3eeff, kLeft},
    {"登录 | 注册", 12, false, {583, 8, 84, 26}, 0xffffffff, kCenter},
    {"我的软件", 13, false, {18, 70, 100, 22}, 0xff1e5fc2, kCenter},
    {"我的云盘", 13, false, {122, 70, 100, 22}, 0xffffffff, kCenter},
    {"常见问题", 13, false, {226, 70, 100, 22}, 0xffffffff, kCenter},
    {"新闻资讯", 13, false, {330, 70, 100, 22}, 0xffffffff, kCenter},
    {"软件下载", 13, false, {434, 70, 100, 22}, 0xffffffff, kCenter},
    {"编辑", 12, false, {12, 96, 64, 26}, 0xff1e5b9c, kCenter},
    {"添加软件", 12, false, {82, 96, 80, 26}, 0xff1e5b9c, kCenter},
    {"新建文件夹", 12, false, {168, 96, 90, 26}, 0xff1e5b9c, kCenter},
    {"常用工具", 12, false, {264, 96, 80, 26}, 0xff1e5b9c, kCenter},
    {"官方网站： http://www.corvane.example  [点击访问]",
     12,
     false,
     {558, 96, 300, 26},
     0xff1e5b9c,
     Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap},
    {"当前版本：", 11, false, {14, 572, 62, 28}, 0xff7a8699, kLeft},
    {"服务热线：400-800-6699　　工作日 9:00-18:00", 11, false, {576, 572, 280, 28}, 0xff7a8699, kRight},
};

class FairWindow : public QWidget {
 public:
  explicit FairWindow(const QString& skinFolder) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    resize(870, 600);
    for (const Picture& picture : kPictures) images_.emplace_back(skinFolder + "/" + picture.file);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf4, 0xf7, 0xfb));
    p.fillRect(QRect(0, 572, 870, 28), QColor(0xe9, 0xef, 0xf7));
    const size_t cover = images_.size() - kCoverPictures;
    for (size_t i = 0; i < cover; ++i) p.drawImage(kPictures[i].dest, images_[i]);
    for (const Text& text : kTexts) {
      QFont font(QStringLiteral("WenQuanYi Micro Hei"));
      font.setPixelSize(text.pixelSize);
      font.setBold(text.bold);
      p.setFont(font);
      p.setPen(QColor::fromRgba(text.color));
      p.drawText(text.rect, text.flags, QString::fromUtf8(text.utf8));
    }
    for (size_t i = cover; i < images_.size(); ++i) p.drawImage(kPictures[i].dest, images_[i]);
    if (!reported_) AnnouncePaint();
    reported_ = true;
  }

 private:
  std::vector<QImage> images_;
  bool reported_ = false;
};

template <typename Window, typename... Args>
int RunWindow(int argc, char** argv, Args&&... args) {
  QApplication app(argc, argv);
  Window window(std::forward<Args>(args)...);
  window.show();
  return app.exec();
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Sample {
  double ms = -1;
  long rssKiB = -1;
};

// Starts argv with the environment, waits for "painted" on its output, measures, ends it.
Sample Measure(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  auto start = Clock::now();
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Sample sample;
  if (rc == 0) {
    std::string seen;
    char buffer[256];
    ssize_t n;
    while (seen.find("painted\n") == std::string::npos && (n = read(out[0], buffer, sizeof(buffer))) > 0)
      seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("painted\n") != std::string::npos) {
      sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let start-up settle
      sample.rssKiB = ResidentKiB(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  close(out[0]);
  return sample;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// A private home and runtime folder: the program starts as the only copy, with its data there.
std::vector<std::string> HomeEnvironment(const fs::path& home) {
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  return {"QT_QPA_PLATFORM=offscreen", "QX_REPORT_FIRST_PAINT=1", "HOME=" + home.string(),
          "XDG_RUNTIME_DIR=" + (home / "run").string()};
}

struct Series {
  explicit Series(std::string seriesName) : name(std::move(seriesName)) {}
  std::string name;
  std::vector<double> ms, mib;
  bool Add(const Sample& s) {
    if (s.ms < 0) {
      std::fprintf(stderr, "startup_bench: %s did not paint\n", name.c_str());
      return false;
    }
    ms.push_back(s.ms);
    mib.push_back(static_cast<double>(s.rssKiB) / 1024.0);
    return true;
  }
};

// One build of the program, started on a first run and warm.
struct Program {
  std::string path;
  std::vector<std::string> warmEnv;
  Series first, warm;
};

bool IsCount(const char* arg) { return *arg && std::strspn(arg, "0123456789") == std::strlen(arg); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return RunWindow<BareWindow>(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--fair-window") == 0)
    return RunWindow<FairWindow>(argc, argv, QString::fromLocal8Bit(argv[2]));
  fs::path self = fs::read_symlink("/proc/self/exe");
  fs::path root = fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  int pairs = 7;
  std::vector<Program> programs;
  const bool several = std::count_if(argv + 1, argv + argc, [](const char* a) { return !IsCount(a); }) > 1;
  for (int i = 1; i < argc; ++i) {
    if (IsCount(argv[i])) {
      pairs = std::max(5, std::atoi(argv[i]));
      continue;
    }
    if (!fs::exists(argv[i])) {
      std::fprintf(stderr, "startup_bench: no program at %s\n", argv[i]);
      return 2;
    }
    std::string tag = several ? "program " + std::to_string(programs.size() + 1) : "program";
    programs.push_back({argv[i], HomeEnvironment(root / ("warm-" + std::to_string(programs.size()))),
                        Series(tag + ", first run"), Series(tag + ", warm")});
  }
  if (programs.empty()) {
    std::string built = (self.parent_path().parent_path() / "app" / "QXDeskhive_Wnd").string();
    programs.push_back(
        {built, HomeEnvironment(root / "warm-0"), Series("program, first run"), Series("program, warm")});
  }
  const std::string skin = (fs::path(programs.front().path).parent_path() / "skin").string();
  const std::vector<std::string> peerEnv = HomeEnvironment(root / "peers");
  for (Program& p : programs) Measure({p.path}, p.warmEnv);  // seeds the warm data folders
  Series fair("fair Qt window"), bare("bare Qt window");
  bool ok = true;
  for (int i = 0; ok && i < pairs; ++i) {
    for (Program& p : programs) {
      fs::path fresh = root / "first";
      ok = ok && p.first.Add(Measure({p.path}, HomeEnvironment(fresh))) && p.warm.Add(Measure({p.path}, p.warmEnv));
      fs::remove_all(fresh);
    }
    ok = ok && fair.Add(Measure({self.string(), "--fair-window", skin}, peerEnv)) &&
         bare.Add(Measure({self.string(), "--bare-window"}, peerEnv));
  }
  fs::remove_all(root);
  if (!ok) return 1;
  std::vector<const Series*> rows;
  for (const Program& p : programs) {
    std::printf("%s: %s\n", p.first.name.substr(0, p.first.name.find(',')).c_str(), p.path.c_str());
    rows.push_back(&p.first);
    rows.push_back(&p.warm);
  }
  rows.push_back(&fair);
  rows.push_back(&bare);
  const double fairMs = Median(fair.ms), bareMs = Median(bare.ms);
  const double fairMib = Median(fair.mib), bareMib = Median(bare.mib);
  std::printf("start-up to the first painted window, medians of %d (ms, and ratio to the fair / bare window):\n",
              pairs);
  for (const Series* s : rows)
    std::printf("  %-24s %6.1f   %5.2f  %5.2f\n", s->name.c_str(), Median(s->ms), Median(s->ms) / fairMs,
                Median(s->ms) / bareMs);
  // Memory to the KiB's order, so that a margin under a goal of 1.10 shows.
  std::printf("resident memory after start-up, medians (MiB, and ratio to the fair / bare window):\n");
  for (const Series* s : rows)
    std::printf("  %-24s %6.2f   %5.3f  %5.3f\n", s->name.c_str(), Median(s->mib), Median(s->mib) / fairMib,
                Median(s->mib) / bareMib);
  return 0;
}
