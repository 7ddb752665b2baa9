#pragma once

#include "vault/SecureBuffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The vault's cryptography over OpenSSL's EVP interface. Every failure is a VaultError.
namespace tamrel::vaultcrypto {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kSealOverhead = kNonceSize + kTagSize;
inline constexpr std::size_t kMaximumPasswordBytes = 4096;

// Fills `out` from the system generator; failure: io "Secure random generation failed.".
void randomBytes(std::span<std::uint8_t> out);

// PBKDF2-HMAC-SHA256 over the password's bytes exactly as given, into a fresh 32-byte key.
// A password above 4,096 bytes: invalidPasswordOrDamagedVault, nothing derived.
std::unique_ptr<SecureBuffer> deriveMasterKey(std::string_view password,
                                              std::span<const std::uint8_t> salt,
                                              std::uint32_t iterations);

// HKDF-SHA256 of the master key with the item's upper-case id as salt and the fixed item-key
// label as info.
std::unique_ptr<SecureBuffer> deriveItemKey(const SecureBuffer& masterKey, std::string_view itemId);

// AES-256-GCM sealing and opening of combined boxes (nonce, ciphertext, tag) with one key.
class GcmCipher {
public:
    explicit GcmCipher(const SecureBuffer& key);
    ~GcmCipher();
    GcmCipher(const GcmCipher&) = delete;
    GcmCipher& operator=(const GcmCipher&) = delete;

    // Writes the combined box of `plaintext` to `box`, which holds plaintext.size() + 28 bytes;
    // the nonce is fresh from the system generator.
    void seal(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
              std::uint8_t* box);

    // Opens a combined box into `plaintext` (box.size() - 28 bytes). Returns false when the box
    // is malformed or does not authenticate; `plaintext` is then wiped and must not be used.
    // Only a true result means the bytes in `plaintext` are authentic.
    bool open(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> box,
              std::uint8_t* plaintext);

private:
    const SecureBuffer& key_;
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace tamrel::vaultcrypto
