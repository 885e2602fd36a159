#include "win32/resource.h"

#include <dlfcn.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/pe_image.h"

namespace {

constexpr ULONG_PTR kDataFileTag = 1;

struct FoundResource {
  win32::ResourceData data;
};

// A PE file opened as data. Found resources stay valid as long as the module.
struct DataFileModule {
  explicit DataFileModule(win32::PeImage img) : image(std::move(img)) {}
  win32::PeImage image;
  std::mutex lock;
  std::deque<FoundResource> found;
};

DataFileModule* AsDataFile(HMODULE module) {
  const auto bits = reinterpret_cast<ULONG_PTR>(module);
  if (!(bits & kDataFileTag)) return nullptr;
  return reinterpret_cast<DataFileModule*>(bits & ~kDataFileTag);
}

// Integer resource, "#123" (decimal) or a name.
std::optional<win32::ResourceKey> KeyFrom(LPCWSTR text) {
  if (IS_INTRESOURCE(text)) return win32::ResourceKey::Id(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(text)));
  std::wstring s(text);
  if (s.size() > 1 && s[0] == L'#') {
    unsigned long value = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (s[i] < L'0' || s[i] > L'9') return win32::ResourceKey::Name(std::move(s));
      value = value * 10 + static_cast<unsigned long>(s[i] - L'0');
      if (value > 0xFFFF) return std::nullopt;
    }
    return win32::ResourceKey::Id(static_cast<WORD>(value));
  }
  return win32::ResourceKey::Name(std::move(s));
}

HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, std::optional<WORD> language) {
  DataFileModule* m = AsDataFile(module);
  if (!m) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto typeKey = KeyFrom(type);
  const auto nameKey = KeyFrom(name);
  if (!typeKey) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!nameKey) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  DWORD error = 0;
  auto data = m->image.FindResource(*typeKey, *nameKey, language, &error);
  if (!data) {
    SetLastError(error);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(m->lock);
  m->found.push_back(FoundResource{*data});
  return reinterpret_cast<HRSRC>(&m->found.back());
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR path) { return LoadLibraryExW(path, nullptr, 0); }

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE reserved, DWORD flags) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
    DWORD error = 0;
    auto image = win32::PeImage::FromFile(path, &error);
    if (!image) {
      SetLastError(error);
      return nullptr;
    }
    auto* module = new DataFileModule(std::move(*image));
    return reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(module) | kDataFileTag);
  }
  void* handle = ::dlopen(win32::ToSystemPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (DataFileModule* m = AsDataFile(module)) {
    delete m;
    return TRUE;
  }
  if (::dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || AsDataFile(module) || !name) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = ::dlsym(module, name);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
  DataFileModule* m = AsDataFile(module);
  if (!m) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  if (!type || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto typeKey = KeyFrom(type);
  if (!typeKey) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  DWORD error = 0;
  const auto names = m->image.ResourceNames(*typeKey, &error);
  if (!names) {
    SetLastError(error);
    return FALSE;
  }
  for (const win32::ResourceKey& key : *names) {
    BOOL goOn = FALSE;
    if (key.isId) {
      goOn = proc(module, type, MAKEINTRESOURCEW(key.id), param);
    } else {
      std::wstring text = key.name;
      goOn = proc(module, type, text.data(), param);
    }
    if (!goOn) break;
  }
  return TRUE;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return Find(module, type, name, std::nullopt); }

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  return Find(module, type, name, language);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!AsDataFile(module) || !resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<const FoundResource*>(resource)->data.bytes.size());
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!AsDataFile(module) || !resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto* found = reinterpret_cast<const FoundResource*>(resource);
  // An empty resource still yields a non-null handle, as a successful load must.
  return const_cast<void*>(static_cast<const void*>(&found->data));
}

LPVOID LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  const auto* resource = static_cast<const win32::ResourceData*>(data);
  return const_cast<std::uint8_t*>(resource->bytes.data());
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
