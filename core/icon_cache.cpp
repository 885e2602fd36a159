#include "core/icon_cache.h"

#include <cstring>

#include "core/general_helpers.h"
#include "win32/error.h"
#include "win32/files.h"
#include "win32/icons.h"

namespace {

constexpr DWORD kLargestImageBytes = 20000;  // images of this size and above are never chosen
constexpr LONG kWidestImage = 1000;
constexpr std::size_t kSizeImageOffset = 20;  // biSizeImage in a BITMAPINFOHEADER
constexpr DWORD kIcoHeaderSize = 22;

// The last error of a failed step; never 0, so a failure can never read as success.
DWORD FailureCode() {
  const DWORD code = GetLastError();
  return code != ERROR_SUCCESS ? code : ERROR_INVALID_DATA;
}

// The library loaded as data, freed on every way out.
class DataFile {
 public:
  explicit DataFile(LPCTSTR path) : module_(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~DataFile() { Free(); }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  HMODULE get() const { return module_; }
  void Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_;
};

}  // namespace

BOOL CALLBACK EnumIconGroupProc(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* names = reinterpret_cast<CIconGroupNames*>(param);
  if (IS_INTRESOURCE(name)) {
    if (names->idCount < CIconGroupNames::kMaxEntries) {
      names->ids[names->idCount++] = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    }
  } else if (names->nameCount < CIconGroupNames::kMaxEntries) {
    names->names[names->nameCount++] = CString(name);
  }
  return TRUE;
}

bool ParseIconImage(const BYTE* image, DWORD size, IconImageInfo& info) {
  if (!image) return false;
  const auto header = win32::ReadIconImageHeader(win32::ByteView(image, size));
  if (!header) return false;
  info.png = header->png;
  info.width = header->width;
  info.storedHeight = header->height;
  info.planes = header->planes;
  info.bitCount = header->bitCount;
  return true;
}

std::string WriteIcoHeader(const IconImageInfo& info, DWORD imageSize) {
  const unsigned depth = unsigned{info.planes} * info.bitCount;
  const LONG height = info.png ? info.storedHeight : info.storedHeight / 2;
  std::string header;
  const auto put16 = [&](WORD v) { header.append(reinterpret_cast<const char*>(&v), 2); };
  const auto put32 = [&](DWORD v) { header.append(reinterpret_cast<const char*>(&v), 4); };
  put16(0);  // reserved
  put16(1);  // icon
  put16(1);  // one image
  header.push_back(static_cast<char>(static_cast<BYTE>(info.width)));
  header.push_back(static_cast<char>(static_cast<BYTE>(height)));
  header.push_back(static_cast<char>(depth < 8 ? static_cast<BYTE>(1u << depth) : 0));
  header.push_back(0);
  put16(info.planes);
  put16(info.bitCount);
  put32(imageSize);
  put32(kIcoHeaderSize);
  return header;
}

DWORD WriteIcoFile(LPCTSTR icoPath, const IconImageInfo& info, const std::string& image) {
  std::string file = WriteIcoHeader(info, static_cast<DWORD>(image.size()));
  file += image;
  if (!win32::WriteFileAtomically(icoPath, file)) return FailureCode();
  return ERROR_SUCCESS;
}

DWORD ExtractIconToFile(LPCTSTR programPath, CIconGroupNames& names, LPCTSTR icoPath) {
  if (!programPath || !icoPath) return ERROR_INVALID_PARAMETER;
  DataFile library(programPath);
  if (!library.get()) return FailureCode();

  names.idCount = 0;
  names.nameCount = 0;
  if (!EnumResourceNamesW(library.get(), RT_GROUP_ICON, EnumIconGroupProc, reinterpret_cast<LONG_PTR>(&names))) {
    return FailureCode();
  }

  HRSRC group = nullptr;
  if (names.idCount > 0) group = FindResourceW(library.get(), MAKEINTRESOURCEW(names.ids[0]), RT_GROUP_ICON);
  if (!group && names.nameCount > 0) group = FindResourceW(library.get(), names.names[0], RT_GROUP_ICON);
  if (!group) {
    if (names.idCount == 0 && names.nameCount == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FailureCode();
  }
  const HGLOBAL groupData = LoadResource(library.get(), group);
  const auto* groupBytes = static_cast<const BYTE*>(LockResource(groupData));
  if (!groupBytes) return FailureCode();
  const auto entries = win32::ParseIconGroup(win32::ByteView(groupBytes, SizeofResource(library.get(), group)));
  if (!entries) return kIconNoUsableImage;

  const BYTE* chosen = nullptr;
  DWORD chosenSize = 0;
  for (const win32::IconGroupEntry& entry : *entries) {
    const HRSRC icon = FindResourceW(library.get(), MAKEINTRESOURCEW(entry.id), RT_ICON);
    if (!icon) return FailureCode();
    const DWORD size = SizeofResource(library.get(), icon);
    if (size >= kLargestImageBytes || size <= chosenSize) continue;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(library.get(), icon)));
    if (!bytes) return FailureCode();
    chosen = bytes;
    chosenSize = size;
  }
  if (!chosen) return kIconNoUsableImage;

  std::string image(reinterpret_cast<const char*>(chosen), chosenSize);
  library.Free();
  IconImageInfo info;
  if (!ParseIconImage(reinterpret_cast<const BYTE*>(image.data()), chosenSize, info) || info.width > kWidestImage) {
    return kIconNoUsableImage;
  }
  if (!info.png) std::memset(image.data() + kSizeImageOffset, 0, 4);  // biSizeImage
  return WriteIcoFile(icoPath, info, image);
}

CString GetOwnIconDir() { return GetUserDataDir() + L"OwnIcon\\"; }

CString GetSysIconDir() { return GetUserDataDir() + L"SysIcon\\"; }

CString GetOwnIconFilePath(const CString& fileName) {
  const CString dir = GetOwnIconDir();
  if (GetFileAttributesW(dir) == INVALID_FILE_ATTRIBUTES) {
    CreateDirectoryW(GetUserDataDir(), nullptr);  // the data folder itself may not be made yet
    CreateDirectoryW(dir, nullptr);
  }
  return dir + fileName;
}
