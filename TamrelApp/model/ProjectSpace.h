#pragma once

#include <string>
#include <vector>

namespace tamrel {

// A project: a named list of file paths, in the order they were added. Identified by `id`.
struct ProjectSpace {
    std::string id; // upper-case UUID
    std::string name;
    std::vector<std::string> paths;

    bool operator==(const ProjectSpace&) const = default;
};

} // namespace tamrel
