#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tamrel {

// A fixed-size buffer for keys and plaintext: its own pages, locked against swapping where the
// system allows it (mlock failing is tolerated), left out of core dumps, and wiped with
// OPENSSL_cleanse before it is released, on every path. Starts zeroed.
class SecureBuffer {
public:
    explicit SecureBuffer(std::size_t size);
    ~SecureBuffer();
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::span<std::uint8_t> bytes() { return {data_, size_}; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // Overwrites the first `count` bytes (all by default) with zeros.
    void wipe(std::size_t count = static_cast<std::size_t>(-1));

    // True when the pages are locked in memory.
    bool lockedInMemory() const { return locked_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
    bool locked_ = false;
};

} // namespace tamrel
