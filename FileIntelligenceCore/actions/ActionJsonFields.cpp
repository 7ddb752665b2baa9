/*
 * Checks a JSON value's type before converting it, so that the library's own lenient number
 * conversions never decide what is accepted. Callers first fetch a value with required or
 * optional, then pass it to a typed reader; there the key only names the field in the error
 * message. Failures leave as exceptions derived from Json::exception, whether the library or
 * wrongType throws them.
 */
#include "actions/ActionJsonFields.h"

namespace tamrel::action_json {

namespace {

// 302 is the library's own id for a type mismatch, so these errors look like the ones its get()
// throws.
[[noreturn]] void wrongType(const Json& value, const char* key, const char* expected) {
    throw Json::type_error::create(302, std::string(key) + " must be " + expected, &value);
}

} // namespace

// A missing key throws from at(). A key holding null is returned, and is then refused by the typed
// reader.
const Json& required(const Json& object, const char* key) {
    return object.at(key);
}

// The pointer refers into `object`, so it is valid only while that object lives and is not
// changed.
const Json* optional(const Json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

void requireObject(const Json& value, const char* what) {
    if (!value.is_object())
        wrongType(value, what, "an object");
}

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

// A plain get() would turn 1.5 into 1 and wrap -1 to a huge number, hence the checks on how the
// number is stored.
std::uint64_t unsignedInteger(const Json& value, const char* key) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    // Parsed non-negative numbers are stored as unsigned, but a value built in code from a signed
    // int 5 is stored as signed; it is accepted here, while -5 is not.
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

} // namespace tamrel::action_json
