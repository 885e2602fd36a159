/*
 * Manages log-in autostart entries, which are desktop files in the user's configuration folder,
 * and converts between their command lines and those of Windows Run values. A command travels as a
 * vector of strings with the program first: WriteEntry turns it into an Exec line through
 * FormatExec, and ReadEntry gets it back through ParseExec. CommandFromRunValue and
 * RunValueFromCommand do the same for the registry form. Writing and removing report 0 or an error
 * number, while reading gives nullopt for an entry that is missing, disabled or without a command.
 */
#include "win32/autostart.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/registry_file.h"
#include "win32/shell.h"

namespace win32::autostart {
namespace {

// An argument containing any of these characters has to be quoted in an Exec line; the backslash
// at the start of `\\` is C++ escaping.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts. A relative value such as "conf" is ignored and the folder under
  // HOME is used.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config";
}

bool IsRegularFile(const std::string& path) {
  // stat follows symbolic links, so a link to a file passes while a folder does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// The string-value escapes of desktop entries (\s \n \t \r \\).
std::string UnescapeString(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, because it may belong to the quoting layer that
      // ParseExec undoes next: `\"` has to arrive there whole.
      default: out += '\\'; out += e;
    }
  }
  return out;
}

std::string EscapeString(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view arg, bool always) {
  std::string out;
  bool quote = always || arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  if (quote) out += '"';
  for (char c : arg) {
    // Inside double quotes these four characters need a backslash of their own; ParseExec removes
    // it for exactly the same four.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';  // a literal percent sign is "%%"
    out += c;
  }
  if (quote) out += '"';
  return out;
}

}  // namespace

std::string EntryPath(std::string_view name) { return ConfigHome() + "/autostart/" + std::string(name) + ".desktop"; }

// Applies two layers in a fixed order: argument quoting first, string escaping last. The argument
// a\b becomes "a\\b" and then "a\\\\b" in the file. ParseExec undoes them in the opposite order.
std::string FormatExec(const std::vector<std::string>& command) {
  std::string exec;
  for (size_t i = 0; i < command.size(); ++i) {
    if (i) exec += ' ';
    exec += QuoteExecArgument(command[i], i == 0);
  }
  return EscapeString(exec);
}

std::vector<std::string> ParseExec(std::string_view value) {
  std::string exec = UnescapeString(value);
  std::vector<std::string> args;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t' || exec[i] == '\n')) ++i;
    if (i >= exec.size()) break;
    std::string arg;
    // Tells an argument that was nothing but a field code, which is dropped, from a deliberate
    // empty one written as "", which is kept.
    bool fieldCodeOnly = false;
    bool quoted = false;
    while (i < exec.size()) {
      char c = exec[i];
      if (quoted) {
        // Has to be tested before the closing quote, or an escaped quote would end the quoted
        // part.
        if (c == '\\' && i + 1 < exec.size() &&
            std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
          arg += exec[i + 1];
          i += 2;
          continue;
        }
        if (c == '"') {
          quoted = false;
          ++i;
          continue;
        }
      } else {
        if (c == ' ' || c == '\t' || c == '\n') break;
        if (c == '"') {
          quoted = true;
          ++i;
          continue;
        }
      }
      if (c == '%' && i + 1 < exec.size()) {
        if (exec[i + 1] == '%') {
          arg += '%';
        } else if (arg.empty() && !quoted) {
          fieldCodeOnly = true;  // %f, %u, ...: nothing is passed at log-in
        }
        // Skips both characters of any code, so `50%%` gives 50% and `--open=%f` gives `--open=`.
        i += 2;
        continue;
      }
      arg += c;
      ++i;
    }
    if (!(fieldCodeOnly && arg.empty())) args.push_back(std::move(arg));
  }
  return args;
}

std::optional<std::vector<std::string>> ReadEntry(std::string_view name) {
  std::string bytes;
  if (reg::ReadFileBytes(EntryPath(name), bytes) != 0) return std::nullopt;
  bool inMainGroup = false;
  std::optional<std::string> exec;
  bool enabled = true;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = Trim(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Keys count only inside this group; an Exec line in a later group, such as a desktop
      // action, must not be taken for the program.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(std::string_view(line).substr(0, eq));
    std::string value = Trim(std::string_view(line).substr(eq + 1));
    // The first Exec wins, but either disabling key takes effect wherever it stands in the group,
    // so the decision waits until the whole file is read.
    if (key == "Exec" && !exec) exec = value;
    if (key == "Hidden" && value == "true") enabled = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
  }
  if (!exec || !enabled) return std::nullopt;
  auto command = ParseExec(*exec);
  if (command.empty()) return std::nullopt;
  return command;
}

int WriteEntry(std::string_view name, const std::vector<std::string>& command) {
  std::string path = EntryPath(name);
  // The folder may not exist yet for a new user, so it is made before the file, open to its owner
  // only.
  int err = reg::MakeFolders(reg::ParentFolder(path), 0700);
  if (err != 0) return err;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapeString(name) + "\nExec=" + FormatExec(command) +
                     "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return reg::ReplaceFileBytes(path, text, 0644);
}

int RemoveEntry(std::string_view name) {
  // An entry that is already gone counts as removed, so the call can be repeated.
  if (::unlink(EntryPath(name).c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

std::vector<std::string> CommandFromRunValue(std::wstring_view value) {
  std::vector<std::string> command;
  size_t lead = value.find_first_not_of(L" \t");
  if (lead == std::wstring_view::npos) return command;
  value.remove_prefix(lead);
  if (value[0] != L'"') {
    // Unquoted: the longest run of blank-separated words that names an existing file is the
    // program (never a shorter prefix that happens to exist, as "C:\Program" would).
    std::vector<size_t> ends;
    for (size_t i = 0; i <= value.size(); ++i)
      if (i == value.size() || value[i] == L' ' || value[i] == L'\t') ends.push_back(i);
    // Tries the longest candidate first. For `C:\Program Files\App\app.exe /min` the ends are 10,
    // 28 and 33: the whole string names no file, the first 28 characters do, and `/min` is left as
    // the argument.
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
      std::string program = win32::ToSystemPath(value.substr(0, *it));
      if (*it > 0 && IsRegularFile(program)) {
        command.push_back(program);
        for (const std::wstring& arg : win32::SplitArguments(value.substr(*it)))
          command.push_back(win32::WideToUtf8(arg));
        return command;
      }
    }
  }
  // Reached by quoted values, and by unquoted ones where no prefix names an existing file; a
  // missing program thus still yields a command.
  std::vector<std::wstring> parts = win32::SplitCommandLine(value);
  for (size_t i = 0; i < parts.size(); ++i)
    command.push_back(i == 0 ? win32::ToSystemPath(parts[i]) : win32::WideToUtf8(parts[i]));
  return command;
}

std::wstring RunValueFromCommand(const std::vector<std::string>& command) {
  std::wstring value;
  for (size_t i = 0; i < command.size(); ++i) {
    std::wstring arg = win32::Utf8ToWide(command[i]);
    if (i == 0) {
      // The program is quoted even without blanks, so CommandFromRunValue reads it by its quotes
      // and needs no search for existing files.
      value = L"\"" + arg + L"\"";
    } else {
      value += L' ';
      value += win32::QuoteArgument(arg);
    }
  }
  return value;
}

}  // namespace win32::autostart
