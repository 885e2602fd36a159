#pragma once
// A reader of ELF section headers (32- and 64-bit, little-endian), bounds-checked like the PE
// reader, for data a build embeds in a named section of a Linux program.

#include <optional>
#include <string_view>

#include "win32/byte_view.h"

namespace win32 {

// True when the bytes begin with the ELF magic.
bool IsElfFile(ByteView file);

// The file bytes of the section called `name` (e.g. ".qxversion"), or nothing when the file is
// not a little-endian ELF file, has no such section, or its headers point outside the file.
std::optional<ByteView> FindElfSection(ByteView file, std::string_view name);

}  // namespace win32
