#include "net/ui_hooks.h"

#include <mutex>

#include "core/settings.h"

namespace {
std::mutex gLock;
MessageBoxHandler gHandler;
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(gLock);
  gHandler = std::move(handler);
}

void RequestMessageBox(const MessageBoxRequest& request) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(gLock);
    handler = gHandler;
  }
  if (handler) handler(request);
  else WriteRunLog(request.text, 123);
}
