#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// Padded Base64.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// A random UUID (version 4) as 36 upper-case characters.
std::string newUuid();

// Accepts a UUID in either case; returns its canonical upper-case form, or nothing.
std::optional<std::string> canonicalUuid(std::string_view text);

} // namespace tamrel
