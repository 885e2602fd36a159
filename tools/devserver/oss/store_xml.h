// Just enough XML reading for the request documents the store accepts (the part list of a
// multipart completion, the key list of a multi-delete): the texts of simple elements, with the
// predefined entities and character references decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::oss {

// The raw contents of every <name>...</name> element (without attributes) in document order.
std::vector<std::string_view> ElementContents(std::string_view xml, std::string_view name);

// Decodes &amp; &lt; &gt; &quot; &apos; &#N; &#xH; (as UTF-8); nullopt on a malformed reference
// or a "<" in the text.
std::optional<std::string> DecodeXmlText(std::string_view text);

}  // namespace devserver::oss
