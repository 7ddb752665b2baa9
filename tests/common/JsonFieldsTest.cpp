/*
 * Drives the JSON field readers through one table. Each row names a reader, gives the JSON text
 * for key "k" and states the result as text or the expected refusal. The loop builds the object,
 * looks the reader up in readers() and compares, after cutting the library's prefix from an error
 * so that the readers' own messages and the library's fit one column. A second test covers
 * optional keys and the array and object checks, which return no simple value.
 */
#include "common/JsonFields.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace tamrel;
using namespace tamrel::json_fields;

namespace {

// Every reader reads key "k" of an object and shows its result as text, so one table covers all.
using Reader = std::function<std::string(const Json& object)>;

// Printed in the unit the JSON uses, seconds since the reference date, so 60 goes in and "60"
// comes out. The %g format drops trailing zeros, which keeps -1.5 as "-1.5".
std::string shown(Date date) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", secondsSinceReferenceDate(date));
    return text;
}

// Built once on the first call and returned by reference, so a reader picked from it stays valid.
// The first six readers take a value and its name, and required fetches that value; this is why a
// missing key fails there before the reader runs.
const std::map<std::string, Reader>& readers() {
    static const std::map<std::string, Reader> all{
        {"text", [](const Json& o) { return text(required(o, "k"), "k"); }},
        {"flag", [](const Json& o) { return flag(required(o, "k"), "k") ? "true" : "false"; }},
        {"unsignedInteger",
         [](const Json& o) { return std::to_string(unsignedInteger(required(o, "k"), "k")); }},
        {"date", [](const Json& o) { return shown(date(required(o, "k"), "k")); }},
        {"uuid", [](const Json& o) { return uuid(required(o, "k"), "k"); }},
        {"data", [](const Json& o) { return data(required(o, "k"), "k"); }},
        {"requiredText", [](const Json& o) { return requiredText(o, "k"); }},
        {"requiredFlag", [](const Json& o) { return requiredFlag(o, "k") ? "true" : "false"; }},
        {"requiredWholeNumber",
         [](const Json& o) { return std::to_string(requiredWholeNumber(o, "k")); }},
        {"requiredWholeUnsigned",
         [](const Json& o) { return std::to_string(requiredWholeUnsigned(o, "k")); }},
        {"requiredDate", [](const Json& o) { return shown(requiredDate(o, "k")); }},
        {"requiredUuid", [](const Json& o) { return requiredUuid(o, "k"); }},
    };
    return all;
}

struct Case {
    const char* reader;
    const char* field;    // the value of "k" as JSON text; nullptr leaves the key out
    std::string expected; // the result, or "!" and the error after the library's "[…] " prefix
};

// Must stay above the table. Objects in one file are initialised in order, and kCases copies this
// string.
const std::string kUuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The limits come in pairs: 9223372036854775807 is the largest signed value and passes, one more
// is refused, written whole or with ".0". That largest value must not pass through a double, which
// would round it up out of range. 12.0 counts as whole for the requiredWhole readers, while
// unsignedInteger refuses the decimal form.
const Case kCases[] = {
    {"text", R"("héllo")", "héllo"},
    {"text", "1", "!k must be a string"},
    {"text", "null", "!k must be a string"},
    {"text", nullptr, "!key 'k' not found"},
    {"flag", "false", "false"},
    {"flag", "0", "!k must be true or false"},
    {"unsignedInteger", "0", "0"},
    {"unsignedInteger", "18446744073709551615", "18446744073709551615"},
    {"unsignedInteger", "-1", "!k must be a whole number that is not negative"},
    {"unsignedInteger", "12.0", "!k must be a whole number that is not negative"},
    {"unsignedInteger", R"("12")", "!k must be a whole number that is not negative"},
    {"date", "0", "0"},
    {"date", "-1.5", "-1.5"},
    {"date", R"("0")", "!k must be a number of seconds"},
    {"uuid", R"("0f8fad5b-d9cb-469f-a165-70867728950e")", kUuid},
    {"uuid", R"("0f8fad5b")", "!k must be a UUID"},
    {"uuid", "7", "!k must be a string"},
    {"data", R"("aGk=")", "hi"},
    {"data", R"("a*k=")", "!k must be Base64 data"},
    {"data", "[]", "!k must be a string"},
    {"requiredText", R"("x")", "x"},
    {"requiredText", "1", "!type must be string, but is number"},
    {"requiredText", "null", "!type must be string, but is null"},
    {"requiredText", nullptr, "!key 'k' not found"},
    {"requiredFlag", "true", "true"},
    {"requiredFlag", R"("yes")", "!k must be true or false"},
    {"requiredWholeNumber", "-3", "-3"},
    {"requiredWholeNumber", "12.0", "12"},
    {"requiredWholeNumber", "9223372036854775807", "9223372036854775807"},
    {"requiredWholeNumber", "-9223372036854775808.0", "-9223372036854775808"},
    {"requiredWholeNumber", "12.5", "!k must be a whole number"},
    {"requiredWholeNumber", "9223372036854775808", "!k must be a whole number"},
    {"requiredWholeNumber", "9223372036854775808.0", "!k must be a whole number"},
    {"requiredWholeNumber", R"("1")", "!k must be a whole number"},
    {"requiredWholeUnsigned", "18446744073709551615", "18446744073709551615"},
    {"requiredWholeUnsigned", "12.0", "12"},
    {"requiredWholeUnsigned", "-1", "!k must be a whole number"},
    {"requiredWholeUnsigned", "0.5", "!k must be a whole number"},
    {"requiredWholeUnsigned", "18446744073709551616.0", "!k must be a whole number"},
    {"requiredDate", "60", "60"},
    {"requiredDate", "true", "!type must be number, but is boolean"},
    {"requiredUuid", R"("0F8FAD5B-D9CB-469F-A165-70867728950e")", kUuid},
    {"requiredUuid", R"("nope")", "!k must be a UUID"},
    {"requiredUuid", "1", "!type must be string, but is number"},
};

// Cuts at the first "] ", where the 2 skips the bracket and the space: "[x] k must be a string"
// gives "k must be a string". A message without a prefix comes back whole.
std::string withoutLibraryPrefix(const std::string& message) {
    auto end = message.find("] ");
    return end == std::string::npos ? message : message.substr(end + 2);
}

} // namespace

TEST(JsonFields, ReadersTakeOnlyTheirOwnValuesAndNameTheKeyWhenRefusing) {
    for (const Case& c : kCases) {
        Json object = Json::object();
        // A null pointer leaves the key out, while the text "null" stores a JSON null; the two are
        // refused differently.
        if (c.field)
            object["k"] = Json::parse(c.field);
        const std::string label = std::string(c.reader) + " of " + (c.field ? c.field : "nothing");
        // at() throws on an unknown name, so a misspelt reader in the table cannot pass unnoticed.
        const Reader& read = readers().at(c.reader);
        // The "!" marks a refusal, so no expected result may begin with one.
        if (!c.expected.starts_with("!")) {
            EXPECT_EQ(read(object), c.expected) << label;
            continue;
        }
        try {
            std::string result = read(object);
            // Returning at all is the failure here; the loop goes on to the next row.
            ADD_FAILURE() << label << " read " << result;
        } catch (const Json::exception& error) {
            // Caught by the common base type, since a missing key and a wrong type throw different
            // exceptions. substr(1) drops the "!" marker.
            EXPECT_EQ(withoutLibraryPrefix(error.what()), c.expected.substr(1)) << label;
        }
    }
}

TEST(JsonFields, OptionalKeysTreatNullAsMissingAndShapesAreChecked) {
    const Json object = Json::parse(R"({"gone": null, "here": 0, "list": [], "map": {}})");
    EXPECT_EQ(optional(object, "gone"), nullptr);
    EXPECT_EQ(optional(object, "absent"), nullptr);
    // Zero is a present value, so presence cannot be judged by whether the value is truthy. The
    // assertion guards the dereference below.
    ASSERT_NE(optional(object, "here"), nullptr);
    EXPECT_EQ(*optional(object, "here"), 0);
    // Unlike optional, required hands back a stored null, and it is then up to the reader to
    // refuse it.
    EXPECT_TRUE(required(object, "gone").is_null());

    EXPECT_TRUE(requireArray(object, "list").empty());
    EXPECT_THROW(requireArray(object, "map"), Json::type_error);
    // A missing key and a wrong shape are told apart by the exception type.
    EXPECT_THROW(requireArray(object, "absent"), Json::out_of_range);
    // The second argument only names the value in the error message; it is not looked up, and this
    // object has no such key.
    EXPECT_NO_THROW(requireObject(object, "record"));
    try {
        requireObject(Json::array(), "record");
        ADD_FAILURE() << "an array passed as an object";
    } catch (const Json::type_error& error) {
        EXPECT_EQ(withoutLibraryPrefix(error.what()), "record must be an object");
    }
}
