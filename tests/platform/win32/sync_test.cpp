/*
 * Runs the Win32 locking, thread, event and named mutex calls against the results Windows gives,
 * mostly through handles and WaitForSingleObject. The work on other threads sits in thread
 * functions that report through their exit code or a shared counter, and the test reads these
 * after the wait on the thread handle. Waits carry a limit in milliseconds, so a signal that
 * doesn't come shows up as WAIT_TIMEOUT.
 */
#include <atomic>
#include <gtest/gtest.h>

#include "win32/windows.h"

TEST(CriticalSection, IsRecursiveForItsOwner) {
  // A lock that is not recursive would block its owner's second enter for good, so the owner is a
  // thread of its own and the test waits a bounded time for it to finish.
  auto* cs = new CRITICAL_SECTION;  // left behind if the owner stays blocked
  InitializeCriticalSection(cs);
  HANDLE owner = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* section = static_cast<LPCRITICAL_SECTION>(p);
        EnterCriticalSection(section);
        EnterCriticalSection(section);
        // A recursive lock counts its enters, so two leaves are needed before it is free again.
        LeaveCriticalSection(section);
        LeaveCriticalSection(section);
        return 1;
      },
      cs, 0, nullptr);
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(WaitForSingleObject(owner, 10000), WAIT_OBJECT_0) << "the owner's second enter blocked";
  CloseHandle(owner);
  DeleteCriticalSection(cs);
  delete cs;
}

namespace {
DWORD CountTo(LPVOID p) {
  auto* counter = static_cast<std::atomic<int>*>(p);
  for (int i = 0; i < 1000; ++i) ++*counter;
  return 42;
}
}  // namespace

TEST(Threads, HandleWaitsForTheThreadAndGivesItsExitCode) {
  std::atomic<int> counter{0};
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, CountTo, &counter, 0, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(counter.load(), 1000);
  EXPECT_TRUE(CloseHandle(h));
}

TEST(Events, AutoResetWakesOneWaitAndManualStaysSet) {
  HANDLE autoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE manualEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 10), WAIT_TIMEOUT);
  SetEvent(autoEvent);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  // The wait above used up the auto-reset signal, so this one finds the event unset.
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  SetEvent(manualEvent);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
  ResetEvent(manualEvent);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);
  HANDLE both[2] = {autoEvent, manualEvent};
  SetEvent(manualEvent);
  // autoEvent was already consumed and only manualEvent is set, so the result names index 1 of the
  // array.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 100), WAIT_OBJECT_0 + 1);
  CloseHandle(autoEvent);
  CloseHandle(manualEvent);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(NamedMutex, SecondCreateReportsAlreadyExists) {
  HANDLE a = CreateMutexW(nullptr, FALSE, L"######测试");
  // The last error tells a new mutex from an existing one, as both creates return a handle. It
  // must be read before another call can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateMutexW(nullptr, FALSE, L"######测试");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE c = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"######测试");
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"other"), nullptr);
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
}
