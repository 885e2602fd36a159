// Arbitrary bytes as a settings file: parsed, read, edited and read again, in memory and through
// the profile functions on a real file. Checks that parsing keeps every byte, that a written value
// reads back as written and that edits leave other sections alone.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/ini_document.h"
#include "win32/profile.h"

namespace {

// A name the program could use: letters, digits and a few marks, never blank.
std::wstring Name(FuzzedDataProvider& in) {
  static const char kChars[] = "abcABC019_.- ";
  std::wstring name;
  size_t length = in.ConsumeIntegralInRange<size_t>(1, 6);
  for (size_t i = 0; i < length; ++i) name += static_cast<wchar_t>(kChars[in.ConsumeIntegralInRange<size_t>(0, 12)]);
  if (name.find_first_not_of(L' ') == std::wstring::npos) name = L"k";
  return name;
}

// A value: printable ASCII (no line breaks), possibly quoted or padded.
std::wstring Value(FuzzedDataProvider& in) {
  std::string raw = in.ConsumeRandomLengthString(40);
  std::wstring value;
  for (char c : raw)
    if (c >= 0x20 && c < 0x7F) value += static_cast<wchar_t>(c);
  return value;
}

// What a read gives for a written value: trimmed, one pair of quotes removed.
std::wstring AsRead(std::wstring v) {
  const wchar_t* blanks = L" \t";
  size_t first = v.find_first_not_of(blanks);
  if (first == std::wstring::npos) return {};
  v = v.substr(first, v.find_last_not_of(blanks) - first + 1);
  if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

std::wstring Trimmed(const std::wstring& s) {
  size_t first = s.find_first_not_of(L' ');
  return s.substr(first, s.find_last_not_of(L' ') - first + 1);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// The scratch settings file of this fuzzing process, removed at exit.
struct ScratchFile {
  ScratchFile() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    sysPath = std::string(base) + "/ini_fuzz_" + std::to_string(getpid()) + ".ini";
    path = win32::FromSystemPath(sysPath);
  }
  ~ScratchFile() { unlink(sysPath.c_str()); }
  std::string sysPath;
  std::wstring path;
};

const std::wstring& FuzzFile() {
  static const ScratchFile file;
  return file.path;
}

void InMemory(FuzzedDataProvider& in, const std::string& file) {
  win32::IniDocument doc = win32::IniDocument::Parse(file);
  Check(doc.Serialize() == file);  // nothing is lost or changed by reading

  for (const std::wstring& section : doc.SectionNames()) {
    for (const std::wstring& key : doc.KeyNames(section)) Check(doc.Get(section, key).has_value());
  }

  std::wstring section = Name(in), key = Name(in), value = Value(in);
  std::wstring otherSection = Name(in), otherKey = Name(in);
  std::optional<std::wstring> otherBefore = doc.Get(otherSection, otherKey);
  const bool sameKey = win32::IniDocument::Parse("[" + win32::WideToUtf8(Trimmed(section)) + "]\n" +
                                                 win32::WideToUtf8(Trimmed(key)) + "=1")
                           .Get(otherSection, otherKey)
                           .has_value();

  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      doc.Set(section, key, value);
      win32::IniDocument again = win32::IniDocument::Parse(doc.Serialize());
      std::optional<std::wstring> read = again.Get(section, key);
      Check(read.has_value() && *read == AsRead(value));
      if (!sameKey) Check(again.Get(otherSection, otherKey) == otherBefore);
      break;
    }
    case 1:
      doc.DeleteKey(section, key);
      if (!sameKey) Check(win32::IniDocument::Parse(doc.Serialize()).Get(otherSection, otherKey) == otherBefore);
      break;
    case 2:
      doc.DeleteSection(section);
      win32::IniDocument::Parse(doc.Serialize()).SectionNames();
      break;
  }
}

void ThroughTheProfileFunctions(FuzzedDataProvider& in, const std::string& file) {
  const std::wstring& path = FuzzFile();
  if (!win32::WriteFileAtomically(path, file)) return;
  std::wstring section = Name(in), key = Name(in), value = Value(in);
  DWORD size = in.ConsumeIntegralInRange<DWORD>(1, 64);
  std::wstring buffer(size, L'#');
  DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"error", buffer.data(), size, path.c_str());
  Check(n < size && buffer[n] == L'\0');
  n = GetPrivateProfileSectionNamesW(buffer.data(), size, path.c_str());
  Check(n < size);
  n = GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(), size, path.c_str());
  Check(n < size);
  GetPrivateProfileIntW(section.c_str(), key.c_str(), 7, path.c_str());

  Check(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str()));
  std::wstring read(1000, L'\0');
  n = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"error", read.data(), 1000, path.c_str());
  Check(read.substr(0, n) == AsRead(value).substr(0, 999));
  Check(WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, path.c_str()));
  Check(WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, path.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool throughFiles = in.ConsumeBool();
  std::string params = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 96));
  std::string file = in.ConsumeRemainingBytesAsString();
  FuzzedDataProvider paramsIn(reinterpret_cast<const uint8_t*>(params.data()), params.size());
  if (throughFiles) ThroughTheProfileFunctions(paramsIn, file);
  else InMemory(paramsIn, file);
  return 0;
}
