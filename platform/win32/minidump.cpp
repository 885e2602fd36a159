/*
 * Writes a minidump of the calling process to an open file handle. MiniDumpWriteDump first reads
 * the memory map, the modules and the thread list, then signals the other threads one after
 * another; each that answers leaves its registers in the shared g_snapshot and stays parked while
 * the stacks are copied. After they are released, the file is built in memory by DumpBuilder and
 * written in one pass. Data is placed before the records that point at it, and the stream
 * directory, reserved behind the header, is filled in last.
 */
#include "win32/minidump.h"

#include <dirent.h>
#include <elf.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"
#include "win32/process.h"

namespace {

// ---- Reading the process's own state ----

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The digit test skips "." and "..". The list is a snapshot: threads started later are not in the
// dump, and a listed one may end before it is signalled.
std::vector<pid_t> ListThreads() {
  std::vector<pid_t> threads;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
        threads.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    closedir(dir);
  }
  std::sort(threads.begin(), threads.end());
  return threads;
}

// Copies until end of file and does not ask for the size first, since files under /proc report a
// size of 0. A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One line of /proc/self/maps. The range is half-open: `end` is the first address behind it.
// `path` is empty for anonymous memory and may be a bracketed name such as "[stack]".
struct Mapping {
  ULONGLONG start = 0;
  ULONGLONG end = 0;
  ULONGLONG offset = 0;
  std::string path;
};

std::vector<Mapping> ParseMaps(const std::string& maps) {
  std::vector<Mapping> mappings;
  std::istringstream lines(maps);
  std::string line;
  while (std::getline(lines, line)) {
    Mapping m;
    char perms[8] = {};
    unsigned long long start = 0, end = 0, offset = 0;
    int pathAt = 0;
    // Skipped fields and %n do not count, so a full line yields 4. The blank before %n eats the
    // padding, which puts pathAt on the first character of the path, or at the line's end when
    // there is none.
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &start, &end, perms, &offset, &pathAt) < 4) continue;
    m.start = start;
    m.end = end;
    m.offset = offset;
    if (pathAt > 0 && static_cast<size_t>(pathAt) < line.size()) m.path = line.substr(static_cast<size_t>(pathAt));
    mappings.push_back(std::move(m));
  }
  return mappings;
}

// Loaded files: each file-backed path, from its mapping at offset 0 to the end of its last mapping.
struct Module {
  ULONGLONG base = 0;
  ULONGLONG size = 0;
  std::string path;
  std::string buildId;  // the ELF image's GNU build id, empty for other files and images without one
};

// The '/' test drops anonymous memory and names such as "[stack]". A file mapped at 0x1000-0x2000
// from offset 0 and again at 0x3000-0x5000 gets base 0x1000 and size 0x4000, gap included. The
// build ids stay empty here and are filled in by the caller.
std::vector<Module> ModulesOf(const std::vector<Mapping>& mappings) {
  std::vector<Module> modules;
  for (const Mapping& m : mappings) {
    if (m.path.empty() || m.path[0] != '/') continue;
    auto known = std::find_if(modules.begin(), modules.end(), [&](const Module& mod) { return mod.path == m.path; });
    if (known == modules.end()) {
      if (m.offset != 0) continue;  // a data file mapped from its middle is no loaded module
      modules.push_back({m.start, m.end - m.start, m.path, {}});
    } else if (m.end > known->base) {
      // The test above keeps the subtraction from wrapping for a mapping that lies below the base;
      // max keeps a mapping inside the known range from shrinking it.
      known->size = std::max(known->size, m.end - known->base);
    }
  }
  return modules;
}

// Copies memory of this process without faulting on an unmapped page: the kernel reads it.
size_t ReadOwnMemory(ULONGLONG address, char* out, size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size};
  ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  // Failure and an empty read both give 0, so callers compare the count with what they asked for
  // or use it as the length.
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// For plain structures only, as the bytes are copied over `out`. After false its content must not
// be used.
template <typename T>
bool ReadOwnStruct(ULONGLONG address, T& out) {
  return ReadOwnMemory(address, reinterpret_cast<char*>(&out), sizeof(out)) == sizeof(out);
}

// The GNU build id in the notes of one PT_NOTE segment, or empty.
std::string BuildIdInNotes(const std::string& notes) {
  size_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
    Elf64_Nhdr header;
    std::memcpy(&header, notes.data() + at, sizeof(header));
    size_t name = at + sizeof(header);
    // Name and descriptor are each padded to 4 bytes. For a first note with a 4-byte name and a
    // 20-byte id, name is 12, desc 16 and next 36.
    size_t desc = name + ((static_cast<size_t>(header.n_namesz) + 3) & ~size_t{3});
    size_t next = desc + ((static_cast<size_t>(header.n_descsz) + 3) & ~size_t{3});
    // Ends the walk at a note that claims more bytes than there are, before its name or descriptor
    // is touched.
    if (next > notes.size() || next <= at) break;
    // The four compared bytes include the zero that ends "GNU".
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(notes.data() + name, "GNU", 4) == 0)
      return notes.substr(desc, header.n_descsz);
    at = next;
  }
  return {};
}

// The GNU build id of the ELF image whose first page is mapped at `base`, read from the process's
// own memory (its program headers and notes lie in its loaded segments). Empty for anything else.
std::string BuildIdOfImageAt(ULONGLONG base) {
  // These two limits bound what is allocated on the word of a header found in memory, which may
  // belong to any mapped file.
  constexpr Elf64_Half kMostHeaders = 128;
  constexpr Elf64_Xword kMostNoteBytes = 64 * 1024;
  Elf64_Ehdr elf;
  // The read comes first, so the fields are looked at only once filled. The entry size must match
  // because the loop below steps by sizeof(Elf64_Phdr).
  if (!ReadOwnStruct(base, elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 ||
      elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_phentsize != sizeof(Elf64_Phdr) || elf.e_phnum > kMostHeaders)
    return {};
  std::vector<Elf64_Phdr> headers(elf.e_phnum);
  for (Elf64_Half i = 0; i < elf.e_phnum; ++i)
    if (!ReadOwnStruct(base + elf.e_phoff + i * sizeof(Elf64_Phdr), headers[i])) return {};
  // Segment addresses are relative to the image's first loadable segment, which starts at `base`.
  auto first = std::find_if(headers.begin(), headers.end(), [](const Elf64_Phdr& h) { return h.p_type == PT_LOAD; });
  if (first == headers.end()) return {};
  // The linked address is rounded down to a page, as the loader maps whole pages. An image linked
  // at 0 gets its base as bias; one linked and loaded at 0x400000 gets 0.
  const ULONGLONG bias = base - (first->p_vaddr & ~static_cast<Elf64_Addr>(sysconf(_SC_PAGESIZE) - 1));
  for (const Elf64_Phdr& h : headers) {
    // An image can have several note segments, so one that is oversized, unreadable or without an
    // id leads on to the next.
    if (h.p_type != PT_NOTE || h.p_memsz > kMostNoteBytes) continue;
    std::string notes(h.p_memsz, '\0');
    if (ReadOwnMemory(bias + h.p_vaddr, notes.data(), notes.size()) != notes.size()) continue;
    std::string id = BuildIdInNotes(notes);
    if (!id.empty()) return id;
  }
  return {};
}

// ---- Stopping other threads for a moment to read their registers ----

constexpr size_t kStackBytes = 64 * 1024;
constexpr long kThreadAnswerMs = 50;
// Shared by all threads: 20 silent threads at 50 ms each use it up, and those after them are not
// asked. It is below kParkLimitMs, so the first thread parked is normally still waiting when the
// last is asked.
constexpr long kAllThreadsBudgetMs = 1000;
constexpr long kParkLimitMs = 3000;

// A mailbox with one slot between the dumping thread and the signal handler. The dumper sets
// `wanted`; that thread fills `context` and only then sets `answered`, so a reader that sees the
// flag sees complete registers. `release` lets all parked threads go at once.
struct ThreadSnapshot {
  std::atomic<pid_t> wanted{0};
  std::atomic<int> answered{0};
  std::atomic<int> release{0};
  CONTEXT context{};
};
ThreadSnapshot g_snapshot;

// A signal can cut the sleep short, so the loops that use it count rounds and measure time only
// roughly.
void SleepMs(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

// Runs on the thread asked for: hands over its registers, then stays put until the dump is
// written (bounded, so a writer that dies cannot keep it parked for ever). Async-signal-safe.
void SnapshotSignalHandler(int, siginfo_t*, void* ucontext) {
  // The interrupted code may be about to read errno, which the sleeps below can change.
  int savedErrno = errno;
  // A thread that gets to its signal late, when another one is wanted, returns at once without
  // touching the shared context.
  if (g_snapshot.wanted.load() == CurrentThreadId()) {
    win32::ContextFromSignal(ucontext, g_snapshot.context);
    g_snapshot.answered.store(1);
    for (long waited = 0; waited < kParkLimitMs && !g_snapshot.release.load(); ++waited) SleepMs(1);
  }
  errno = savedErrno;
}

// A function because SIGRTMAX is not a compile-time constant in glibc. The handler's installation
// and tgkill must use the same number.
int SnapshotSignal() { return SIGRTMAX - 3; }

// A thread that did not answer keeps haveContext false, a zeroed context and stackSize 0; it is
// still listed in the dump.
struct ThreadState {
  pid_t id = 0;
  bool haveContext = false;
  CONTEXT context{};
  ULONGLONG stackStart = 0;
  std::vector<char> stack;  // sized before threads are parked: no allocation while they are
  size_t stackSize = 0;
};

// Asks one thread at a time, since there is a single slot, and leaves those that answered parked.
// The caller must call ReleaseOtherThreads afterwards, or they wait out kParkLimitMs. The handler
// stays installed: a signal delivered late would otherwise meet the default action, which ends the
// process.
void CaptureOtherThreads(std::vector<ThreadState>& threads, pid_t self) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_sigaction = SnapshotSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SnapshotSignal(), &action, &previous) != 0) return;
  // An earlier dump leaves this at 1, and threads would then not stay parked.
  g_snapshot.release.store(0);
  long budget = kAllThreadsBudgetMs;
  for (ThreadState& t : threads) {
    if (t.id == self || budget <= 0) continue;
    // Cleared before the next id is published, so that the previous thread's answer is not taken
    // for this one's.
    g_snapshot.answered.store(0);
    g_snapshot.wanted.store(t.id);
    // Fails when the thread has ended since it was listed.
    if (syscall(SYS_tgkill, getpid(), t.id, SnapshotSignal()) != 0) continue;
    for (long waited = 0; waited < kThreadAnswerMs && !g_snapshot.answered.load(); ++waited, --budget) SleepMs(1);
    if (g_snapshot.answered.load()) {
      t.context = g_snapshot.context;
      t.haveContext = true;
    }
  }
  // No thread has id 0, so a signal handled after this point parks nobody.
  g_snapshot.wanted.store(0);
}

void ReleaseOtherThreads() { g_snapshot.release.store(1); }

// The pointer refers into `mappings` and is valid while that vector is unchanged. Null when no
// mapping holds the address.
const Mapping* MappingAt(const std::vector<Mapping>& mappings, ULONGLONG address) {
  for (const Mapping& m : mappings)
    if (address >= m.start && address < m.end) return &m;
  return nullptr;
}

// The live part of a stack: from just below the stack pointer (the red zone) up to 64 KiB.
void ReadStack(ThreadState& t, const std::vector<Mapping>& mappings) {
  if (!t.haveContext) return;
  // The x86-64 ABI lets a function use 128 bytes below its stack pointer without moving it.
  ULONGLONG sp = t.context.Rsp >= 128 ? t.context.Rsp - 128 : t.context.Rsp;
  const Mapping* m = MappingAt(mappings, sp);
  // When the red zone reaches below the mapping, the stack pointer itself decides. With a mapping
  // from 0x7000 and Rsp 0x7040, sp is 0x6FC0 and the max below lifts it to 0x7000.
  if (!m) m = MappingAt(mappings, t.context.Rsp);
  if (!m) return;
  sp = std::max(sp, m->start);
  // Never more than kStackBytes, the size t.stack was given beforehand, and never past the end of
  // the mapping.
  size_t size = static_cast<size_t>(std::min<ULONGLONG>(kStackBytes, m->end - sp));
  t.stackStart = sp;
  t.stackSize = ReadOwnMemory(sp, t.stack.data(), size);
}

// ---- The file ----

constexpr DWORD kSignature = 0x504D444D;  // "MDMP"
constexpr DWORD kVersion = 0xA793;
enum StreamType : DWORD {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  kMiscInfoStream = 15,
  kLinuxMapsStream = 0x47670009,
};

// Grows the file image in memory. Positions count from the start of the file, which is how
// minidump records refer to each other, so they can be stored as they are.
class DumpBuilder {
 public:
  DWORD Position() const { return static_cast<DWORD>(bytes_.size()); }
  template <typename T>
  void Put(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof(value));
  }
  void PutBytes(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
  void PutZeros(size_t count) { bytes_.append(count, '\0'); }
  // At 5 bytes this adds 3, at 8 none.
  void Align4() { PutZeros((4 - bytes_.size() % 4) % 4); }
  template <typename T>
  void PatchAt(DWORD position, T value) {
    // Overwrites bytes that are already there; it does not extend the file, so the space must have
    // been reserved.
    std::memcpy(&bytes_[position], &value, sizeof(value));
  }
  // A MINIDUMP_STRING: byte length, UTF-16LE text, a terminating zero. Returns its position.
  DWORD PutString(const std::string& utf8) {
    Align4();
    DWORD at = Position();
    std::u16string text;
    for (wchar_t c : win32::Utf8ToWide(utf8)) {
      // wchar_t holds a whole code point here and UTF-16 needs two units above 0xFFFF: U+1F600
      // leaves 0xF600, which gives D83D and DE00.
      if (c > 0xFFFF) {
        c -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      } else {
        text.push_back(static_cast<char16_t>(c));
      }
    }
    // The length leaves out the terminating zero: "ab" is stored with length 4.
    Put<DWORD>(static_cast<DWORD>(text.size() * 2));
    PutBytes(text.data(), text.size() * 2);
    Put<WORD>(0);
    return at;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Size and file position of a block. Both zero means that there is none.
struct Location {
  DWORD size = 0;
  DWORD rva = 0;
};

struct MemoryRange {
  ULONGLONG start = 0;
  Location data;
};

void PutMemoryDescriptor(DumpBuilder& out, const MemoryRange& range) {
  out.Put<ULONGLONG>(range.start);
  out.Put<DWORD>(range.data.size);
  out.Put<DWORD>(range.data.rva);
}

void PutSystemInfo(DumpBuilder& out, std::vector<std::pair<DWORD, Location>>& streams) {
  utsname name{};
  uname(&name);
  unsigned major = 0, minor = 0, build = 0;
  // A release such as "5.15.0-91" gives 5, 15 and 0. Numbers that cannot be read stay 0.
  std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
  std::string description = std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
  // The text goes in before the record, which needs its position and must itself be contiguous.
  DWORD descriptionRva = out.PutString(description);
  out.Align4();
  DWORD at = out.Position();
  out.Put<WORD>(9);  // AMD64
  out.Put<WORD>(6);
  out.Put<WORD>(0);
  // The field is one byte, so larger processor counts are stored as 255.
  out.Put<BYTE>(static_cast<BYTE>(std::min(255L, sysconf(_SC_NPROCESSORS_ONLN))));
  out.Put<BYTE>(1);  // a workstation
  out.Put<DWORD>(major);
  out.Put<DWORD>(minor);
  out.Put<DWORD>(build);
  out.Put<DWORD>(0x8201);  // Linux
  out.Put<DWORD>(descriptionRva);
  out.Put<WORD>(0);
  out.Put<WORD>(0);
  out.PutZeros(24);  // processor identification: not read
  streams.push_back({kSystemInfoStream, {out.Position() - at, at}});
}

void PutMiscInfo(DumpBuilder& out, std::vector<std::pair<DWORD, Location>>& streams) {
  DWORD at = out.Position();
  // The record's own size: three DWORDs and 12 zero bytes. The flags that follow mark only the
  // process id as valid, so readers pass over the zeros.
  out.Put<DWORD>(24);
  out.Put<DWORD>(1);  // the process id is valid
  out.Put<DWORD>(static_cast<DWORD>(getpid()));
  out.PutZeros(12);
  streams.push_back({kMiscInfoStream, {24, at}});
}

// Copies the structure as it lies in memory, so the layout of CONTEXT is part of the file format.
Location PutContext(DumpBuilder& out, const CONTEXT& context) {
  out.Align4();
  DWORD at = out.Position();
  out.PutBytes(&context, sizeof(context));
  return {static_cast<DWORD>(sizeof(context)), at};
}

// A module's CodeView record: for an ELF image its build id behind the signature 0x4270454C
// ("BpEL"), the form Linux minidump readers match against the image's debug files.
constexpr DWORD kElfBuildIdSignature = 0x4270454C;

Location PutBuildIdRecord(DumpBuilder& out, const std::string& buildId) {
  // The module record then gets size and position 0, which says it has no CodeView record.
  if (buildId.empty()) return {};
  out.Align4();
  DWORD at = out.Position();
  out.Put<DWORD>(kElfBuildIdSignature);
  out.PutBytes(buildId.data(), buildId.size());
  return {out.Position() - at, at};
}

// Names and build ids are written in a first pass, because the module records must follow each
// other without gaps and need those positions. Each record takes 108 bytes.
void PutModuleList(DumpBuilder& out, const std::vector<Module>& modules,
                   std::vector<std::pair<DWORD, Location>>& streams) {
  std::vector<DWORD> names;
  std::vector<Location> codeViews;
  for (const Module& m : modules) {
    names.push_back(out.PutString(m.path));
    codeViews.push_back(PutBuildIdRecord(out, m.buildId));
  }
  out.Align4();
  DWORD at = out.Position();
  out.Put<DWORD>(static_cast<DWORD>(modules.size()));
  for (size_t i = 0; i < modules.size(); ++i) {
    out.Put<ULONGLONG>(modules[i].base);
    // A larger span is capped, as a plain cast would drop its high bits and give an arbitrary
    // size.
    out.Put<DWORD>(static_cast<DWORD>(std::min<ULONGLONG>(modules[i].size, 0xFFFFFFFFu)));
    out.Put<DWORD>(0);  // checksum
    out.Put<DWORD>(0);  // time stamp
    out.Put<DWORD>(names[i]);
    out.PutZeros(52);  // VS_FIXEDFILEINFO
    out.Put<DWORD>(codeViews[i].size);
    out.Put<DWORD>(codeViews[i].rva);
    out.PutZeros(8);      // misc record: none
    out.PutZeros(8 + 8);  // reserved
  }
  streams.push_back({kModuleListStream, {out.Position() - at, at}});
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    // A successful write of 0 bytes counts as failure; otherwise the loop would never end. Shorter
    // writes are continued from where they stopped.
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

namespace win32 {

// Runs inside the signal handler, so it must stay free of allocation and locks. The context is
// zeroed first, and whatever the signal frame lacks reads as 0.
void ContextFromSignal(const void* ucontext, CONTEXT& context) {
  const auto* uc = static_cast<const ucontext_t*>(ucontext);
  const greg_t* g = uc->uc_mcontext.gregs;
  std::memset(&context, 0, sizeof(context));
  context.ContextFlags = CONTEXT_FULL | CONTEXT_SEGMENTS;
  context.Rax = static_cast<DWORD64>(g[REG_RAX]);
  context.Rcx = static_cast<DWORD64>(g[REG_RCX]);
  context.Rdx = static_cast<DWORD64>(g[REG_RDX]);
  context.Rbx = static_cast<DWORD64>(g[REG_RBX]);
  context.Rsp = static_cast<DWORD64>(g[REG_RSP]);
  context.Rbp = static_cast<DWORD64>(g[REG_RBP]);
  context.Rsi = static_cast<DWORD64>(g[REG_RSI]);
  context.Rdi = static_cast<DWORD64>(g[REG_RDI]);
  context.R8 = static_cast<DWORD64>(g[REG_R8]);
  context.R9 = static_cast<DWORD64>(g[REG_R9]);
  context.R10 = static_cast<DWORD64>(g[REG_R10]);
  context.R11 = static_cast<DWORD64>(g[REG_R11]);
  context.R12 = static_cast<DWORD64>(g[REG_R12]);
  context.R13 = static_cast<DWORD64>(g[REG_R13]);
  context.R14 = static_cast<DWORD64>(g[REG_R14]);
  context.R15 = static_cast<DWORD64>(g[REG_R15]);
  context.Rip = static_cast<DWORD64>(g[REG_RIP]);
  context.EFlags = static_cast<DWORD>(g[REG_EFL]);
  // One 64-bit slot holds three selectors: CS in bits 0-15, GS in 16-31 and FS in 32-47.
  auto segments = static_cast<ULONGLONG>(g[REG_CSGSFS]);
  context.SegCs = static_cast<WORD>(segments & 0xFFFF);
  context.SegGs = static_cast<WORD>((segments >> 16) & 0xFFFF);
  context.SegFs = static_cast<WORD>((segments >> 32) & 0xFFFF);
  // The pointer is null when the frame carries no floating-point state; those registers then stay
  // zero.
  if (uc->uc_mcontext.fpregs) {
    static_assert(sizeof(*uc->uc_mcontext.fpregs) == sizeof(context.FltSave), "the FXSAVE area is 512 bytes");
    std::memcpy(context.FltSave, uc->uc_mcontext.fpregs, sizeof(context.FltSave));
    context.MxCsr = uc->uc_mcontext.fpregs->mxcsr;
    std::memcpy(context.VectorRegister, uc->uc_mcontext.fpregs->_xmm, sizeof(uc->uc_mcontext.fpregs->_xmm));
  }
}

void CaptureCurrentContext(CONTEXT& context) {
  // Zeroed because getcontext does not store every register.
  ucontext_t uc{};
  getcontext(&uc);
  ContextFromSignal(&uc, context);
}

}  // namespace win32

BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                       const MINIDUMP_EXCEPTION_INFORMATION* exception, const void* userStreams, const void* callback) {
  // Only the calling process can be dumped, and only in the plain form; anything else is refused
  // before a byte is written.
  if (processId != static_cast<DWORD>(getpid()) || userStreams || callback || type != MiniDumpNormal) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Everything that allocates happens before other threads are parked: one of them may hold the
  // allocator's lock.
  const pid_t self = CurrentThreadId();
  // Read once: the same text yields the mappings and is stored unchanged as the last stream.
  const std::string mapsText = ReadWholeFile("/proc/self/maps");
  const std::vector<Mapping> mappings = ParseMaps(mapsText);
  std::vector<Module> modules = ModulesOf(mappings);
  for (Module& m : modules) m.buildId = BuildIdOfImageAt(m.base);
  std::vector<ThreadState> threads;
  for (pid_t id : ListThreads()) {
    ThreadState t;
    t.id = id;
    t.stack.resize(kStackBytes);
    threads.push_back(std::move(t));
  }
  const EXCEPTION_POINTERS* pointers = exception ? exception->ExceptionPointers : nullptr;
  // A missing exception or a thread id of 0 stands for the calling thread.
  const pid_t faulting = exception && exception->ThreadId ? static_cast<pid_t>(exception->ThreadId) : self;
  for (ThreadState& t : threads) {
    if (t.id != self) continue;
    // The exception's registers show the place of the fault; the current ones would show the code
    // that is writing the dump.
    if (pointers && pointers->ContextRecord && faulting == self) {
      t.context = *pointers->ContextRecord;
    } else {
      win32::CaptureCurrentContext(t.context);
    }
    t.haveContext = true;
  }
  CaptureOtherThreads(threads, self);
  for (ThreadState& t : threads) ReadStack(t, mappings);
  // The code around the faulting instruction, for a reader's disassembly.
  std::vector<char> codeBytes(512);
  ULONGLONG codeStart = 0;
  size_t codeSize = 0;
  // Keeps the subtraction from wrapping, as for a jump through a null pointer. Rip 0x401000 gives
  // the window 0x400F00 to 0x4010FF; if either end is unmapped, codeSize stays 0 and no code is
  // stored.
  if (pointers && pointers->ContextRecord && pointers->ContextRecord->Rip > 256) {
    codeStart = pointers->ContextRecord->Rip - 256;
    if (MappingAt(mappings, codeStart) && MappingAt(mappings, codeStart + 511))
      codeSize = ReadOwnMemory(codeStart, codeBytes.data(), 512);
  }
  // Must come before the file is built, which allocates and could wait on a lock held by a parked
  // thread.
  ReleaseOtherThreads();

  DumpBuilder out;
  std::vector<std::pair<DWORD, Location>> streams;
  // Must equal the number of streams added below, as it fixes the directory's size: with 7 streams
  // the data starts at 32 + 84 = 116.
  const DWORD streamCount = pointers ? 7 : 6;  // system, misc, threads, modules, memory, [exception,] maps
  out.Put<DWORD>(kSignature);
  out.Put<DWORD>(kVersion);
  out.Put<DWORD>(streamCount);
  out.Put<DWORD>(32);  // the directory follows the header
  out.Put<DWORD>(0);
  out.Put<DWORD>(static_cast<DWORD>(time(nullptr)));
  out.Put<ULONGLONG>(type);
  out.PutZeros(12 * streamCount);

  PutSystemInfo(out, streams);
  PutMiscInfo(out, streams);

  // Thread contexts and stacks, then the list that points at them.
  std::vector<Location> contexts;
  std::vector<MemoryRange> stacks;
  for (const ThreadState& t : threads) {
    contexts.push_back(PutContext(out, t.context));
    // The position is taken before the stack bytes are appended, so that it points at the first of
    // them.
    MemoryRange range{t.stackStart, {static_cast<DWORD>(t.stackSize), out.Position()}};
    out.PutBytes(t.stack.data(), t.stackSize);
    stacks.push_back(range);
  }
  MemoryRange code{codeStart, {static_cast<DWORD>(codeSize), out.Position()}};
  out.PutBytes(codeBytes.data(), codeSize);
  out.Align4();
  DWORD threadListAt = out.Position();
  out.Put<DWORD>(static_cast<DWORD>(threads.size()));
  for (size_t i = 0; i < threads.size(); ++i) {
    out.Put<DWORD>(static_cast<DWORD>(threads[i].id));
    out.Put<DWORD>(0);      // suspend count
    out.Put<DWORD>(0);      // priority class
    out.Put<DWORD>(0);      // priority
    out.Put<ULONGLONG>(0);  // thread environment block: none on this system
    PutMemoryDescriptor(out, stacks[i]);
    out.Put<DWORD>(contexts[i].size);
    out.Put<DWORD>(contexts[i].rva);
  }
  streams.push_back({kThreadListStream, {out.Position() - threadListAt, threadListAt}});

  PutModuleList(out, modules, streams);

  DWORD memoryListAt = out.Position();
  std::vector<MemoryRange> ranges;
  // The ranges point at the stack bytes already written for the threads, so nothing is stored
  // twice. Stacks that could not be read are left out.
  for (const MemoryRange& r : stacks)
    if (r.data.size) ranges.push_back(r);
  if (code.data.size) ranges.push_back(code);
  out.Put<DWORD>(static_cast<DWORD>(ranges.size()));
  for (const MemoryRange& r : ranges) PutMemoryDescriptor(out, r);
  streams.push_back({kMemoryListStream, {out.Position() - memoryListAt, memoryListAt}});

  if (pointers) {
    // Stays zero if the faulting thread is not in the list.
    Location threadContext;
    for (size_t i = 0; i < threads.size(); ++i)
      if (threads[i].id == faulting) threadContext = contexts[i];
    const EXCEPTION_RECORD empty;
    const EXCEPTION_RECORD& record = pointers->ExceptionRecord ? *pointers->ExceptionRecord : empty;
    DWORD at = out.Position();
    out.Put<DWORD>(static_cast<DWORD>(faulting));
    out.Put<DWORD>(0);
    out.Put<DWORD>(record.ExceptionCode);
    out.Put<DWORD>(record.ExceptionFlags);
    out.Put<ULONGLONG>(0);  // no chained record
    out.Put<ULONGLONG>(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
    // Capped before it is used as a bound on the record's array. All slots are written in any
    // case, because the stream has a fixed size.
    DWORD parameters = std::min<DWORD>(record.NumberParameters, EXCEPTION_MAXIMUM_PARAMETERS);
    out.Put<DWORD>(parameters);
    out.Put<DWORD>(0);
    for (DWORD i = 0; i < EXCEPTION_MAXIMUM_PARAMETERS; ++i)
      out.Put<ULONGLONG>(i < parameters ? record.ExceptionInformation[i] : 0);
    out.Put<DWORD>(threadContext.size);
    out.Put<DWORD>(threadContext.rva);
    streams.push_back({kExceptionStream, {out.Position() - at, at}});
  }

  DWORD mapsAt = out.Position();
  out.PutBytes(mapsText.data(), mapsText.size());
  streams.push_back({kLinuxMapsStream, {static_cast<DWORD>(mapsText.size()), mapsAt}});

  // Fills the directory reserved behind the 32-byte header, 12 bytes per stream: the third entry
  // lies at 56. The order is that of the calls above.
  for (size_t i = 0; i < streams.size(); ++i) {
    DWORD entry = static_cast<DWORD>(32 + 12 * i);
    out.PatchAt<DWORD>(entry, streams[i].first);
    out.PatchAt<DWORD>(entry + 4, streams[i].second.size);
    out.PatchAt<DWORD>(entry + 8, streams[i].second.rva);
  }
  (void)process;
  if (!WriteAll(file, out.Bytes())) return FALSE;
  return TRUE;
}
