#pragma once
// Finding and raising the running copy of the program, per user.
//
// The first copy holds an exclusive lock on "QXDeskhive.lock" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a private folder under /tmp or the home folder) for as long as it runs, so exactly one of
// two copies started together goes on. It listens on "QXDeskhive-<pid>.sock" in the same folder;
// a later start connects to the socket of the copy it found and asks it to show its window.

#include <functional>
#include <string>
#include <thread>

#include "win32/types.h"

class CRunningCopyChannel {
 public:
  static CRunningCopyChannel& Instance();

  // True when this process now holds the lock (it is the only copy); the lock is kept until
  // the process ends.
  bool AcquireFirstCopyLock();
  // Starts answering activation requests; `onActivate` runs on the listening thread.
  bool StartListening(std::function<void()> onActivate);
  // Stops and joins the listening thread and removes the socket.
  void StopListening();
  // Asks the copy with process id `pid` to show its window; false when it cannot be reached.
  static bool RequestActivation(DWORD pid);

  static std::string RuntimeFolder();
  // $XDG_RUNTIME_DIR when it is a folder; else "<tmpBase>/qxdeskhive-<uid>", else
  // "<home>/.qxdeskhive-<uid>", whichever is (or could be made) a folder of this user's own, not
  // a link, private to the user (made 0700); empty when neither is.
  static std::string ChooseRuntimeFolder(const char* xdgRuntime, const std::string& tmpBase, const std::string& home);

 private:
  CRunningCopyChannel() = default;
  void Listen();

  int m_lockFd = -1;
  int m_listenFd = -1;
  int m_stopPipe[2] = {-1, -1};
  std::string m_socketPath;
  std::thread m_thread;
  std::function<void()> m_onActivate;
};
