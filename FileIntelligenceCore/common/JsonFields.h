#pragma once

#include "common/Json.h"

#include <cstdint>
#include <string>

// Strict readers for the fields of Tamrel's JSON records. A required key must be present with the
// right type; an optional key may be missing or null. Anything else throws Json::exception, which
// makes the whole decode fail. A missing required key always throws Json::out_of_range.
//
// Two families differ only in how they word a wrong type and in which numbers they take:
// - the value readers (`text`, `flag`, `unsignedInteger`, `date`, `uuid`, `data`) take a value
//   and its key, and always say "<key> must be …";
// - the required-key readers (`requiredText`, `requiredFlag`, `requiredWholeNumber`,
//   `requiredWholeUnsigned`, `requiredDate`, `requiredUuid`) look the key up themselves and leave
//   a wrong type of text or date to the JSON library's own words ("type must be string, …").
namespace tamrel::json_fields {

// The value of a key that must be present (null counts as present here).
const Json& required(const Json& object, const char* key);

// The value of an optional key, or nullptr when it is missing or null.
const Json* optional(const Json& object, const char* key);

// Throws unless `value` is an object; `what` names it in the message.
void requireObject(const Json& value, const char* what);
// The value of a required key that must be an array.
const Json& requireArray(const Json& object, const char* key);

std::string text(const Json& value, const char* key);
bool flag(const Json& value, const char* key);
// A JSON integer from 0 to 2^64 - 1; negatives and every written fraction, even "12.0", are
// refused.
std::uint64_t unsignedInteger(const Json& value, const char* key);
// Seconds since 2001 as any JSON number.
Date date(const Json& value, const char* key);
// A UUID in either case, returned upper-case.
std::string uuid(const Json& value, const char* key);
// Padded standard Base64, returned decoded.
std::string data(const Json& value, const char* key);

std::string requiredText(const Json& object, const char* key);
bool requiredFlag(const Json& object, const char* key);
// A whole number that fits a signed 64-bit integer. A number written with a fraction part of zero
// ("12.0") is the same number; any other fraction is refused, never truncated.
std::int64_t requiredWholeNumber(const Json& object, const char* key);
// A whole number from 0 to 2^64 - 1, "12.0" counting as 12; anything else is refused.
std::uint64_t requiredWholeUnsigned(const Json& object, const char* key);
Date requiredDate(const Json& object, const char* key);
// A UUID in either case, returned upper-case.
std::string requiredUuid(const Json& object, const char* key);

} // namespace tamrel::json_fields
