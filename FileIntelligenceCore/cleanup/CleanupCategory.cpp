/*
 * Maps each cleanup category to its fixed texts and its JSON form. One constant table holds the
 * texts; lookups index it by enum value, while parsing searches its raw values for a match. Both
 * JSON conversions rest on these lookups, so the stored form follows the table.
 */
#include "cleanup/CleanupCategory.h"

#include "common/Json.h"

namespace tamrel {

namespace {

struct CategoryTexts {
    // Written to JSON, so changing it makes data stored earlier fail to parse.
    std::string_view raw;
    std::string_view title;
    std::string_view reason;
};

// Every text the user reads about a category lives here.
constexpr std::array<CategoryTexts, 6> kTexts{{
    {"largeFiles", "Large files", "At least 100 MB. Size does not mean unused."},
    {"oldDownloads", "Old Downloads", "In Downloads, last modified at least 90 days ago."},
    {"oldScreenshots", "Old screenshots", "Screenshot, last modified at least 30 days ago."},
    {"installers", "Installers", "DEB, RPM, DMG or PKG, last modified at least 30 days ago."},
    {"unusedApps", "Unused apps",
     "Not opened in 90 days, according to your computer. Check that you no longer need it."},
    {"cachesAndLogs", "Caches & logs",
     "User cache or log, last modified at least 7 days ago. Apps may rebuild caches; logs retain "
     "diagnostic history."},
}};

const CategoryTexts& textsOf(CleanupCategory category) {
    // The enum value is the row index, so rows must keep the enum's order: oldScreenshots is 2 and
    // picks the third row.
    return kTexts[static_cast<std::size_t>(category)];
}

} // namespace

std::string_view rawValue(CleanupCategory category) {
    return textsOf(category).raw;
}

std::optional<CleanupCategory> cleanupCategoryFromRawValue(std::string_view text) {
    for (CleanupCategory category : kAllCleanupCategories) {
        if (rawValue(category) == text)
            return category;
    }
    return std::nullopt;
}

std::string_view title(CleanupCategory category) {
    return textsOf(category).title;
}

std::string_view reason(CleanupCategory category) {
    return textsOf(category).reason;
}

void to_json(Json& json, CleanupCategory category) {
    json = std::string(rawValue(category));
}

void from_json(const Json& json, CleanupCategory& category) {
    // Throws a type error if the value is not a string, and the reference avoids copying it.
    const auto& text = json.get_ref<const std::string&>();
    auto parsed = cleanupCategoryFromRawValue(text);
    if (!parsed)
        throw Json::other_error::create(501, "unknown cleanup category \"" + text + "\"", &json);
    category = *parsed;
}

} // namespace tamrel
