#include "common/Slab.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tamrel {
namespace {

using Strings = std::vector<std::string, SlabAllocator<std::string>>;

// Containers take their storage from the slab while it has room and from the heap after; the
// storage stays valid while any container holds it, even after the slab's other owners are gone.
TEST(Slab, ContainersShareTheSlabUntilItIsFullAndKeepItAlive) {
    auto slab = std::make_shared<Slab>(1000);
    ASSERT_GE(slab->capacity(), 1000u);
    const std::size_t each = slab->capacity() / sizeof(std::string) / 3;
    const SlabAllocator<std::string> storage(slab);
    std::vector<Strings> lists;
    for (int i = 0; i < 3; ++i)
        lists.emplace_back(each, std::string(40, static_cast<char>('a' + i)), storage);
    Strings spilled(each, "spilled", storage); // the slab has no room left for as many
    EXPECT_TRUE(slab->holds(lists[0].data()));
    EXPECT_TRUE(slab->holds(&lists[2].back()));
    EXPECT_FALSE(slab->holds(spilled.data()));
    EXPECT_EQ(slab->used(), 3 * each * sizeof(std::string));

    const Slab* held = slab.get();
    slab.reset();
    lists.erase(lists.begin()); // storage is never handed back to the slab
    Strings moved = std::move(lists.back());
    EXPECT_TRUE(held->holds(moved.data()));
    EXPECT_EQ(moved.back(), std::string(40, 'c'));
    EXPECT_EQ(lists.front().front(), std::string(40, 'b'));
    EXPECT_EQ(spilled, Strings(each, "spilled"));
}

// A copy, and an element added to a full list, take heap storage: only the original build fills
// the slab.
TEST(Slab, CopiesAndGrowthLeaveTheSlab) {
    auto slab = std::make_shared<Slab>(64 * sizeof(int));
    const auto fits = static_cast<int>(slab->capacity() / sizeof(int));
    std::vector<int, SlabAllocator<int>> numbers(SlabAllocator<int>{slab});
    numbers.reserve(static_cast<std::size_t>(fits));
    for (int i = 0; i < fits; ++i)
        numbers.push_back(i);
    ASSERT_TRUE(slab->holds(numbers.data()));
    const auto copy = numbers;
    EXPECT_FALSE(slab->holds(copy.data()));
    EXPECT_EQ(copy.get_allocator().slab(), nullptr);
    numbers.push_back(fits); // outgrows the slab
    EXPECT_FALSE(slab->holds(numbers.data()));
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(fits) + 1);
    EXPECT_EQ(numbers[static_cast<std::size_t>(fits) - 1], fits - 1);
    EXPECT_EQ(copy.size(), static_cast<std::size_t>(fits));
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), numbers.begin()));
}

// Storage is aligned for its type, and a slab of several huge pages is usable end to end.
TEST(Slab, TakesAlignedStorageToItsLastByte) {
    const std::size_t bytes = (std::size_t{5} << 20) + 3;
    Slab slab(bytes);
    ASSERT_GE(slab.capacity(), bytes);
    auto* first = static_cast<char*>(slab.take(3, 1));
    ASSERT_NE(first, nullptr);
    auto* aligned = static_cast<double*>(slab.take(sizeof(double), alignof(double)));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % alignof(double), 0u);
    const std::size_t rest = slab.capacity() - slab.used();
    auto* last = static_cast<char*>(slab.take(rest, 1));
    ASSERT_NE(last, nullptr);
    last[rest - 1] = 'z';
    EXPECT_TRUE(slab.holds(last + rest - 1));
    EXPECT_FALSE(slab.holds(last + rest));
    EXPECT_EQ(slab.take(1, 1), nullptr);
    EXPECT_EQ(slab.take(0, 1), nullptr);
}

} // namespace
} // namespace tamrel
