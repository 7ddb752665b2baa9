/*
 * Derives keys from a password and uses keys to seal and open boxes of bytes, with OpenSSL doing
 * the cryptography. The password and salt give a master key, and the master key and an item's id
 * give that item's key, each returned in a SecureBuffer of its own. GcmCipher works with whichever
 * key it is given and keeps one OpenSSL context, set up anew by each seal and open, so calls on
 * one object must not overlap. Failures throw, except that open answers false for a box it cannot
 * accept.
 */
#include "vault/VaultCrypto.h"

#include "vault/VaultError.h"
#include "vault/VaultFormat.h"

#include <climits>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace tamrel::vaultcrypto {

void randomBytes(std::span<std::uint8_t> out) {
    // RAND_bytes takes an int count, so a larger request is refused here instead of being narrowed
    // by the cast. Only a return of 1 means the bytes may be used.
    if (out.size() > static_cast<std::size_t>(INT_MAX) ||
        RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        throw VaultError::io(VaultError::kRandomFailed);
}

std::unique_ptr<SecureBuffer> deriveMasterKey(std::string_view password,
                                              std::span<const std::uint8_t> salt,
                                              std::uint32_t iterations) {
    // Exactly 4,096 bytes is still accepted. The limit also keeps the cast of the length to int
    // below in range.
    if (password.size() > kMaximumPasswordBytes)
        throw VaultError(VaultError::Kind::invalidPasswordOrDamagedVault);
    auto key = std::make_unique<SecureBuffer>(kKeySize);
    // The password's bytes are handed over as they are: no normalisation, no terminator.
    const int status =
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(kKeySize), key->data());
    if (status != 1)
        throw VaultError::io(VaultError::kDerivationFailed); // `key` is wiped as it goes
    return key;
}

// The same master key and id give the same key each time, so an item key can be derived again when
// needed. The id's bytes go in as given: another letter case would give a different key.
std::unique_ptr<SecureBuffer> deriveItemKey(const SecureBuffer& masterKey,
                                            std::string_view itemId) {
    auto key = std::make_unique<SecureBuffer>(kKeySize);
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* context = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    // The context holds its own reference to the algorithm, so this one can go at once; freeing
    // null does nothing.
    EVP_KDF_free(kdf);
    if (!context)
        throw VaultError::io(VaultError::kDerivationFailed);
    char digest[] = "SHA256";
    // These entries point at the caller's buffers and copy nothing, so all of them must stay alive
    // until the derive call returns. The casts only satisfy OpenSSL's non-const interface. Length
    // 0 for the digest name makes OpenSSL measure the string itself.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(masterKey.data()), masterKey.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(itemId.data()),
                                          itemId.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO,
                                          const_cast<char*>(vaultformat::kItemKeyInfo.data()),
                                          vaultformat::kItemKeyInfo.size()),
        OSSL_PARAM_construct_end(),
    };
    const int status = EVP_KDF_derive(context, key->data(), key->size(), params);
    EVP_KDF_CTX_free(context); // cleanses its copy of the master key
    if (status != 1)
        throw VaultError::io(VaultError::kDerivationFailed);
    return key;
}

struct GcmCipher::Context {
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    ~Context() { EVP_CIPHER_CTX_free(cipher); }
};

// Only a reference to the key is kept, so the key's buffer must outlive the cipher.
GcmCipher::GcmCipher(const SecureBuffer& key) : key_(key), context_(std::make_unique<Context>()) {
    if (!context_->cipher)
        throw std::bad_alloc();
}

// Defaulted here because the header only declares Context, and unique_ptr needs the complete type
// to delete it.
GcmCipher::~GcmCipher() = default;

namespace {

bool fitsInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

} // namespace

void GcmCipher::seal(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
                     std::uint8_t* box) {
    // GCM must not use a nonce twice with one key, so each box draws a new one before anything is
    // encrypted.
    randomBytes({box, kNonceSize});
    EVP_CIPHER_CTX* c = context_->cipher;
    int length = 0;
    // The chain stops at the first failing step. A null output pointer marks the bytes as aad:
    // authenticated, but not stored in the box. For 1,000 bytes of plaintext, the nonce fills
    // offsets 0 to 11, the ciphertext 12 to 1011 and the tag 1012 to 1027. The tag exists only
    // after the final step.
    const bool ok = fitsInt(aad.size()) && fitsInt(plaintext.size()) &&
                    EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key_.data(), box) == 1 &&
                    (aad.empty() || EVP_EncryptUpdate(c, nullptr, &length, aad.data(),
                                                      static_cast<int>(aad.size())) == 1) &&
                    EVP_EncryptUpdate(c, box + kNonceSize, &length, plaintext.data(),
                                      static_cast<int>(plaintext.size())) == 1 &&
                    EVP_EncryptFinal_ex(c, box + kNonceSize + plaintext.size(), &length) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                        box + kNonceSize + plaintext.size()) == 1;
    if (!ok)
        throw VaultError::io("Encryption failed.");
}

bool GcmCipher::open(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> box,
                     std::uint8_t* plaintext) {
    // Without the size check the subtraction below would wrap around. A box of exactly 28 bytes
    // passes and holds an empty plaintext. Nothing has been written to `plaintext` at this point.
    if (box.size() < kSealOverhead || !fitsInt(box.size()) || !fitsInt(aad.size()))
        return false;
    const std::size_t plainSize = box.size() - kSealOverhead;
    const std::uint8_t* nonce = box.data();
    const std::uint8_t* ciphertext = nonce + kNonceSize;
    std::uint8_t tag[kTagSize];
    // OpenSSL's control call takes a non-const pointer, so the tag is copied out of the read-only
    // box.
    std::copy(ciphertext + plainSize, ciphertext + plainSize + kTagSize, tag);
    EVP_CIPHER_CTX* c = context_->cipher;
    int length = 0;
    const bool ok =
        EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key_.data(), nonce) == 1 &&
        (aad.empty() ||
         EVP_DecryptUpdate(c, nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1) &&
        EVP_DecryptUpdate(c, plaintext, &length, ciphertext, static_cast<int>(plainSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
        // The tag is checked here; until it passes, the bytes in `plaintext` are unverified.
        EVP_DecryptFinal_ex(c, plaintext + plainSize, &length) == 1;
    // Decryption writes its output before the tag is checked, so a rejected box has already left
    // bytes here.
    if (!ok)
        OPENSSL_cleanse(plaintext, plainSize);
    return ok;
}

} // namespace tamrel::vaultcrypto
