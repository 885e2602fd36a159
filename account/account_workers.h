#pragma once
// The worker threads of the account dialogs. A dialog runs one worker at a time and joins it when
// its result arrives. A dialog that goes away while its worker still waits for the server hands
// the thread over here instead of blocking the UI thread; the shutdown joins every handed-over
// thread (each ends within the request's time-outs) before the server interface is deleted.

#include <atomic>
#include <memory>
#include <thread>

namespace account_workers {

// Keeps a running worker until it ends. `done` turns true when its procedure has returned.
void Adopt(std::thread worker, std::shared_ptr<const std::atomic<bool>> done);
// Joins every adopted worker. UI thread, at shutdown.
void JoinAll();

}  // namespace account_workers
