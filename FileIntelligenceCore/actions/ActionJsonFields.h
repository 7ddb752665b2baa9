#pragma once

#include "common/Json.h"

#include <cstdint>
#include <string>

// Strict readers for the action records' JSON fields. A required key must be present with the
// right type; an optional key may be missing or null. Anything else throws Json::exception, which
// makes the whole decode fail.
namespace tamrel::action_json {

const Json& required(const Json& object, const char* key);

// The value of an optional key, or nullptr when it is missing or null.
const Json* optional(const Json& object, const char* key);

void requireObject(const Json& value, const char* what);
const Json& requireArray(const Json& object, const char* key);

std::string text(const Json& value, const char* key);
bool flag(const Json& value, const char* key);
// A whole, non-negative number that fits 64 bits; fractions and negatives are refused.
std::uint64_t unsignedInteger(const Json& value, const char* key);
Date date(const Json& value, const char* key);
// A UUID in either case, returned upper-case.
std::string uuid(const Json& value, const char* key);
// Padded standard Base64, returned decoded.
std::string data(const Json& value, const char* key);

} // namespace tamrel::action_json
