// Log-in latency as the user sees it: from the click on 登 录 to the nickname shown on the frame's
// account button, against one bare "login" round trip with curl to the same local server in the
// same run. Run by hand from the repository root (it starts build/tools/devserver/qxbox-devserver
// with tools/devserver/data and reads the skins from skin/); prints its figures.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "account/account_peers.h"
#include "account/account_session.h"
#include "account/login_dlg.h"
#include "core/general_helpers.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 40;

struct Server {
  pid_t pid = -1;
  int port = 0;
};

// Forks and runs the server with its standard output on a pipe, then reads the first line it
// prints to learn its port. With "--port 0" the system picks a free one. If the program can't be
// run, the child exits with 127, the read meets end of file, no colon is found and port stays 0,
// which main takes as a failed start.
Server StartServer(const fs::path& program, const fs::path& data) {
  int out[2];
  if (::pipe(out) != 0) return {};
  Server server;
  server.pid = ::fork();
  if (server.pid == 0) {
    ::dup2(out[1], 1);
    ::execl(program.c_str(), program.c_str(), "--port", "0", "--data", data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  // The port is whatever follows the last colon: a line ending in ":40123" gives 40123.
  auto colon = line.rfind(':');
  if (colon != std::string::npos) server.port = std::atoi(line.c_str() + colon + 1);
  return server;
}

// Returns as soon as the queue is empty instead of waiting for a message, so the caller's loop can
// check its own condition and deadline between calls.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  win32::DeliverSentMessages();
}

// Takes a copy, so sorting leaves the caller's rounds in order. For 40 values it returns index 20,
// the upper of the two middle ones.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// `ms` must not be empty, since the minimum and maximum are dereferenced; main checks this before
// both calls.
void Report(const char* what, const std::vector<double>& ms) {
  std::printf("%-44s median %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu rounds)\n", what, Median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
}

}  // namespace

int main() {
  // The server program is found relative to this executable, but its data folder relative to the
  // working directory.
  const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
  Server server = StartServer(exeDir.parent_path() / "tools/devserver/qxbox-devserver", "tools/devserver/data");
  if (server.port <= 0) {
    std::fprintf(stderr, "login_bench: the local server did not start (run from the repository root)\n");
    return 1;
  }
  // The process id in the name keeps two runs at the same time out of each other's files.
  const fs::path home = fs::temp_directory_path() / ("qx-login-bench-" + std::to_string(::getpid()));
  const fs::path app = home / "app";
  fs::create_directories(app / "SoftInfo");
  fs::create_directories(home / "Documents/Tovrek Files/SoftInfo");
  // Both streams are temporaries, closed at the end of their statements, so the files are complete
  // before the client code below starts.
  std::ofstream(home / "Documents/Tovrek Files/SoftInfo/System.ini") << "[LogInfo]\r\n";
  std::ofstream(app / "SoftInfo/msgs.ini") << "[Url]\r\nhost=127.0.0.1\r\nport=" << server.port << "\r\n";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("QX_SECRET_SERVICE", "0", 1);
  SetAppDirOverride(CString(win32::Utf8ToWide(app.string() + "/").c_str()));
  DuiLib::CPaintManagerUI::SetResourcePath(CString(win32::Utf8ToWide(fs::absolute("skin").string()).c_str()));

  InstallAccountPeers();
  auto* frame = new CDeskhive_FrameWnd(nullptr);
  HWND frameHwnd = frame->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
  SetMainFrame(frame);
  Pump();
  DuiLib::CControlUI* accountButton = frame->GetPaintManager().FindControl(L"userinfo");

  std::vector<double> dialogMs;
  // The wait below ends once the button has text, so a round depends on the logout before it
  // having emptied the button.
  for (int round = 0; round < kRounds; ++round) {
    frame->ShowLoginDlg(false);
    CLoginDlg* dialog = CurrentLoginDlg();
    if (!dialog) break;
    dialog->Path(L"0,1,3")->SetText(L"demo@example.com");
    dialog->Path(L"0,1,6")->SetText(L"demo1234");
    // The click goes straight to the dialog's Notify, so mouse messages and hit testing are not
    // part of the time.
    DuiLib::TNotifyUI click;
    click.sType = DUI_MSGTYPE_CLICK;
    click.pSender = dialog->Path(L"0,4");
    auto start = Clock::now();
    dialog->Notify(click);
    // A round that reaches the deadline is still recorded, at about 10,000 ms, and shows up in the
    // maximum.
    auto deadline = start + std::chrono::seconds(10);
    while (CString(accountButton->GetText()).IsEmpty() && Clock::now() < deadline) {
      Pump();
      std::this_thread::yield();
    }
    dialogMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    account_session::LogOut(frame);
    Pump();
  }

  // The same "login" request, sent by curl (one process per round, timed by curl itself).
  CString body, url;
  // The client's own code builds the request, so curl sends the same parameters as the dialog's
  // log-in.
  CInterface2Net::GetInstance()->BuildLoginRequest(body, url, L"demo@example.com", L"demo1234");
  const std::string request = win32::WideToUtf8((url + L"?" + body).GetString());
  std::vector<double> curlMs;
  for (int round = 0; round < kRounds; ++round) {
    // The single quotes keep the shell from acting on the "?" and "&" of the address. curl prints
    // seconds: 0.0125 becomes 12.5 ms.
    std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + request + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[64] = {0};
    if (pipe && std::fgets(buffer, sizeof buffer, pipe)) curlMs.push_back(std::atof(buffer) * 1000.0);
    if (pipe) ::pclose(pipe);
  }

  if (!dialogMs.empty()) Report("click on 登 录 to the nickname shown", dialogMs);
  if (!curlMs.empty()) Report("one bare \"login\" round trip (curl)", curlMs);

  // Teardown goes from the window to the account workers, then the CInterface2Net instance, and
  // ends the server after them. The folder is removed once waitpid has seen the server exit.
  if (::IsWindow(frameHwnd)) ::DestroyWindow(frameHwnd);
  SetMainFrame(nullptr);
  Pump();
  ShellPeers().stopAccountWorkers();
  CInterface2Net::DeleteInstance();
  ::kill(server.pid, SIGTERM);
  ::waitpid(server.pid, nullptr, 0);
  fs::remove_all(home);
  return 0;
}
