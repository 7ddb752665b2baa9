#pragma once

#include <string>

namespace tamrel {

// A search phrase kept under a name. Identified by `id`.
struct SavedSearch {
    std::string id; // upper-case UUID
    std::string name;
    std::string query;

    bool operator==(const SavedSearch&) const = default;
};

} // namespace tamrel
