#pragma once
// The guard around the program's run on its UI thread: a fatal signal raised by that thread
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) or a C++ exception that nothing catches reaches one
// handler as a structured exception (a Windows exception code and the thread's context). The
// handler runs on an alternate signal stack, so it also runs after a stack overflow, and it must
// not return. A second fault while it runs reaches it again (the signals stay unblocked): the
// handler decides what a fault inside itself does.
//
// Faults of other threads keep the system's default action.

#include <functional>

#include "win32/minidump.h"

namespace win32 {

using FaultHandler = std::function<void(EXCEPTION_POINTERS* pointers)>;

// Guards the calling thread; replaces an earlier guard.
void InstallFaultGuard(FaultHandler handler);
// The thread id of the guarded thread, or 0.
DWORD GuardedThreadId();

// A record of a fault, kept together so the pointers stay valid.
struct FaultRecord {
  EXCEPTION_RECORD record;
  CONTEXT context;
  EXCEPTION_POINTERS pointers{&record, &context};
  FaultRecord() = default;
  FaultRecord(const FaultRecord&) = delete;
  FaultRecord& operator=(const FaultRecord&) = delete;
};

// A C++ exception at the calling point: code EXCEPTION_CPP_THROW, the caller's context.
void DescribeCppException(FaultRecord& fault);
// A signal as the Windows exception it stands for (`info` is a siginfo_t*, `ucontext` a ucontext_t*).
void DescribeSignal(int signal, const void* info, const void* ucontext, FaultRecord& fault);

}  // namespace win32
