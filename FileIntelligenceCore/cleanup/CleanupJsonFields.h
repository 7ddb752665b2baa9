#pragma once

#include "common/Json.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

// Strict readers for the cleanup records' JSON fields: a required key must be present with the
// right type, an optional one may be missing; anything else throws Json::exception.
namespace tamrel::cleanup_json {

inline const Json& required(const Json& object, const char* key) {
    return object.at(key);
}

inline std::string text(const Json& object, const char* key) {
    return required(object, key).get<std::string>();
}

inline bool flag(const Json& object, const char* key) {
    const Json& value = required(object, key);
    if (!value.is_boolean())
        throw Json::type_error::create(302, std::string(key) + " must be true or false", &value);
    return value.get<bool>();
}

// A whole number that fits a signed 64-bit integer. A number written with a fraction part of zero
// ("12.0") is the same number; any other fraction is refused, never truncated.
inline std::int64_t integer(const Json& object, const char* key) {
    const Json& value = required(object, key);
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself does not fit; every double below it that is whole does.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
    }
    throw Json::type_error::create(302, std::string(key) + " must be a whole number", &value);
}

inline Date date(const Json& object, const char* key) {
    return dateFromReferenceJson(required(object, key));
}

// A UUID in either case, returned in its upper-case form.
inline std::string uuid(const Json& object, const char* key) {
    auto canonical = canonicalUuid(text(object, key));
    if (!canonical)
        throw Json::type_error::create(302, std::string(key) + " must be a UUID", &object);
    return *canonical;
}

// An optional key: missing or null means absent.
inline const Json* optional(const Json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace tamrel::cleanup_json
