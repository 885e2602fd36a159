/*
 * Tests the Win32-style registry calls, which keep their data as registry export text in the
 * folder named by QX_REGISTRY_DIR: HKLM.reg for the machine and HKCU.reg for the user. Some tests
 * set values through the calls and inspect the text; others place text in a folder and read it
 * through the calls. Create returns an open key that the caller must close, while Query opens,
 * reads and closes by itself. The environment variable and the default 32-bit or 64-bit view
 * belong to the whole process, so SetUp sets both again for each test.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/registry.h"
#include "win32/registry_text.h"

namespace fs = std::filesystem;

namespace {

// A path as callers write it. In the 32-bit view it is stored under SOFTWARE\WOW6432Node instead,
// so a test that reads the plain place has to ask for the 64-bit view.
constexpr wchar_t kUninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Every test gets its own home and its own registry folder.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is only named here, not made. A test that puts a file into it directly has to
    // write a key first or use UseFolderWith.
    folder_ = home_.path() / "registry";
    setenv("QX_REGISTRY_DIR", folder_.c_str(), 1);
    // One test switches the default view, so it is set here instead of relying on what ran before.
    win32::SetDefaultRegistryView(win32::RegistryView::k32);
  }
  void TearDown() override { unsetenv("QX_REGISTRY_DIR"); }

  // Points the registry at another folder holding `file` with `bytes`.
  void UseFolderWith(const std::string& file, const std::string& bytes) {
    // The number grows with each call (registry-1, registry-2), so a second call in a test gets an
    // empty folder, and nothing known about the earlier one can answer for it.
    folder_ = home_.path() / ("registry-" + std::to_string(++folders_));
    fs::create_directories(folder_);
    qxtest::WriteFileBytes(folder_ / file, bytes);
    setenv("QX_REGISTRY_DIR", folder_.c_str(), 1);
  }

  // Reads the file itself, past the registry calls, so the stored text can be checked byte by
  // byte.
  std::string HiveText(const char* file = "HKLM.reg") { return qxtest::ReadFileBytes(folder_ / file); }

  qxtest::TempHome home_;
  fs::path folder_;
  int folders_ = 0;
};

// Opens the key if it already exists. EXPECT is used because ASSERT cannot return a value; on
// failure the caller gets a null key.
HKEY Create(HKEY root, const wchar_t* path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS) << path;
  return key;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
  // The size is in bytes and includes the NUL, as the registry calls expect for strings. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

void SetDword(HKEY key, const wchar_t* name, DWORD v) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v)), ERROR_SUCCESS);
}

// The value as the caller sees it: type and the raw bytes.
struct Read {
  // Starts at a value other than ERROR_SUCCESS, which is 0, so a result that was never filled in
  // cannot pass for a good one.
  LONG status = -1;
  DWORD type = 0;
  std::string bytes;
  std::wstring Text() const {
    // The terminating NUL is kept, which is why the expected strings end in L'\0'. Copying with
    // memcpy avoids reading wide characters from a byte buffer that may not be aligned for them.
    std::wstring w(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(w.data(), bytes.data(), w.size() * sizeof(wchar_t));
    return w;
  }
};

Read Query(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM access = KEY_READ) {
  Read r;
  HKEY key = nullptr;
  r.status = RegOpenKeyExW(root, path, 0, access, &key);
  if (r.status != ERROR_SUCCESS) return r;
  DWORD size = 0;
  // The first call has no buffer and only asks for the size; the second fills a buffer of that
  // size.
  r.status = RegQueryValueExW(key, name, nullptr, &r.type, nullptr, &size);
  if (r.status == ERROR_SUCCESS) {
    r.bytes.assign(size, '\0');
    r.status = RegQueryValueExW(key, name, nullptr, &r.type, reinterpret_cast<BYTE*>(r.bytes.data()), &size);
    r.bytes.resize(size);
  }
  RegCloseKey(key);
  return r;
}

// Takes a length because a wide string built from a bare pointer would stop at the first NUL, and
// lists contain several.
std::wstring W(const wchar_t* s, size_t n) { return std::wstring(s, n); }

std::string Utf16Le(const std::wstring& text) { return win32::WideToUtf16Le(text); }

}  // namespace

TEST_F(Registry, DefaultFolderIsUnderTheXdgConfigFolder) {
  // Without the variable the folder is derived from the home folder, which is this test's
  // temporary one.
  unsetenv("QX_REGISTRY_DIR");
  EXPECT_EQ(win32::RegistryFolder(), win32::FromSystemPath((home_.path() / ".config/QXDeskhive/registry").string()));
}

TEST_F(Registry, ValuesOfEveryTypeSurviveTheExportTextAndAFreshRead) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tovrek\\Round Trip");
  // The final backslash is the hard part: left unescaped in the file, it would escape the closing
  // quote and the string would run on.
  const std::wstring tricky = L"C:\\Program Files\\\"Quoted\" 水利 \\";
  SetString(key, L"Path", tricky);
  SetString(key, nullptr, L"default text");
  SetString(key, L"Expand", L"%ProgramFiles%\\x", REG_EXPAND_SZ);
  // The text format works line by line, so a line break cannot stand inside quotes.
  SetString(key, L"Lines", L"line one\nline two");
  SetDword(key, L"Count", 0xDEADBEEF);
  // The literal's own NUL comes on top of the two written, so ten characters are passed. Nine are
  // expected in the file and on reading: "one" and "two", each with its NUL, and one NUL that ends
  // the list.
  const wchar_t multi[] = L"one\0two\0\0";
  ASSERT_EQ(RegSetValueExW(key, L"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof(multi)),
            ERROR_SUCCESS);
  const BYTE blob[] = {0x00, 0xFF, 0x10, 0x80};
  ASSERT_EQ(RegSetValueExW(key, L"Blob", 0, REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);
  RegCloseKey(key);

  const std::string text = HiveText();
  // rfind with position 0 can match at the very start only, so this tests a prefix without
  // searching the whole text.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
  // The key was created without a view flag, so the default 32-bit view put it under WOW6432Node.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Tovrek\\Round Trip]\r\n"), std::string::npos);
  EXPECT_NE(text.find(win32::WideToUtf8(L"\"Path\"=\"C:\\\\Program Files\\\\\\\"Quoted\\\" 水利 \\\\\"\r\n")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("@=\"default text\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Count\"=dword:deadbeef\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=hex:00,ff,10,80\r\n"), std::string::npos);
  // Wide strings are stored as two-byte little-endian units whatever the size of wchar_t: 'o' is
  // 6f,00. The nine characters give 18 bytes.
  EXPECT_NE(text.find("\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Lines\"=hex(1):"), std::string::npos);  // control characters go as UTF-16 bytes

  // The text moves to a folder that has not been used before, so the values below can only come
  // from parsing it.
  UseFolderWith("HKLM.reg", text);
  const wchar_t* path = L"software\\TOVREK\\round trip";  // names are found without regard to case
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, path, L"PATH").Text(), tricky + L'\0');
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, path, L"").Text(), std::wstring(L"default text") + L'\0');
  Read expand = Query(HKEY_LOCAL_MACHINE, path, L"expand");
  EXPECT_EQ(expand.type, REG_EXPAND_SZ);
  EXPECT_EQ(expand.Text(), std::wstring(L"%ProgramFiles%\\x") + L'\0');
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, path, L"Lines").Text(), std::wstring(L"line one\nline two") + L'\0');
  Read count = Query(HKEY_LOCAL_MACHINE, path, L"count");
  EXPECT_EQ(count.type, REG_DWORD);
  // The DWORD comes back in little-endian byte order, lowest byte first.
  EXPECT_EQ(count.bytes, std::string("\xEF\xBE\xAD\xDE", 4));
  Read m = Query(HKEY_LOCAL_MACHINE, path, L"Multi");
  EXPECT_EQ(m.type, REG_MULTI_SZ);
  EXPECT_EQ(m.Text(), W(multi, 9));
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, path, L"Blob").bytes, std::string("\x00\xFF\x10\x80", 4));
  // The text written back is the same text.
  HKEY again = Create(HKEY_LOCAL_MACHINE, path);
  // Sets the value it already has, through a path in another case. The file must still match byte
  // for byte, including the first spelling of the key names.
  SetDword(again, L"Count", 0xDEADBEEF);
  RegCloseKey(again);
  EXPECT_EQ(HiveText(), text);
}

TEST_F(Registry, ReadsAHandWrittenUtf16ExportWithContinuationsAndDeletions) {
  // Lines take effect in order: "Gone"=- removes the value set just above it, and a header
  // starting with "[-" removes the key. A backslash at the end of a hex line continues it on the
  // next, so DisplayIcon ends with the 00,00 of the second line.
  const std::wstring reg =
      L"Windows Registry Editor Version 5.00\r\n"
      L"\r\n"
      L"; a comment\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane Tool_is1]\r\n"
      L"\"DisplayName\"=\"Corvane 工具\"\r\n"
      L"\"Inno Setup: Setup Version\"=\"5.5.9 (u)\"\r\n"
      L"\"InstallLocation\"=\"C:\\\\Program Files (x86)\\\\Corvane\\\\\"\r\n"
      L"\"DisplayIcon\"=hex(2):43,00,3a,00,5c,00,61,00,2e,00,69,00,63,00,6f,00,\\\r\n"
      L"  00,00\r\n"
      L"\"EstimatedSize\"=dword:0000ff00\r\n"
      L"\"Gone\"=\"soon\"\r\n"
      L"\"Gone\"=-\r\n"
      L"\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Removed]\r\n"
      L"\"X\"=\"y\"\r\n"
      L"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Removed]\r\n";
  UseFolderWith("HKLM.reg", "\xFF\xFE" + Utf16Le(reg));

  const std::wstring entry = std::wstring(kUninstall) + L"\\corvane tool_IS1";
  // The text names the key without WOW6432Node, so the default 32-bit view would look in the wrong
  // place.
  const REGSAM native = KEY_READ | KEY_WOW64_64KEY;
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"DisplayName", native).Text(),
            std::wstring(L"Corvane 工具") + L'\0');
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"InstallLocation", native).Text(),
            std::wstring(L"C:\\Program Files (x86)\\Corvane\\") + L'\0');
  Read icon = Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"DisplayIcon", native);
  EXPECT_EQ(icon.type, REG_EXPAND_SZ);
  EXPECT_EQ(icon.Text(), std::wstring(L"C:\\a.ico") + L'\0');
  Read size = Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"EstimatedSize", native);
  DWORD v = 0;
  std::memcpy(&v, size.bytes.data(), 4);
  EXPECT_EQ(v, 0xff00u);
  // A deleted value and a deleted key give the same error; for the key it already comes from
  // opening it.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"Gone", native).status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, (std::wstring(kUninstall) + L"\\Removed").c_str(), L"X", native).status,
            ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, TheThirtyTwoBitViewLivesUnderWow6432Node) {
  // The same parent path is used with each view flag, so only the flag decides where the key is
  // stored.
  HKEY key =
      Create(HKEY_LOCAL_MACHINE, (std::wstring(kUninstall) + L"\\Only32").c_str(), KEY_ALL_ACCESS | KEY_WOW64_32KEY);
  SetString(key, L"DisplayVersion", L"1.0");
  RegCloseKey(key);
  key = Create(HKEY_LOCAL_MACHINE, (std::wstring(kUninstall) + L"\\Only64").c_str(), KEY_ALL_ACCESS | KEY_WOW64_64KEY);
  SetString(key, L"DisplayVersion", L"2.0");
  RegCloseKey(key);

  const std::string text = HiveText();
  EXPECT_NE(
      text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Only32]"),
      std::string::npos);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Only64]"),
            std::string::npos);

  const std::wstring only32 = std::wstring(kUninstall) + L"\\Only32";
  const std::wstring only64 = std::wstring(kUninstall) + L"\\Only64";
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, only32.c_str(), L"DisplayVersion", KEY_READ).status, ERROR_SUCCESS);
  // A key is found through the view it was made in. The other view looks in a different place and
  // reports it missing, although the path is the same.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, only32.c_str(), L"DisplayVersion", KEY_READ | KEY_WOW64_64KEY).status,
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, only64.c_str(), L"DisplayVersion", KEY_READ).status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, only64.c_str(), L"DisplayVersion", KEY_READ | KEY_WOW64_64KEY).status,
            ERROR_SUCCESS);
  // The 64-bit view still sees the redirected keys at their stored place.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Only32"),
                  L"DisplayVersion", KEY_READ | KEY_WOW64_64KEY)
                .status,
            ERROR_SUCCESS);

  win32::SetDefaultRegistryView(win32::RegistryView::k64);
  // KEY_READ without a view flag follows the default, so the lookup that failed above succeeds
  // now.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, only64.c_str(), L"DisplayVersion", KEY_READ).status, ERROR_SUCCESS);
  win32::SetDefaultRegistryView(win32::RegistryView::k32);

  // The user hive is never redirected.
  key = Create(HKEY_CURRENT_USER, L"SOFTWARE\\Tovrek", KEY_ALL_ACCESS | KEY_WOW64_32KEY);
  SetDword(key, L"x", 1);
  RegCloseKey(key);
  // The key was created with the 32-bit flag, and its path still has no WOW6432Node.
  EXPECT_NE(HiveText("HKCU.reg").find("[HKEY_CURRENT_USER\\SOFTWARE\\Tovrek]"), std::string::npos);

  // Nor are the classes, which HKEY_CLASSES_ROOT shows.
  key = Create(HKEY_CLASSES_ROOT, L".qxbox");
  SetString(key, nullptr, L"QXBox.Document");
  RegCloseKey(key);
  EXPECT_NE(HiveText().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.qxbox]\r\n@=\"QXBox.Document\""),
            std::string::npos);
  // Created through the default 32-bit view and found through the 64-bit one, so both views share
  // the classes.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.qxbox", L"", KEY_READ | KEY_WOW64_64KEY).status,
            ERROR_SUCCESS);
}

TEST_F(Registry, QueryNeverWritesPastTheCallersBufferAndReportsTheNeededSize) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Sizes");
  SetString(key, L"Text", L"abcdef");
  // With the literal's own NUL these are six characters: a, NUL, b, c, NUL, NUL.
  const wchar_t multi[] = L"a\0bc\0";
  ASSERT_EQ(RegSetValueExW(key, L"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof(multi)),
            ERROR_SUCCESS);
  SetDword(key, L"Dword", 5);

  struct Case {
    const wchar_t* name;
    DWORD needed;  // in bytes of this platform's wchar_t
  } cases[] = {
      {L"Text", 7 * sizeof(wchar_t)},   // six characters and the NUL
      {L"Multi", 6 * sizeof(wchar_t)},  // "a", "bc", each with its NUL, and the NUL that ends the list
      {L"Dword", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(win32::WideToUtf8(c.name));
    DWORD size = 0;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.needed);
    // Four sizes: none, one byte short, exact, and more than enough.
    for (DWORD given : {DWORD{0}, c.needed - 1, c.needed, c.needed + 8}) {
      // The 16 extra bytes are not announced to the call, so a change to them shows a write past
      // the end. They also keep data() from being null when the given size is 0; a null buffer
      // would only ask for the size and succeed.
      std::vector<BYTE> buffer(given + 16, 0xAB);
      size = given;
      LONG r = RegQueryValueExW(key, c.name, nullptr, &type, buffer.data(), &size);
      // The needed size is reported on failure too, so a caller can grow its buffer and try again.
      EXPECT_EQ(size, c.needed);
      if (given < c.needed) {
        EXPECT_EQ(r, ERROR_MORE_DATA);
        for (BYTE b : buffer) ASSERT_EQ(b, 0xAB);  // nothing written
      } else {
        EXPECT_EQ(r, ERROR_SUCCESS);
        for (size_t i = c.needed; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB);
      }
    }
  }
  // Strings set without their NUL still come back terminated.
  const wchar_t bare[] = {L'x', L'y'};
  // sizeof(bare) covers the two letters only; reading adds the NUL and reports three characters.
  ASSERT_EQ(RegSetValueExW(key, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare), sizeof(bare)), ERROR_SUCCESS);
  wchar_t out[8];
  DWORD size = sizeof(out);
  ASSERT_EQ(RegQueryValueExW(key, L"Bare", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3 * sizeof(wchar_t));
  EXPECT_STREQ(out, L"xy");
  EXPECT_EQ(RegQueryValueExW(key, L"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, EnumeratesSubkeysInCaseInsensitiveOrderUntilNoMoreItems) {
  HKEY parent = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Enum");
  for (const wchar_t* name : {L"beta", L"Alpha", L"GAMMA", L"a long subkey name"}) RegCloseKey(Create(parent, name));
  HKEY again = Create(parent, L"ALPHA");  // the same key: keeps its first spelling
  RegCloseKey(again);
  SetDword(parent, L"v1", 1);
  SetDword(parent, L"V2", 2);

  std::vector<std::wstring> names;
  LONG r = ERROR_SUCCESS;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Going in, the length is the room in the buffer, NUL included; coming out, it is the name's
    // length without the NUL. It has to be set again on each turn.
    DWORD length = 256;
    r = RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (r != ERROR_SUCCESS) break;
    EXPECT_EQ(length, std::wcslen(name));
    names.push_back(name);
  }
  EXPECT_EQ(r, ERROR_NO_MORE_ITEMS);
  // Neither the order of creation nor upper case matters. "a long subkey name" precedes "Alpha"
  // because the blank after the a sorts before l.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a long subkey name", L"Alpha", L"beta", L"GAMMA"}));

  wchar_t small[4];
  DWORD length = 4;
  EXPECT_EQ(RegEnumKeyExW(parent, 0, small, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // "Alpha" needs six characters with its NUL, and the buffer has four.
  EXPECT_EQ(RegEnumKeyW(parent, 1, small, 4), ERROR_MORE_DATA);

  DWORD subkeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  // The longest name is "a long subkey name" with 18 characters, not counting a NUL. The longest
  // data, by contrast, is given in bytes: 4 for a DWORD.
  EXPECT_EQ(maxSub, 18u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 2u);
  EXPECT_EQ(maxData, 4u);

  wchar_t valueName[8];
  DWORD nameLength = 8, type = 0, data = 0, dataSize = sizeof(data);
  ASSERT_EQ(RegEnumValueW(parent, 1, valueName, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dataSize),
            ERROR_SUCCESS);
  EXPECT_STREQ(valueName, L"V2");
  EXPECT_EQ(data, 2u);
  // The call above replaced this with the length of "V2", so the room has to be stated again.
  nameLength = 8;
  EXPECT_EQ(RegEnumValueW(parent, 2, valueName, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(parent);
}

TEST_F(Registry, DeletesValuesKeysAndTreesAsWindowsDoes) {
  HKEY root = Create(HKEY_CURRENT_USER, L"Software\\Del");
  // Creating a nested path also makes the keys on the way, so Child exists too. The handle belongs
  // to Grandchild.
  HKEY child = Create(root, L"Child\\Grandchild");
  SetDword(child, L"x", 1);
  SetDword(root, L"keep", 1);
  EXPECT_EQ(RegDeleteValueW(root, L"KEEP"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(root, L"keep"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(root, L"Child"), ERROR_ACCESS_DENIED);  // it has a subkey
  // The handle `child` is still open here; deleting the key does not wait for it to be closed.
  EXPECT_EQ(RegDeleteKeyW(root, L"child\\grandchild"), ERROR_SUCCESS);
  // A handle to a deleted key reports it.
  EXPECT_EQ(RegSetValueExW(child, L"y", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4), ERROR_KEY_DELETED);
  RegCloseKey(child);
  // Child itself was never deleted; this puts two new levels under it, which RegDeleteTreeW then
  // removes in one call.
  RegCloseKey(Create(root, L"Child\\A\\B"));
  EXPECT_EQ(RegDeleteTreeW(root, L"Child"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(root, L"Child", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(HiveText("HKCU.reg").find("Child"), std::string::npos);
  RegCloseKey(root);
}

TEST_F(Registry, HandlesKeepTheirAccessAndCloseOnce) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Access"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Access", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD v = 1;
  // The access asked for when the key was opened decides what the handle may do, whatever the key
  // itself would allow.
  EXPECT_EQ(RegSetValueExW(key, L"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is recognised and reported, both on a second close and on later use.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(key, L"x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, L"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  HKEY bad = nullptr;
  // Key names become header lines in the text file, where a line break would split the header in
  // two.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\line\nbreak", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad,
                            nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, SeesChangesMadeToTheFileByOthers) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Watched"));
  std::string edited =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Watched]\r\n\"New\"=\"from an "
      "editor\"\r\n";
  // The file is replaced after this process has already used it, so the next read has to notice
  // the new content. The new text names the key outside WOW6432Node, hence the 64-bit view in the
  // query.
  qxtest::WriteFileBytes(folder_ / "HKLM.reg", edited);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Watched", L"New", KEY_READ | KEY_WOW64_64KEY).Text(),
            std::wstring(L"from an editor") + L'\0');
}

TEST_F(Registry, AFileThatCannotBeParsedIsReadButNeverOverwritten) {
  const std::string broken =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Half]\r\n\"Good\"=dword:00000001\r\n"
      "\"Bad\"=dword:xyz\r\n";
  // The "Bad" line has no valid number, but the "Good" line before it can still be read.
  UseFolderWith("HKCU.reg", broken);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, L"Software\\Half", L"Good").status, ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Half", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD v = 2;
  // Saving rewrites the whole file and would drop the line that was not understood, so the change
  // is refused with ERROR_BADDB.
  EXPECT_EQ(RegSetValueExW(key, L"Good", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_BADDB);
  RegCloseKey(key);
  EXPECT_EQ(HiveText("HKCU.reg"), broken);

  UseFolderWith("HKCU.reg", "this is not a registry file\n");
  // Without a valid header not even a new key is accepted, and the foreign text stays as it was.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(HiveText("HKCU.reg"), "this is not a registry file\n");
}

TEST_F(Registry, ReadsAWinePrefixSystemFileWhenNoHiveFileExists) {
  const std::string wine =
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n"
      "#arch=win64\n"
      "\n"
      "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Marlit Viewer] 1700000000\n"
      "#time=1d9f0c1a2b3c4d5\n"
      "\"DisplayName\"=\"Marlit \\x770b\\x56fe\"\n"
      "\"UninstallString\"=str(2):\"C:\\\\Marlit\\\\unins000.exe\"\n";
  // Wine writes this format differently: keys are relative to the machine root, each header is
  // followed by a number, \x770b stands for one character, and str(2) marks an expandable string.
  UseFolderWith("system.reg", wine);
  const std::wstring entry = std::wstring(kUninstall) + L"\\Marlit Viewer";
  // The default 32-bit view finds the entry although Wine spells the redirected key Wow6432Node.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"DisplayName").Text(), std::wstring(L"Marlit 看图") + L'\0');
  Read uninstall = Query(HKEY_LOCAL_MACHINE, entry.c_str(), L"UninstallString");
  EXPECT_EQ(uninstall.type, REG_EXPAND_SZ);
  EXPECT_EQ(uninstall.Text(), std::wstring(L"C:\\Marlit\\unins000.exe") + L'\0');
  // A change goes to HKLM.reg; the Wine file stays as it was.
  HKEY key = Create(HKEY_LOCAL_MACHINE, entry.c_str());
  SetDword(key, L"Seen", 1);
  RegCloseKey(key);
  EXPECT_EQ(qxtest::ReadFileBytes(folder_ / "system.reg"), wine);
  // The new HKLM.reg also holds the values read from the Wine file. With only the new value in it,
  // the others would disappear as soon as the hive file is used in place of system.reg.
  EXPECT_NE(HiveText().find("\"DisplayName\"=\""), std::string::npos);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValues = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HKEY key = nullptr;
      std::wstring path = L"Software\\Threads\\T" + std::to_wstring(t);
      // A thread that cannot create its key just returns; the test notices when it opens that key
      // below.
      if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS)
        return;
      for (DWORD i = 0; i < kValues; ++i) {
        std::wstring name = L"v" + std::to_wstring(i);
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
        DWORD back = 0, size = 4;
        // Reads are mixed in with the writes so that both run at the same time across the threads;
        // the values are checked at the end.
        RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size);
      }
      RegCloseKey(key);
    });
  }
  for (auto& th : threads) th.join();
  // The argument is evaluated before the folder changes, so this copies the finished file to a new
  // place. The counts below then come from what was saved.
  UseFolderWith("HKCU.reg", HiveText("HKCU.reg"));
  for (int t = 0; t < kThreads; ++t) {
    HKEY key = nullptr;
    std::wstring path = L"Software\\Threads\\T" + std::to_wstring(t);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    // Each thread wrote v0 to v24 under its own key, so a smaller count means that one save
    // overwrote another.
    EXPECT_EQ(values, static_cast<DWORD>(kValues));
    RegCloseKey(key);
  }
}
