/*
 * Computes SHA-256 digests over memory or a file descriptor, and writes bytes as hexadecimal text.
 * A Sha256 object owns one OpenSSL context: the constructor starts it, update() feeds it in order
 * and finish() ends it, so each object yields one digest. sha256OfFile() drives its own object
 * over the pieces it reads. OpenSSL failures become std::runtime_error, while failed reads go
 * through throwErrno().
 */
#include "common/Digest.h"

#include "common/Cancelled.h"
#include "common/SystemError.h"

#include <cerrno>
#include <openssl/evp.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace tamrel {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

struct Sha256::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    if (!context_->ctx || EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available.");
}

// Defined here because unique_ptr can delete a Context only where that type is complete.
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed.");
}

void Sha256::update(std::string_view bytes) {
    update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->ctx, digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("SHA-256 failed.");
    return digest;
}

Sha256Digest Sha256::of(std::string_view bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

Sha256Digest sha256OfFile(int fd, const std::string& context, std::stop_token stop,
                          const std::function<void(std::uint64_t)>& onPiece) {
    Sha256 hasher;
    std::vector<std::uint8_t> buffer(kHashPieceSize);
    std::uint64_t total = 0;
    for (;;) {
        throwIfCancelled(stop);
        // Fill a whole piece, so the digest is taken in the same pieces whatever read() returns.
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            ssize_t count = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (count < 0) {
                // A signal can interrupt read() before any byte arrives; filled is unchanged, so
                // the same read is repeated.
                if (errno == EINTR)
                    continue;
                throwErrno(context);
            }
            if (count == 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        // Reached when the input is empty or ended exactly on a piece boundary. Empty input gives
        // the digest of no bytes and no onPiece call.
        if (filled == 0)
            break;
        hasher.update(std::span(buffer.data(), filled));
        total += filled;
        if (onPiece)
            onPiece(total);
        // A short piece means read() has already reported the end.
        if (filled < buffer.size())
            break;
    }
    return hasher.finish();
}

} // namespace tamrel
