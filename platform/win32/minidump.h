#pragma once
// Structured exceptions and the minidump writer. A fault is described as on 64-bit Windows: an
// EXCEPTION_RECORD with a Windows exception code and a CONTEXT in the AMD64 layout. The dump is
// a Windows-format minidump ("MDMP") that minidump readers open: the system information, every
// thread of the process with its registers and stack memory, the loaded modules (each ELF image
// with its build id), the exception and the process's memory map (the Linux maps text under the
// stream type readers know for it).

#include <cstddef>

#include "win32/types.h"

#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define EXCEPTION_NONCONTINUABLE 0x1

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define STATUS_FATAL_APP_EXIT 0x40000015u
// The code the C++ run time raises for a thrown object.
#define EXCEPTION_CPP_THROW 0xE06D7363u

#define CONTEXT_AMD64 0x00100000L
#define CONTEXT_CONTROL (CONTEXT_AMD64 | 0x1L)
#define CONTEXT_INTEGER (CONTEXT_AMD64 | 0x2L)
#define CONTEXT_SEGMENTS (CONTEXT_AMD64 | 0x4L)
#define CONTEXT_FLOATING_POINT (CONTEXT_AMD64 | 0x8L)
#define CONTEXT_FULL (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_FLOATING_POINT)

struct EXCEPTION_RECORD {
  DWORD ExceptionCode = 0;
  DWORD ExceptionFlags = 0;
  EXCEPTION_RECORD* ExceptionRecord = nullptr;
  PVOID ExceptionAddress = nullptr;
  DWORD NumberParameters = 0;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS] = {};
};

struct alignas(16) M128A {
  ULONGLONG Low;
  LONGLONG High;
};

// The processor state of one thread, byte for byte the AMD64 layout of a minidump.
struct alignas(16) CONTEXT {
  DWORD64 P1Home, P2Home, P3Home, P4Home, P5Home, P6Home;
  DWORD ContextFlags;
  DWORD MxCsr;
  WORD SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
  DWORD EFlags;
  DWORD64 Dr0, Dr1, Dr2, Dr3, Dr6, Dr7;
  DWORD64 Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
  DWORD64 R8, R9, R10, R11, R12, R13, R14, R15;
  DWORD64 Rip;
  BYTE FltSave[512];  // the FXSAVE area
  M128A VectorRegister[26];
  DWORD64 VectorControl;
  DWORD64 DebugControl, LastBranchToRip, LastBranchFromRip, LastExceptionToRip, LastExceptionFromRip;
};
static_assert(sizeof(CONTEXT) == 1232, "the AMD64 context of a minidump is 1232 bytes");
static_assert(offsetof(CONTEXT, Rip) == 0xF8, "Rip sits at 0xF8");

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord = nullptr;
  CONTEXT* ContextRecord = nullptr;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

enum MINIDUMP_TYPE { MiniDumpNormal = 0x00000000 };

struct MINIDUMP_EXCEPTION_INFORMATION {
  DWORD ThreadId = 0;
  PEXCEPTION_POINTERS ExceptionPointers = nullptr;
  BOOL ClientPointers = FALSE;
};

// Writes a dump of the calling process to `file` (a handle from CreateFileW opened for writing).
// `process` and `processId` must name the calling process. The thread `exception->ThreadId`
// (the calling thread) is described by the exception's context; every other thread is stopped
// for a moment to read its registers, and one that does not answer within a short time is listed
// with its stack pointer unknown. Callback parameters are not supported and must be null.
// FALSE with the last error when the process is not the calling one or the file write fails.
BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                       const MINIDUMP_EXCEPTION_INFORMATION* exception, const void* userStreams, const void* callback);

namespace win32 {

// The context of the calling thread at the point of the call (for faults that carry none, such as
// an uncaught C++ exception).
void CaptureCurrentContext(CONTEXT& context);
// The context of a thread as a signal handler receives it (`ucontext` is a ucontext_t*).
void ContextFromSignal(const void* ucontext, CONTEXT& context);

}  // namespace win32
