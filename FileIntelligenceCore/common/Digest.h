#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace tamrel {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Lower-case hexadecimal, two digits per byte, in byte order ("%02x" joined with nothing).
// A SHA-256 digest becomes 64 characters: the one text form every digest comparison uses.
std::string hex(std::span<const std::uint8_t> bytes);

// Incremental SHA-256 over OpenSSL's EVP interface.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    Sha256Digest finish();

    static Sha256Digest of(std::string_view bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The size of the pieces in which file contents are read for hashing.
inline constexpr std::size_t kHashPieceSize = 1'048'576;

// Hashes everything readable from `fd` from its current offset, in pieces of kHashPieceSize bytes,
// testing `stop` between pieces (throws Cancelled) and calling `onPiece` with the bytes read so
// far. Read errors throw std::system_error with `context` (usually the path) as its context.
Sha256Digest sha256OfFile(int fd, const std::string& context, std::stop_token stop = {},
                          const std::function<void(std::uint64_t)>& onPiece = {});

} // namespace tamrel
