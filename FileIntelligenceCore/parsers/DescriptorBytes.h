#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tamrel {

// Every byte of the file open at `fd`, read from its start, or nothing when it cannot be read or
// holds more than `limit` bytes.
std::optional<std::vector<char>> readDescriptorBytes(int fd, std::size_t limit);

} // namespace tamrel
