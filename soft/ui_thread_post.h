#pragma once
// Work handed from worker threads to the UI thread. PostToUiThread is safe on any thread and
// never waits (a worker never blocks on a UI thread that may be waiting for it); the work runs
// on the UI thread in the order it was posted. Work posted before the UI thread opened the
// channel, or after it closed it, is dropped.

#include <functional>

// Opens the channel on the calling (UI) thread; again is harmless.
void OpenUiThreadChannel();
void CloseUiThreadChannel();
void PostToUiThread(std::function<void()> work);
