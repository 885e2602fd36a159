/*
 * Opens a ZIP archive through libzip and writes single entries below a folder. Open and
 * OpenFromMemory both drop the previous archive and finish in AfterOpen, which checks the entry
 * count. ExtractEntry builds on GetEntryInfo for the decoded name, size and link mark, cuts the
 * name up with SplitEntryPath and walks the folders by descriptor before it copies data.
 * bytesWritten_ adds up over the extractions until Close sets it back to zero.
 */
#include "zip/zip_archive.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/codepage.h"

namespace zipkit {
namespace {

ZipStatus Fail(ZipErrc code, std::string message) { return ZipStatus{code, std::move(message)}; }

std::string ErrnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Gives up ownership: the destructor no longer closes the descriptor, so the caller has to.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Decodes the whole text or nothing: false when a byte sequence is not valid in the code page.
bool DecodeStrict(std::string_view raw, UINT codePage, std::wstring& out) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (raw.empty()) {
    out.clear();
    return true;
  }
  // The first call only measures. The length is passed explicitly, so no terminating zero is
  // counted and n is exactly the text length.
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
  if (n <= 0) return false;
  out.assign(static_cast<std::size_t>(n), L'\0');
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, raw.data(), static_cast<int>(raw.size()), out.data(), n) ==
         n;
}

struct Origin {
  bool windows = true;  // made by an MS-DOS, OS/2 or Windows file system (or unknown)
  bool link = false;    // a Unix symbolic link
};

Origin OriginOf(zip_t* archive, zip_uint64_t index) {
  Origin origin;
  zip_uint8_t opsys = ZIP_OPSYS_DOS;
  zip_uint32_t attributes = 0;
  // Without readable attributes the defaults stand: made on Windows and not a link.
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return origin;
  origin.windows =
      opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_OS_2 || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT;
  // The upper 16 bits hold the Unix mode. For 0xA1FF0000 the shift gives 0xA1FF, whose type bits
  // are 0xA000, a symbolic link.
  origin.link = opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
  return origin;
}

std::string ArchiveError(zip_t* archive) { return zip_strerror(archive); }

}  // namespace

// "a\.\b/" gives the pieces "a" and "b" with isDirectory true; "a/../b" gives false. After false,
// `pieces` may hold the part read so far and must not be used.
bool SplitEntryPath(std::wstring_view name, std::vector<std::wstring>& pieces, bool& isDirectory) {
  pieces.clear();
  isDirectory = !name.empty() && IsSeparator(name.back());
  // Has to come before the split: flush drops empty pieces, so "/etc/x" would otherwise pass as
  // "etc" and "x".
  if (name.empty() || IsSeparator(name.front())) return false;                      // absolute or UNC
  if (name.size() >= 2 && name[1] == L':' && IsAsciiLetter(name[0])) return false;  // drive
  std::wstring piece;
  // Ends one piece. It runs at each separator and once more after the loop, for a last piece with
  // no separator behind it.
  auto flush = [&]() {
    if (piece == L"..") return false;
    if (!piece.empty() && piece != L".") pieces.push_back(piece);
    piece.clear();
    return true;
  };
  for (wchar_t c : name) {
    // The cast keeps a negative value of a signed wchar_t from counting as a control character.
    if (static_cast<std::uint32_t>(c) < 0x20 || c == 0x7F) return false;
    if (IsSeparator(c)) {
      if (!flush()) return false;
    } else {
      piece += c;
    }
  }
  if (!flush()) return false;
  return !pieces.empty();
}

// The order matters because some byte sequences are valid in both code pages. The bytes D6 D0 from
// a Unix archive are not valid UTF-8, so the second try reads them as one GBK character.
std::wstring DecodeEntryName(std::string_view raw, bool flaggedUtf8, bool madeOnWindows, std::string_view cp437Utf8) {
  std::wstring name;
  if (flaggedUtf8) return win32::Utf8ToWide(raw);
  UINT first = madeOnWindows ? CP_GBK : CP_UTF8;
  UINT second = madeOnWindows ? CP_UTF8 : CP_GBK;
  if (DecodeStrict(raw, first, name)) return name;
  if (DecodeStrict(raw, second, name)) return name;
  return win32::Utf8ToWide(cp437Utf8);
}

ZipArchive::~ZipArchive() { Close(); }

void ZipArchive::Close() {
  // The archive goes before memory_, because libzip may still refer to those bytes until then.
  if (archive_) zip_discard(archive_);  // read-only: nothing to write back
  archive_ = nullptr;
  memory_.clear();
  bytesWritten_ = 0;
}

ZipStatus ZipArchive::Open(const std::wstring& path) {
  Close();
  std::string systemPath = win32::ToSystemPath(path);
  struct stat st {};
  // Checked ahead of libzip so that a missing file is reported with the system's own error text.
  if (::stat(systemPath.c_str(), &st) != 0) return Fail(ZipErrc::OpenFailed, ErrnoText(systemPath, errno));
  if (!S_ISREG(st.st_mode)) return Fail(ZipErrc::OpenFailed, systemPath + ": not a file");
  int error = 0;
  archive_ = zip_open(systemPath.c_str(), ZIP_RDONLY, &error);
  if (!archive_) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    // The text is copied before zip_error_fini, which frees the string held by the error.
    std::string text = systemPath + ": " + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Fail(ZipErrc::OpenFailed, text);
  }
  return AfterOpen();
}

ZipStatus ZipArchive::OpenFromMemory(std::string bytes) {
  Close();
  // Has to follow Close, which empties memory_.
  memory_ = std::move(bytes);
  zip_error_t ze;
  zip_error_init(&ze);
  // The 0 tells libzip not to free the buffer. It reads memory_ in place, so memory_ must stay
  // unchanged while the archive is open.
  zip_source_t* source = zip_source_buffer_create(memory_.data(), memory_.size(), 0, &ze);
  if (source) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &ze);
    // libzip takes over the source only when the open succeeds; after a failure it is still ours
    // to free.
    if (!archive_) zip_source_free(source);
  }
  if (!archive_) {
    std::string text = std::string("archive in memory: ") + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    memory_.clear();
    return Fail(ZipErrc::OpenFailed, text);
  }
  zip_error_fini(&ze);
  return AfterOpen();
}

ZipStatus ZipArchive::AfterOpen() {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  // maxEntries is looked at only here, so limits set later do not affect the entry count of an
  // archive already open.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits_.maxEntries) {
    Close();
    return Fail(ZipErrc::TooLarge, "too many entries: " + std::to_string(count));
  }
  return {};
}

int ZipArchive::GetCount() const {
  if (!archive_) return 0;
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

ZipStatus ZipArchive::GetEntryInfo(int index, ZipEntryInfo& info) const {
  if (!archive_) return Fail(ZipErrc::NotOpen, "no archive open");
  if (index < 0 || index >= GetCount()) return Fail(ZipErrc::NoSuchEntry, "no entry " + std::to_string(index));
  zip_uint64_t i = static_cast<zip_uint64_t>(index);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    return Fail(ZipErrc::Damaged, "entry " + std::to_string(index) + ": " + ArchiveError(archive_));
  }
  const char* raw = zip_get_name(archive_, i, ZIP_FL_ENC_RAW);
  const char* strict = zip_get_name(archive_, i, ZIP_FL_ENC_STRICT);
  if (!raw || !strict) return Fail(ZipErrc::Damaged, "entry " + std::to_string(index) + ": no name");
  std::string_view rawName(raw), strictName(strict);
  // libzip hands the raw bytes back unchanged under the strict rules exactly when the name is
  // ASCII or marked as UTF-8; otherwise it converts them from CP437.
  Origin origin = OriginOf(archive_, i);
  // Equal readings mean ASCII or marked UTF-8. A lone byte 0x81 becomes two UTF-8 bytes in the
  // CP437 conversion, so the readings differ and the code page is guessed from the origin.
  info.name = DecodeEntryName(rawName, rawName == strictName, origin.windows, strictName);
  info.isDirectory = !info.name.empty() && IsSeparator(info.name.back());
  info.isLink = origin.link;
  // An unknown size counts as 0, so ExtractEntry then refuses the entry at its first byte of data.
  info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  return {};
}

ZipStatus ZipArchive::ExtractEntry(int index, const std::wstring& folder, std::size_t bufferSize) {
  ZipEntryInfo info;
  if (ZipStatus status = GetEntryInfo(index, info); !status) return status;
  std::string label = "entry " + std::to_string(index) + " \"" + win32::WideToUtf8(info.name) + "\"";
  if (info.isLink) return Fail(ZipErrc::Link, label + ": symbolic link refused");
  std::vector<std::wstring> pieces;
  bool isDirectory = false;
  if (!SplitEntryPath(info.name, pieces, isDirectory)) return Fail(ZipErrc::UnsafeName, label + ": unsafe name");

  std::error_code ec;
  std::filesystem::path root(win32::ToSystemPath(folder));
  // The error code is not looked at: if the folder is still missing, the open below fails and
  // reports it.
  std::filesystem::create_directories(root, ec);
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return Fail(ZipErrc::WriteFailed, ErrnoText(root.string(), errno));

  // Walk down the folders of the path, creating them, never through a link.
  std::size_t folderCount = isDirectory ? pieces.size() : pieces.size() - 1;
  for (std::size_t p = 0; p < folderCount; ++p) {
    std::string piece = win32::ToSystemPath(pieces[p]);
    // EEXIST is accepted for whatever has that name; the openat below then insists on a real
    // folder.
    if (::mkdirat(dir.get(), piece.c_str(), 0755) != 0 && errno != EEXIST) {
      return Fail(ZipErrc::WriteFailed, ErrnoText(label + ": folder " + piece, errno));
    }
    int next = ::openat(dir.get(), piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return Fail(ZipErrc::WriteFailed, ErrnoText(label + ": folder " + piece, errno));
    // Closes the parent, and the next piece is resolved relative to the folder just opened.
    dir.Reset(next);
  }
  if (isDirectory) return {};

  // Uses the stored size before anything is opened. With a limit of 4 GiB and 3 GiB written, an
  // entry of 2 GiB is refused.
  if (bytesWritten_ + info.size > limits_.maxTotalBytes) {
    return Fail(ZipErrc::TooLarge, label + ": the archive unpacks to more than the limit");
  }
  // Opened before the output file, so an entry that libzip cannot read leaves an existing file of
  // that name untouched.
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
      zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), zip_fclose);
  if (!entry) return Fail(ZipErrc::Damaged, label + ": " + ArchiveError(archive_));

  std::string leaf = win32::ToSystemPath(pieces.back());
  Fd out(::openat(dir.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.get() < 0) return Fail(ZipErrc::WriteFailed, ErrnoText(label, errno));
  auto removeLeaf = [&](ZipStatus status) {
    out.Reset();
    ::unlinkat(dir.get(), leaf.c_str(), 0);
    return status;
  };

  std::vector<char> buffer(bufferSize > 0 ? bufferSize : 65536);
  std::uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (n < 0) return removeLeaf(Fail(ZipErrc::Damaged, label + ": " + zip_file_strerror(entry.get())));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Tested before the block is written, so data beyond the stored size or the limit never
    // reaches the file.
    if (total > info.size || bytesWritten_ + total > limits_.maxTotalBytes) {
      return removeLeaf(Fail(ZipErrc::TooLarge, label + ": more data than stored size"));
    }
    // write may take only part of a block: if 40000 of 65536 bytes go out, the next round sends
    // the other 25536.
    for (zip_int64_t done = 0; done < n;) {
      ssize_t w = ::write(out.get(), buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return removeLeaf(Fail(ZipErrc::WriteFailed, ErrnoText(label, errno)));
      done += w;
    }
  }
  if (total != info.size) return removeLeaf(Fail(ZipErrc::Damaged, label + ": data shorter than stored size"));

  // The time is set after the last write, since writing would change it again. A failure here does
  // not fail the extraction.
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
    struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
    ::futimens(out.get(), times);
  }
  // Closed by hand because a write error can show up only at close. Release comes first, so the
  // destructor does not close the same number again.
  if (::close(out.Release()) != 0) {
    return removeLeaf(Fail(ZipErrc::WriteFailed, ErrnoText(label, errno)));
  }
  // Only finished files count towards the limit; the failure paths above return before this.
  bytesWritten_ += total;
  return {};
}

}  // namespace zipkit
