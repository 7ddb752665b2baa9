/*
 * Maps one anonymous block and hands it out front to back by moving an offset. The constructor
 * fixes start and size, take() only advances the used count, and the destructor unmaps everything
 * at once. holds() tells slab storage from other storage by address alone.
 */
#include "common/Slab.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace tamrel {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

Slab::Slab(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const bool huge = bytes >= kHugePage;
    // mmap refuses a length of zero, so at least one byte is asked for. 3 MiB becomes 4 MiB, 1
    // byte one page.
    size_ = roundedUp(std::max<std::size_t>(bytes, 1), huge ? kHugePage : page);
    // Rounding up near the top of size_t wraps round to a size below the request.
    if (size_ < bytes)
        throw std::bad_alloc();
    // A huge page must start on its own boundary: map one more, then give back the edges.
    const std::size_t mapped = huge ? size_ + kHugePage : size_;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    auto* first = static_cast<std::byte*>(start);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(first);
        // A mapping at 5 MiB is moved to 6 MiB: 1 MiB is given back in front and 1 MiB behind.
        auto* aligned = first + (roundedUp(address, kHugePage) - address);
        if (aligned > first)
            ::munmap(first, static_cast<std::size_t>(aligned - first));
        std::byte* end = aligned + size_;
        if (end < first + mapped)
            ::munmap(end, static_cast<std::size_t>(first + mapped - end));
        first = aligned;
        // Only advice: where the system offers no huge pages the block is mapped page by page.
        ::madvise(first, size_, MADV_HUGEPAGE);
    }
    begin_ = first;
}

Slab::~Slab() {
    ::munmap(begin_, size_);
}

void* Slab::take(std::size_t bytes, std::size_t alignment) noexcept {
    // Aligning the offset aligns the address only up to the page size, as begin_ lies on a page
    // boundary. With 10 bytes used and alignment 8, start is 16.
    const std::size_t start = roundedUp(used_, alignment);
    // Comparing with the remainder avoids start + bytes, which could wrap.
    if (bytes == 0 || start > size_ || bytes > size_ - start)
        return nullptr;
    used_ = start + bytes;
    return begin_ + start;
}

bool Slab::holds(const void* pointer) const noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    const auto begin = reinterpret_cast<std::uintptr_t>(begin_);
    return address >= begin && address < begin + size_;
}

} // namespace tamrel
