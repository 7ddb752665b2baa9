/*
 * Converts dates to and from the numbers that JSON files hold, and shortens the JSON library's
 * exceptions for messages.
 */
#include "common/Json.h"

#include <string>

namespace tamrel {

double jsonNumber(const Json& value) {
    if (value.is_number_integer())
        return static_cast<double>(value.get<std::int64_t>());
    if (value.is_number_unsigned())
        return static_cast<double>(value.get<std::uint64_t>());
    if (value.is_number_float())
        return value.get<double>();
    // Uses the library's own exception type and number for a type mismatch, so callers handle both
    // alike.
    throw Json::type_error::create(
        302, "type must be number, but is " + std::string(value.type_name()), &value);
}

Json dateToReferenceJson(Date date) {
    return secondsSinceReferenceDate(date);
}

Date dateFromReferenceJson(const Json& value) {
    return dateFromReferenceSeconds(jsonNumber(value));
}

std::string jsonErrorText(const Json::exception& error) {
    if (const auto* syntax = dynamic_cast<const Json::parse_error*>(&error))
        return "not valid JSON (at byte " + std::to_string(syntax->byte) + ")";
    // "[json.exception.type_error.302] type must be string" is cut after the first "] "; a message
    // without that prefix stays whole.
    std::string message = error.what();
    if (auto end = message.find("] ");
        message.starts_with("[json.exception.") && end != std::string::npos)
        message.erase(0, end + 2);
    return message;
}

} // namespace tamrel
