#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tamrel {

// The orders the library can be listed in; the title is what the ordering menu shows.
enum class FileOrdering { recent, name, size, kind };

inline constexpr std::array<FileOrdering, 4> kAllFileOrderings = {
    FileOrdering::recent, FileOrdering::name, FileOrdering::size, FileOrdering::kind};

std::string_view title(FileOrdering ordering);

// Exactly one of the four titles; anything else yields nothing.
std::optional<FileOrdering> fileOrderingFromTitle(std::string_view title);

} // namespace tamrel
