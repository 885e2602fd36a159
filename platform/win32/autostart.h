#pragma once
// The XDG autostart entry that mirrors the per-user Run value of the registry. Internal to the
// registry; paths and arguments are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::autostart {

// $XDG_CONFIG_HOME/autostart/<name>.desktop, else ~/.config/autostart/<name>.desktop.
std::string EntryPath(std::string_view name);

// The command of an enabled entry (program and arguments), or nothing when the file is missing,
// has no Exec= line, or is switched off (Hidden=true, X-GNOME-Autostart-enabled=false).
std::optional<std::vector<std::string>> ReadEntry(std::string_view name);
// Writes the entry for `command` (replacing the file atomically); 0 or an errno value.
int WriteEntry(std::string_view name, const std::vector<std::string>& command);
// Removes the entry; 0 also when there was none.
int RemoveEntry(std::string_view name);

// The Exec= value for a command, following the Desktop Entry quoting rules (the program is
// always quoted), and back.
std::string FormatExec(const std::vector<std::string>& command);
std::vector<std::string> ParseExec(std::string_view exec);

// A Run value (a Windows command line) as a command, and a command as a Run value. An unquoted
// program path with blanks is taken as the longest leading part that names an existing file.
std::vector<std::string> CommandFromRunValue(std::wstring_view value);
std::wstring RunValueFromCommand(const std::vector<std::string>& command);

}  // namespace win32::autostart
