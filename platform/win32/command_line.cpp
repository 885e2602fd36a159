// Windows command-line splitting and quoting, and the local-memory calls that free its result.

#include <cstdlib>
#include <cstring>

#include "win32/error.h"
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/shell.h"

namespace win32 {

std::vector<std::wstring> SplitArguments(std::wstring_view s) {
  std::vector<std::wstring> out;
  size_t i = 0;
  const size_t n = s.size();
  for (;;) {
    while (i < n && (s[i] == L' ' || s[i] == L'\t')) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    while (i < n) {
      wchar_t c = s[i];
      if (!quoted && (c == L' ' || c == L'\t')) break;
      if (c == L'\\') {
        size_t count = 0;
        while (i < n && s[i] == L'\\') {
          ++count;
          ++i;
        }
        if (i < n && s[i] == L'"') {
          arg.append(count / 2, L'\\');
          if (count % 2 == 1) {
            arg += L'"';
            ++i;
          }
        } else {
          arg.append(count, L'\\');
        }
        continue;
      }
      if (c == L'"') {
        if (quoted && i + 1 < n && s[i + 1] == L'"') {
          arg += L'"';  // "" inside quotes: a literal quote, still quoted
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view s) {
  std::vector<std::wstring> out;
  if (s.empty()) return out;
  size_t i = 0;
  std::wstring program;
  if (s[0] == L'"') {
    for (i = 1; i < s.size() && s[i] != L'"'; ++i) program += s[i];
    if (i < s.size()) ++i;  // the closing quote
  } else {
    for (; i < s.size() && s[i] != L' ' && s[i] != L'\t'; ++i) program += s[i];
  }
  out.push_back(std::move(program));
  for (std::wstring& arg : SplitArguments(s.substr(i))) out.push_back(std::move(arg));
  return out;
}

std::wstring QuoteArgument(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

}  // namespace win32

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* numArgs) {
  if (!numArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::wstring> args;
  if (!commandLine || !*commandLine) {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    args.push_back(win32::FromSystemPath(std::string_view(path, n > 0 ? static_cast<size_t>(n) : 0)));
  } else {
    args = win32::SplitCommandLine(commandLine);
  }
  size_t chars = 0;
  for (const std::wstring& a : args) chars += a.size() + 1;
  size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
  auto* block = static_cast<char*>(std::malloc(pointers + chars * sizeof(wchar_t)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto** argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<wchar_t*>(block + pointers);
  for (size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(wchar_t));
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *numArgs = static_cast<int>(args.size());
  return argv;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  void* p = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
