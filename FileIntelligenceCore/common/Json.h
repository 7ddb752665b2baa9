#pragma once

#include "common/Date.h"
#include "common/Encoding.h"
#include "common/JsonFwd.h"

#include <nlohmann/json.hpp>
#include <string>

namespace tamrel {

// Dates in JSON files as seconds since 2001-01-01 UTC (a number, read as integer or float).
Json dateToReferenceJson(Date date);
Date dateFromReferenceJson(const Json& value); // throws Json::type_error on a non-number

// A JSON number (integer or float) as double; throws Json::type_error otherwise.
double jsonNumber(const Json& value);

// The library's description of a failed read, without its "[json.exception…] " prefix, for
// messages. A syntax error is described by its byte offset alone: the library would quote the
// file's bytes.
std::string jsonErrorText(const Json::exception& error);

} // namespace tamrel
