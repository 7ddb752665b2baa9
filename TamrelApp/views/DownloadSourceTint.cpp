/*
 * Derives a stable colour index from the bytes of a download source's id.
 */
#include "views/DownloadSourceTint.h"

namespace tamrel {

namespace {

constexpr int kDecorativeColours = 6;

} // namespace

std::optional<int> downloadSourceDecorativeIndex(std::string_view id) {
    if (id == "all" || id == "unknown")
        return std::nullopt;
    int index = 0;
    // Reducing at each byte equals reducing the whole sum and cannot overflow: "ab" gives 97 % 6 =
    // 1, then (1 + 98) % 6 = 3. The cast keeps bytes above 127 from counting as negative.
    for (const char byte : id)
        index = (index + static_cast<unsigned char>(byte)) % kDecorativeColours;
    return index;
}

} // namespace tamrel
