#pragma once

#include "model/FolderGrant.h"
#include "model/ProjectSpace.h"
#include "model/SavedSearch.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The exclusion patterns of a new library, one per line.
inline constexpr std::string_view kDefaultExclusions =
    "node_modules\n.build\nDerivedData\nCaches\n.env\n*.pem\n*.key\ncredentials*\nsecrets*";

// A settings file that is not a complete, well-typed settings record. what() is the sentence the
// start-up shows after "Could not open the local library: ".
class SettingsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything `preferences.json` holds.
struct Preferences {
    std::vector<FolderGrant> roots;
    std::vector<ProjectSpace> spaces;
    std::vector<SavedSearch> searches;
    std::string exclusions{kDefaultExclusions};
    std::string appearance = "light";
    bool developerMode = false;
    std::string shortcutChoice = "commandShiftSpace";
    std::optional<bool> homeAccessOffered;
    std::optional<std::string> themeChoice;
    std::optional<ProjectSpace> recentlyDeletedSpace;

    // Compact JSON with escaped forward slashes; optional members only when present; a grant's
    // "bookmark" only when it has one.
    std::string encode() const;

    // Decodes a whole file. Every required key must be present with the right type; unknown
    // members are ignored; nothing is filled in from defaults. Throws SettingsFormatError.
    static Preferences decode(std::string_view text);

    bool operator==(const Preferences&) const = default;
};

} // namespace tamrel
