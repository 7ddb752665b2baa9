/*
 * Reads typed fields out of JSON records and throws on the first one that does not fit. required()
 * and optional() find a value, and the typed readers then check it and convert it. Most mismatches
 * end in wrongType(), which names the key; the others keep the JSON library's wording. Dates,
 * UUIDs and Base64 are handed to the shared converters, whose empty results become exceptions
 * here.
 */
#include "common/JsonFields.h"

#include <cmath>

namespace tamrel::json_fields {

namespace {

[[noreturn]] void wrongType(const Json& value, const char* key, const char* expected) {
    throw Json::type_error::create(302, std::string(key) + " must be " + expected, &value);
}

} // namespace

// The reference points into the object, so it must not outlive it. at() throws out_of_range for a
// missing key and type_error when the value is not an object.
const Json& required(const Json& object, const char* key) {
    return object.at(key);
}

const Json* optional(const Json& object, const char* key) {
    // find() on something that is not an object also gives end(), so a wrong container looks like
    // a missing key here. Call requireObject() first where that matters.
    auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

void requireObject(const Json& value, const char* what) {
    if (!value.is_object())
        wrongType(value, what, "an object");
}

// A null value is present for required() and then fails the array test, so it is reported as a
// wrong type, not as a missing key.
const Json& requireArray(const Json& object, const char* key) {
    const Json& value = required(object, key);
    if (!value.is_array())
        wrongType(value, key, "an array");
    return value;
}

std::string text(const Json& value, const char* key) {
    if (!value.is_string())
        wrongType(value, key, "a string");
    return value.get<std::string>();
}

bool flag(const Json& value, const char* key) {
    if (!value.is_boolean())
        wrongType(value, key, "true or false");
    return value.get<bool>();
}

std::uint64_t unsignedInteger(const Json& value, const char* key) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    // The parser stores non-negative integers as unsigned, but a value built in code from a signed
    // integer stays signed, so both kinds are accepted.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    wrongType(value, key, "a whole number that is not negative");
}

Date date(const Json& value, const char* key) {
    if (!value.is_number())
        wrongType(value, key, "a number of seconds");
    return dateFromReferenceJson(value);
}

std::string uuid(const Json& value, const char* key) {
    // text() has already refused anything but a string, so an empty result means a string of the
    // wrong shape.
    auto canonical = canonicalUuid(text(value, key));
    if (!canonical)
        wrongType(value, key, "a UUID");
    return *canonical;
}

std::string data(const Json& value, const char* key) {
    auto decoded = base64Decode(text(value, key));
    if (!decoded)
        wrongType(value, key, "Base64 data");
    return *decoded;
}

std::string requiredText(const Json& object, const char* key) {
    return required(object, key).get<std::string>();
}

bool requiredFlag(const Json& object, const char* key) {
    return flag(required(object, key), key);
}

std::int64_t requiredWholeNumber(const Json& object, const char* key) {
    const Json& value = required(object, key);
    // Unsigned must be tested first, because is_number_integer() is true for unsigned values too
    // and reading 2^63 as signed would wrap. Such a value falls through to wrongType().
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        // 12.0 equals its truncation and gives 12, while 12.5 does not and is refused. Infinity
        // fails the range test and NaN fails every comparison, so neither reaches the cast.
        const double number = value.get<double>();
        // 2^63 itself does not fit; every double below it that is whole does.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
    }
    wrongType(value, key, "a whole number");
}

std::uint64_t requiredWholeUnsigned(const Json& object, const char* key) {
    const Json& value = required(object, key);
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^64 itself does not fit; every double below it that is whole and not negative does.
        if (std::trunc(number) == number && number >= 0 && number < 18446744073709551616.0)
            return static_cast<std::uint64_t>(number);
    }
    wrongType(value, key, "a whole number");
}

Date requiredDate(const Json& object, const char* key) {
    return dateFromReferenceJson(required(object, key));
}

std::string requiredUuid(const Json& object, const char* key) {
    const Json& value = required(object, key);
    auto canonical = canonicalUuid(value.get<std::string>());
    if (!canonical)
        wrongType(value, key, "a UUID");
    return *canonical;
}

} // namespace tamrel::json_fields
