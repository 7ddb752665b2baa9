/*
 * Checks the JSON form of the settings: what encode writes, what decode accepts and what it
 * refuses. Round trips compare whole Preferences values, while separate checks on the text fix
 * details that a round trip would hide, such as escaped slashes and absent keys. Decoding is
 * lenient towards unknown members and missing optional ones, but throws SettingsFormatError when a
 * required member is missing or has the wrong type.
 */
#include "model/Preferences.h"

#include "common/Json.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

// The members come without their braces, so a test can add more before closing the object.
const std::string kRequired =
    R"("roots":[],"spaces":[],"searches":[],"exclusions":"x",)"
    R"("appearance":"dark","developerMode":true,"shortcutChoice":"disabled")";

TEST(Preferences, DefaultsUseTheNineExclusionPatterns) {
    Preferences defaults;
    // The exclusions are one string, so 77 is its length and not a number of patterns.
    EXPECT_EQ(defaults.exclusions.size(), 77u);
    EXPECT_EQ(defaults.appearance, "light");
    EXPECT_EQ(defaults.shortcutChoice, "commandShiftSpace");
}

TEST(Preferences, EncodesCompactlyWithEscapedSlashesAndOnlyPresentOptionals) {
    Preferences preferences;
    preferences.roots = {{"/home/a/Docs", std::nullopt, false},
                         {"/home/a/Pics", std::string("\x01\x02\x03\x04"), true}};
    // An optional set to false differs from an unset one: it is written as false and must come
    // back as such.
    preferences.homeAccessOffered = false;
    preferences.themeChoice = "minimal";
    const std::string text = preferences.encode();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Each slash in a path is written as \/, which JSON reads back as a plain slash.
    EXPECT_NE(text.find(R"("path":"\/home\/a\/Docs")"), std::string::npos);
    EXPECT_EQ(text.find("recentlyDeletedSpace"), std::string::npos);
    const Json json = Json::parse(text);
    EXPECT_FALSE(json["roots"][0].contains("bookmark"));
    // The bookmark is raw bytes, written as Base64: 01 02 03 gives AQID, and the single byte 04
    // gives BA with two padding signs.
    EXPECT_EQ(json["roots"][1]["bookmark"], "AQIDBA==");
    EXPECT_EQ(json["homeAccessOffered"], false);
    EXPECT_EQ(Preferences::decode(text), preferences);
}

TEST(Preferences, RoundTripsProjectsSearchesAndTheDeletedProject) {
    Preferences preferences;
    preferences.spaces = {{newUuid(), "Trip", {"/a/b.txt", "/a/c.txt"}}};
    preferences.searches = {{newUuid(), "pdfs", "pdf last week"}};
    // The project has no paths, which must still read back as a present project and not as none.
    preferences.recentlyDeletedSpace = ProjectSpace{newUuid(), "Old", {}};
    EXPECT_EQ(Preferences::decode(preferences.encode()), preferences);
}

TEST(Preferences, ReadsOnlyTheRequiredKeysAndIgnoresUnknownMembers) {
    auto decoded = Preferences::decode("{" + kRequired + R"(,"future":{"x":1}})");
    EXPECT_EQ(decoded.exclusions, "x");
    EXPECT_TRUE(decoded.developerMode);
    // Missing optional members stay unset instead of becoming false or an empty text.
    EXPECT_FALSE(decoded.homeAccessOffered);
    EXPECT_FALSE(decoded.themeChoice);
}

TEST(Preferences, AcceptsLowerCaseIdentifiers) {
    auto decoded = Preferences::decode(
        R"({"roots":[],"spaces":[{"id":"0a1b2c3d-0000-4000-8000-00000000abcd","name":"n","paths":[]}],)"
        R"("searches":[],"exclusions":"","appearance":"","developerMode":false,"shortcutChoice":""})");
    // Identifiers are brought to upper case on reading, so the same id in either case compares
    // equal as text afterwards.
    EXPECT_EQ(decoded.spaces.at(0).id, "0A1B2C3D-0000-4000-8000-00000000ABCD");
}

struct RefusedCase {
    const char* name;
    std::string text;
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

// Decoding reports a fault by throwing, so the caller never receives settings that were read only
// in part.
TEST_P(RefusedSettings, AreRefusedAsAWhole) {
    EXPECT_THROW(Preferences::decode(GetParam().text), SettingsFormatError);
}

// Apart from the first two, each text is complete except for one missing or mistyped member, so
// the refusal can be put down to that member. The names go to GoogleTest unchanged and must
// therefore hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSettings,
    ::testing::Values(
        RefusedCase{"not_json", "{roots"}, RefusedCase{"not_an_object", "[]"},
        RefusedCase{"missing_exclusions",
                    R"({"roots":[],"spaces":[],"searches":[],"appearance":"",)"
                    R"("developerMode":false,"shortcutChoice":""})"},
        RefusedCase{"developer_mode_is_text",
                    R"({"roots":[],"spaces":[],"searches":[],"exclusions":"",)"
                    R"("appearance":"","developerMode":"yes","shortcutChoice":""})"},
        RefusedCase{
            "project_without_id",
            R"({"roots":[],"spaces":[{"name":"n","paths":[]}],"searches":[],"exclusions":"",)"
            R"("appearance":"","developerMode":false,"shortcutChoice":""})"},
        RefusedCase{
            "search_without_id",
            R"({"roots":[],"spaces":[],"searches":[{"name":"n","query":"q"}],)"
            R"("exclusions":"","appearance":"","developerMode":false,"shortcutChoice":""})"},
        RefusedCase{
            "grant_without_available",
            R"({"roots":[{"path":"/a"}],"spaces":[],"searches":[],)"
            R"("exclusions":"","appearance":"","developerMode":false,"shortcutChoice":""})"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel
