#include "win32/fault_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <exception>

namespace win32 {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAlternateStackBytes = 8 * 1024 * 1024;  // the handler draws a message box on it

FaultHandler& Handler() {
  static FaultHandler handler;
  return handler;
}
std::atomic<pid_t> g_guardedThread{0};
std::terminate_handler g_previousTerminate = nullptr;

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Each guarded thread needs its own alternate stack; it lives until the process ends.
void InstallAlternateStack() {
  void* memory =
      mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kAlternateStackBytes;
  if (sigaltstack(&stack, nullptr) != 0) munmap(memory, kAlternateStackBytes);
}

void FatalSignalHandler(int signal, siginfo_t* info, void* ucontext) {
  if (CurrentThreadId() != g_guardedThread.load() || !Handler()) {
    // Not ours: the default action ends the process when the fault repeats or is raised again.
    ::signal(signal, SIG_DFL);
    if (signal == SIGABRT || info->si_code <= 0) raise(signal);
    return;
  }
  static FaultRecord fault;  // a fault inside the handler overwrites it; the handler decides
  DescribeSignal(signal, info, ucontext, fault);
  Handler()(&fault.pointers);
  _exit(128 + signal);  // the handler must not return
}

void TerminateHandler() {
  if (CurrentThreadId() == g_guardedThread.load() && Handler()) {
    static FaultRecord fault;
    DescribeCppException(fault);
    Handler()(&fault.pointers);
  }
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

}  // namespace

void InstallFaultGuard(FaultHandler handler) {
  Handler() = std::move(handler);
  g_guardedThread.store(CurrentThreadId());
  InstallAlternateStack();
  struct sigaction action {};
  action.sa_sigaction = FatalSignalHandler;
  // SA_NODEFER: a fault inside the handler reaches it again instead of killing the process
  // unseen; SA_ONSTACK: the handler runs also when the thread's own stack is exhausted.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
  std::terminate_handler previous = std::set_terminate(TerminateHandler);
  if (previous != TerminateHandler) g_previousTerminate = previous;
}

DWORD GuardedThreadId() { return static_cast<DWORD>(g_guardedThread.load()); }

void DescribeCppException(FaultRecord& fault) {
  fault.record = EXCEPTION_RECORD{};
  CaptureCurrentContext(fault.context);
  fault.record.ExceptionCode = EXCEPTION_CPP_THROW;
  fault.record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  fault.record.ExceptionAddress = reinterpret_cast<PVOID>(static_cast<uintptr_t>(fault.context.Rip));
}

void DescribeSignal(int signal, const void* infoPointer, const void* ucontext, FaultRecord& fault) {
  const auto* info = static_cast<const siginfo_t*>(infoPointer);
  fault.record = EXCEPTION_RECORD{};
  ContextFromSignal(ucontext, fault.context);
  EXCEPTION_RECORD& r = fault.record;
  r.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  r.ExceptionAddress = reinterpret_cast<PVOID>(static_cast<uintptr_t>(fault.context.Rip));
  const auto* uc = static_cast<const ucontext_t*>(ucontext);
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      r.ExceptionCode = signal == SIGSEGV ? EXCEPTION_ACCESS_VIOLATION : EXCEPTION_IN_PAGE_ERROR;
      r.NumberParameters = 2;
      r.ExceptionInformation[0] = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;  // 1: a write
      r.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
      break;
    case SIGILL: r.ExceptionCode = EXCEPTION_ILLEGAL_INSTRUCTION; break;
    case SIGFPE:
      r.ExceptionCode = info->si_code == FPE_INTDIV   ? EXCEPTION_INT_DIVIDE_BY_ZERO
                        : info->si_code == FPE_INTOVF ? EXCEPTION_INT_OVERFLOW
                        : info->si_code == FPE_FLTDIV ? EXCEPTION_FLT_DIVIDE_BY_ZERO
                                                      : EXCEPTION_FLT_INVALID_OPERATION;
      break;
    default: r.ExceptionCode = STATUS_FATAL_APP_EXIT; break;
  }
}

}  // namespace win32
