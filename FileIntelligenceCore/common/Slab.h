#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace tamrel {

// One large block of memory that the containers of a bulk build take their storage from, one
// after the other. A large block is asked for in huge pages where the system offers them, so
// filling it faults in a few large pages instead of hundreds of thousands of small ones, each of
// which costs far more than the bytes it maps. The block goes back to the system when the last
// container taken from it is gone (see SlabAllocator).
class Slab {
public:
    // A block of at least `bytes`; throws std::bad_alloc when the system has no memory for it.
    explicit Slab(std::size_t bytes);
    ~Slab();
    Slab(const Slab&) = delete;
    Slab& operator=(const Slab&) = delete;

    // `bytes` aligned to `alignment` (a power of two) from the unused rest of the block, or
    // nullptr when the rest is too small (or `bytes` is 0). Storage is taken by one thread at a
    // time.
    void* take(std::size_t bytes, std::size_t alignment) noexcept;
    bool holds(const void* pointer) const noexcept;
    std::size_t capacity() const noexcept { return size_; }
    std::size_t used() const noexcept { return used_; }

private:
    std::byte* begin_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

// Storage from a shared slab while it has room, from the heap otherwise or without a slab. Every
// container holding slab storage keeps the slab alive; storage is never given back to the slab on
// its own, so a slab suits containers that are built once at their final size. A copy of a
// container takes heap storage, so an edited copy does not hold on to the block.
template <typename T> class SlabAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    SlabAllocator() noexcept = default;
    explicit SlabAllocator(std::shared_ptr<Slab> slab) noexcept : slab_(std::move(slab)) {}
    template <typename U>
    SlabAllocator(const SlabAllocator<U>& other) noexcept // NOLINT: rebinding converts implicitly
        : slab_(other.slab()) {}

    T* allocate(std::size_t count) {
        if (slab_ && count <= max_size())
            if (void* taken = slab_->take(count * sizeof(T), alignof(T)))
                return static_cast<T*>(taken);
        return std::allocator<T>().allocate(count);
    }

    void deallocate(T* pointer, std::size_t count) noexcept {
        if (slab_ && slab_->holds(pointer))
            return;
        std::allocator<T>().deallocate(pointer, count);
    }

    static constexpr std::size_t max_size() noexcept {
        return static_cast<std::size_t>(-1) / sizeof(T);
    }

    SlabAllocator select_on_container_copy_construction() const noexcept { return {}; }

    const std::shared_ptr<Slab>& slab() const noexcept { return slab_; }

    template <typename U>
    friend bool operator==(const SlabAllocator& a, const SlabAllocator<U>& b) {
        return a.slab() == b.slab();
    }

private:
    std::shared_ptr<Slab> slab_;
};

} // namespace tamrel
