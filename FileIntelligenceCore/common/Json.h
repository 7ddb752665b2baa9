#pragma once

#include "common/Date.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

using Json = nlohmann::json;

// Dates in JSON files as seconds since 2001-01-01 UTC (a number, read as integer or float).
Json dateToReferenceJson(Date date);
Date dateFromReferenceJson(const Json& value); // throws Json::type_error on a non-number

// A JSON number (integer or float) as double; throws Json::type_error otherwise.
double jsonNumber(const Json& value);

// The library's description of a failed read, without its "[json.exception…] " prefix, for
// messages. A syntax error is described by its byte offset alone: the library would quote the
// file's bytes.
std::string jsonErrorText(const Json::exception& error);

// Padded Base64.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// A random UUID (version 4) as 36 upper-case characters.
std::string newUuid();

// Accepts a UUID in either case; returns its canonical upper-case form, or nothing.
std::optional<std::string> canonicalUuid(std::string_view text);

} // namespace tamrel
