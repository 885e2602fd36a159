// The registry store: hive files, open-key handles, views and the auto-run mirror.

#include "win32/registry.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

#include "win32/autostart.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/registry_file.h"
#include "win32/registry_text.h"

namespace {

using win32::reg::Key;
using win32::reg::SameName;
using win32::reg::Value;
using Path = std::vector<std::wstring>;

enum class HiveId { kMachine, kUser };

constexpr std::string_view kAutoRunName = "QXDeskhive";
constexpr wchar_t kAutoRunValue[] = L"QXDeskhive";
const Path kRunKeyPath = {L"Software", L"Microsoft", L"Windows", L"CurrentVersion", L"Run"};

// An open key remembers where it is, not a node: the tree may be read again from disk at any call.
struct OpenKey {
  HiveId hive = HiveId::kMachine;
  Path logical;  // below the hive root, before view redirection
  bool view32 = true;
  REGSAM access = 0;
};

struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

struct HiveState {
  Key root;
  bool loaded = false;
  std::string source;  // the file the tree was read from ("" when none existed)
  FileIdentity identity;
  bool broken = false;  // the file could not be read whole: changes are refused
};

FileIdentity Identify(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  return id;
}

std::wstring RootName(HiveId hive) { return hive == HiveId::kMachine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER"; }
std::string FileName(HiveId hive) { return hive == HiveId::kMachine ? "HKLM.reg" : "HKCU.reg"; }
std::string WineFileName(HiveId hive) { return hive == HiveId::kMachine ? "system.reg" : "user.reg"; }

LONG ErrorFrom(int err) { return static_cast<LONG>(win32::ErrorFromErrno(err)); }

std::atomic<int> g_defaultView{-1};  // -1: not set, take QX_REGISTRY_VIEW

bool DefaultIs32() { return win32::DefaultRegistryView() == win32::RegistryView::k32; }

bool ViewIs32(REGSAM access, bool fallback) {
  if (access & KEY_WOW64_32KEY) return true;
  if (access & KEY_WOW64_64KEY) return false;
  return fallback;
}

REGSAM EffectiveAccess(REGSAM access) {
  if (access & (0x10000000u | 0x02000000u)) return KEY_ALL_ACCESS;  // GENERIC_ALL, MAXIMUM_ALLOWED
  REGSAM out = access;
  if (access & 0x80000000u) out |= KEY_READ;   // GENERIC_READ
  if (access & 0x40000000u) out |= KEY_WRITE;  // GENERIC_WRITE
  return out;
}

bool Allowed(const OpenKey& key, REGSAM need) { return (key.access & need) == need; }

Path SplitSubKey(LPCWSTR subKey) {
  Path parts;
  if (!subKey) return parts;
  std::wstring_view s(subKey);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(L'\\', start);
    if (end == std::wstring_view::npos) end = s.size();
    if (end > start) parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The stored location of a logical path: the 32-bit view of HKLM\SOFTWARE is under WOW6432Node.
// SOFTWARE\Classes (HKEY_CLASSES_ROOT) is shared by both views.
Path Physical(HiveId hive, const Path& logical, bool view32) {
  Path p = logical;
  if (hive == HiveId::kMachine && view32 && p.size() >= 2 && SameName(p[0], L"SOFTWARE") &&
      !SameName(p[1], L"WOW6432Node") && !SameName(p[1], L"Classes"))
    p.insert(p.begin() + 1, L"WOW6432Node");
  return p;
}

bool SamePath(const Path& a, const Path& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameName(a[i], b[i])) return false;
  return true;
}

bool IsPrefix(const Path& prefix, const Path& path) {
  if (prefix.size() > path.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (!SameName(prefix[i], path[i])) return false;
  return true;
}

Key* Find(Key& root, const Path& path) {
  Key* key = &root;
  for (const std::wstring& part : path) {
    key = key->FindSubkey(part);
    if (!key) return nullptr;
  }
  return key;
}

std::string DataBytes(const Value& v) {
  if (!Value::IsText(v.type)) return v.bytes;
  std::wstring w = v.text;
  w += L'\0';
  if (v.type == REG_MULTI_SZ && v.text.empty()) w += L'\0';
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

Value ValueFromCaller(DWORD type, const BYTE* data, DWORD size) {
  if (Value::IsText(type)) {
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * sizeof(wchar_t));
    return win32::reg::TextValueFromRaw(type, std::move(raw));
  }
  Value v;
  v.type = type;
  if (size) v.bytes.assign(reinterpret_cast<const char*>(data), size);
  return v;
}

// Copies data under the Windows size rules. `size` may be null only when `data` is.
LONG CopyData(const std::string& bytes, LPBYTE data, LPDWORD size) {
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(bytes.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, bytes.data(), needed);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

// Copies a name into a buffer of `*length` characters; out, the length without the NUL.
LONG CopyName(const std::wstring& name, LPWSTR buffer, LPDWORD length) {
  if (!buffer || !length) return ERROR_INVALID_PARAMETER;
  if (*length < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

class Store {
 public:
  static Store& Get() {
    static Store* store = new Store;  // lives until the process ends
    return *store;
  }

  std::mutex mutex;

  bool IsOpen(HKEY key) const { return open_.count(reinterpret_cast<OpenKey*>(key)) != 0; }
  HKEY Add(OpenKey key) {
    auto* k = new OpenKey(std::move(key));
    open_.insert(k);
    return reinterpret_cast<HKEY>(k);
  }
  bool Remove(HKEY key) {
    auto* k = reinterpret_cast<OpenKey*>(key);
    if (!open_.erase(k)) return false;
    delete k;
    return true;
  }

  // The hive as it is on disk now (read again when its file changed).
  HiveState& Hive(HiveId id) {
    std::string folder = win32::WideToUtf8(win32::RegistryFolder());
    HiveState& state = hives_[folder + "/" + FileName(id)];
    std::string source = folder + "/" + FileName(id);
    FileIdentity identity = Identify(source);
    if (!identity.exists) {
      std::string wine = folder + "/" + WineFileName(id);
      FileIdentity wineIdentity = Identify(wine);
      if (!wineIdentity.exists && id == HiveId::kMachine) {
        // The machine's installed programs are those of the user's Wine prefix.
        wine = win32::WinePrefixFolder() + "/" + WineFileName(id);
        wineIdentity = Identify(wine);
      }
      if (wineIdentity.exists) {
        source = wine;
        identity = wineIdentity;
      }
    }
    if (!state.loaded || state.source != source || !(state.identity == identity)) Load(state, id, source, identity);
    if (id == HiveId::kUser) SyncAutoRun(state.root);
    return state;
  }

  // Writes the hive back; on failure the tree is read from disk again at the next call.
  LONG Save(HiveState& state, HiveId id) {
    std::string folder = win32::WideToUtf8(win32::RegistryFolder());
    std::string path = folder + "/" + FileName(id);
    int err = win32::reg::MakeFolders(folder, 0700);
    if (err == 0) err = win32::reg::ReplaceFileBytes(path, win32::reg::FormatHiveText(state.root, RootName(id)), 0600);
    if (err != 0) {
      state.loaded = false;
      return ErrorFrom(err);
    }
    state.source = path;
    state.identity = Identify(path);
    return ERROR_SUCCESS;
  }

 private:
  static void Load(HiveState& state, HiveId id, const std::string& source, const FileIdentity& identity) {
    state.root = Key{};
    state.broken = false;
    state.source = source;
    state.identity = identity;
    state.loaded = true;
    if (!identity.exists) return;
    std::string bytes;
    if (win32::reg::ReadFileBytes(source, bytes) != 0) {
      state.broken = true;  // unreadable: never replace it with an empty hive
      return;
    }
    std::string problem;
    if (!win32::reg::ParseHiveText(bytes, RootName(id), state.root, &problem)) state.broken = true;
  }

  // The auto-run entry is the truth for the Run value: present exactly when the entry is.
  static void SyncAutoRun(Key& root) {
    auto command = win32::autostart::ReadEntry(kAutoRunName);
    Key* run = Find(root, kRunKeyPath);
    if (!command) {
      if (run) run->RemoveValue(kAutoRunValue);
      return;
    }
    if (!run) {
      run = &root;
      for (const std::wstring& part : kRunKeyPath) run = &run->GetOrAddSubkey(part);
    }
    const Value* stored = run->FindValue(kAutoRunValue);
    if (stored && (stored->type == REG_SZ || stored->type == REG_EXPAND_SZ) &&
        win32::autostart::CommandFromRunValue(stored->text) == *command)
      return;
    Value value;
    value.type = REG_SZ;
    value.text = win32::autostart::RunValueFromCommand(*command);
    run->SetValue(kAutoRunValue, std::move(value));
  }

  std::map<std::string, HiveState> hives_;
  std::unordered_set<OpenKey*> open_;
};

// Where a handle (a predefined root or an open key) points, with the lock held.
bool Base(Store& store, HKEY key, OpenKey& out) {
  auto bits = reinterpret_cast<ULONG_PTR>(key);
  if (bits == reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE) ||
      bits == reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER) ||
      bits == reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT)) {
    out = OpenKey{};
    out.hive = bits == reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER) ? HiveId::kUser : HiveId::kMachine;
    if (bits == reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT)) out.logical = {L"SOFTWARE", L"Classes"};
    out.view32 = DefaultIs32();
    out.access = KEY_ALL_ACCESS;
    return true;
  }
  if (!key || !store.IsOpen(key)) return false;
  out = *reinterpret_cast<OpenKey*>(key);
  return true;
}

bool IsRunKey(const OpenKey& k) { return k.hive == HiveId::kUser && SamePath(k.logical, kRunKeyPath); }

// Everything a call on an existing key needs, with the lock held.
struct Located {
  OpenKey where;
  HiveState* hive = nullptr;
  Key* key = nullptr;
};

LONG Locate(Store& store, HKEY handle, REGSAM need, Located& out) {
  if (!Base(store, handle, out.where)) return ERROR_INVALID_HANDLE;
  if (!Allowed(out.where, need)) return ERROR_ACCESS_DENIED;
  out.hive = &store.Hive(out.where.hive);
  out.key = Find(out.hive->root, Physical(out.where.hive, out.where.logical, out.where.view32));
  return out.key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

bool IsAutoRunValue(const OpenKey& k, LPCWSTR name) { return IsRunKey(k) && name && SameName(name, kAutoRunValue); }

LONG OpenOrCreate(HKEY key, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  OpenKey base;
  if (!Base(store, key, base)) return ERROR_INVALID_HANDLE;
  Path sub = SplitSubKey(subKey);
  if (create && !sub.empty() && !Allowed(base, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  OpenKey target = base;
  target.logical.insert(target.logical.end(), sub.begin(), sub.end());
  target.view32 = ViewIs32(access, base.view32);
  target.access = EffectiveAccess(access);
  HiveState& hive = store.Hive(target.hive);
  Path physical = Physical(target.hive, target.logical, target.view32);
  Key* found = Find(hive.root, physical);
  if (!found) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    for (const std::wstring& part : sub)
      if (!win32::reg::IsValidKeyName(part)) return ERROR_INVALID_PARAMETER;
    if (hive.broken) return ERROR_BADDB;
    Key* k = &hive.root;
    for (const std::wstring& part : physical) k = &k->GetOrAddSubkey(part);
    LONG saved = store.Save(hive, target.hive);
    if (saved != ERROR_SUCCESS) return saved;
    if (disposition) *disposition = REG_CREATED_NEW_KEY;
  } else if (disposition) {
    *disposition = REG_OPENED_EXISTING_KEY;
  }
  *result = store.Add(std::move(target));
  return ERROR_SUCCESS;
}

LONG DeleteKey(HKEY key, LPCWSTR subKey, REGSAM access, bool tree) {
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  OpenKey target;
  if (!Base(store, key, target)) return ERROR_INVALID_HANDLE;
  Path sub = SplitSubKey(subKey);
  target.logical.insert(target.logical.end(), sub.begin(), sub.end());
  target.view32 = ViewIs32(access, target.view32);
  HiveState& hive = store.Hive(target.hive);
  Path physical = Physical(target.hive, target.logical, target.view32);
  Key* found = Find(hive.root, physical);
  if (!found) return ERROR_FILE_NOT_FOUND;
  bool contentsOnly = tree && sub.empty();
  if (!contentsOnly && physical.empty()) return ERROR_ACCESS_DENIED;  // a hive root stays
  if (!tree && !found->subkeys.empty()) return ERROR_ACCESS_DENIED;
  if (hive.broken) return ERROR_BADDB;
  if (target.hive == HiveId::kUser && (IsPrefix(target.logical, kRunKeyPath))) {
    int err = win32::autostart::RemoveEntry(kAutoRunName);
    if (err != 0) return ErrorFrom(err);
  }
  if (contentsOnly) {
    found->subkeys.clear();
    found->values.clear();
  } else {
    Path parentPath(physical.begin(), physical.end() - 1);
    Find(hive.root, parentPath)->RemoveSubkey(physical.back());
  }
  return store.Save(hive, target.hive);
}

}  // namespace

namespace win32 {

void SetDefaultRegistryView(RegistryView view) { g_defaultView = view == RegistryView::k32 ? 32 : 64; }

RegistryView DefaultRegistryView() {
  int view = g_defaultView.load();
  if (view < 0) {
    const char* env = std::getenv("QX_REGISTRY_VIEW");
    view = env && std::strcmp(env, "64") == 0 ? 64 : 32;
  }
  return view == 64 ? RegistryView::k64 : RegistryView::k32;
}

std::wstring RegistryFolder() {
  std::string folder;
  const char* dir = std::getenv("QX_REGISTRY_DIR");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (dir && *dir) {
    folder = dir;
  } else if (xdg && *xdg == '/') {
    folder = std::string(xdg) + "/QXDeskhive/registry";
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/.config/QXDeskhive/registry";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return FromSystemPath(folder);
}

}  // namespace win32

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  return OpenOrCreate(key, subKey, access, false, result, nullptr);
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, false, result, nullptr);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
  return OpenOrCreate(key, subKey, access, true, result, disposition);
}

LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, true, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  OpenKey ignored;
  if (Base(store, key, ignored) && !store.IsOpen(key)) return ERROR_SUCCESS;  // a predefined root
  return store.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY key) {
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  OpenKey ignored;
  return Base(store, key, ignored) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  Located at;
  if (LONG r = Locate(store, key, KEY_QUERY_VALUE, at); r != ERROR_SUCCESS) return r;
  const Value* value = at.key->FindValue(valueName ? valueName : L"");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  return CopyData(DataBytes(*value), data, size);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  Located at;
  if (LONG r = Locate(store, key, KEY_SET_VALUE, at); r != ERROR_SUCCESS) return r;
  if (at.hive->broken) return ERROR_BADDB;
  Value value = ValueFromCaller(type, data, size);
  if (IsAutoRunValue(at.where, valueName)) {
    auto command = (type == REG_SZ || type == REG_EXPAND_SZ) ? win32::autostart::CommandFromRunValue(value.text)
                                                             : std::vector<std::string>{};
    int err = command.empty() ? win32::autostart::RemoveEntry(kAutoRunName)
                              : win32::autostart::WriteEntry(kAutoRunName, command);
    if (err != 0) return ErrorFrom(err);
  }
  at.key->SetValue(valueName ? valueName : L"", std::move(value));
  return store.Save(*at.hive, at.where.hive);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  Located at;
  if (LONG r = Locate(store, key, KEY_SET_VALUE, at); r != ERROR_SUCCESS) return r;
  if (!at.key->FindValue(valueName ? valueName : L"")) return ERROR_FILE_NOT_FOUND;
  if (at.hive->broken) return ERROR_BADDB;
  if (IsAutoRunValue(at.where, valueName)) {
    if (int err = win32::autostart::RemoveEntry(kAutoRunName); err != 0) return ErrorFrom(err);
  }
  at.key->RemoveValue(valueName ? valueName : L"");
  return store.Save(*at.hive, at.where.hive);
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, subKey, 0, false);
}

LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM access, DWORD) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, subKey, access, false);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, 0, true); }

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                      LPDWORD classLength, PFILETIME lastWriteTime) {
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  Located at;
  if (LONG r = Locate(store, key, KEY_ENUMERATE_SUB_KEYS, at); r != ERROR_SUCCESS) return r;
  if (index >= at.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = at.key->subkeys.begin();
  std::advance(it, index);
  if (LONG r = CopyName(it->second->name, name, nameLength); r != ERROR_SUCCESS) return r;
  if (keyClass && classLength && *classLength > 0) keyClass[0] = L'\0';
  if (classLength) *classLength = 0;
  if (lastWriteTime) *lastWriteTime = FILETIME{};
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameLength) {
  return RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  Located at;
  if (LONG r = Locate(store, key, KEY_QUERY_VALUE, at); r != ERROR_SUCCESS) return r;
  if (index >= at.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const auto& [valueName, value] = at.key->values[index];
  if (LONG r = CopyName(valueName, name, nameLength); r != ERROR_SUCCESS) return r;
  if (type) *type = value.type;
  return CopyData(DataBytes(value), data, size);
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME lastWriteTime) {
  Store& store = Store::Get();
  std::lock_guard<std::mutex> lock(store.mutex);
  Located at;
  if (LONG r = Locate(store, key, KEY_QUERY_VALUE, at); r != ERROR_SUCCESS) return r;
  DWORD maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& [folded, sub] : at.key->subkeys)
    maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(sub->name.size()));
  for (const auto& [name, value] : at.key->values) {
    maxName = std::max<DWORD>(maxName, static_cast<DWORD>(name.size()));
    maxData = std::max<DWORD>(maxData, static_cast<DWORD>(DataBytes(value).size()));
  }
  if (keyClass && classLength && *classLength > 0) keyClass[0] = L'\0';
  if (classLength) *classLength = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(at.key->subkeys.size());
  if (maxSubKeyLength) *maxSubKeyLength = maxSub;
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(at.key->values.size());
  if (maxValueNameLength) *maxValueNameLength = maxName;
  if (maxValueLength) *maxValueLength = maxData;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWriteTime) *lastWriteTime = FILETIME{};
  return ERROR_SUCCESS;
}
