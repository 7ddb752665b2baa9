/*
 * Writes, reads back and recognises encrypted item files, which are a run of records: a 4-byte
 * big-endian length, then one sealed chunk. encode turns a source into such records and returns
 * the hex SHA-256 of the plaintext; decrypt needs that digest, with the same id, size and key, to
 * accept the file. isWholeItemOf works without a recorded size or digest, deriving the size from
 * the record lengths. Chunks pass through one reused buffer pair, so memory use does not grow with
 * the item.
 */
#include "vault/ItemFile.h"

#include "common/Cancelled.h"
#include "common/Digest.h"
#include "vault/VaultCrypto.h"
#include "vault/VaultError.h"
#include "vault/VaultFiles.h"
#include "vault/VaultFormat.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tamrel::itemfile {
namespace {

using vaultcrypto::kSealOverhead;
using vaultformat::kChunkSize;

constexpr std::size_t kLengthSize = 4;

void putBigEndian32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t getBigEndian32(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
           (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

// Reads from the source's current position and trusts `size` for the chunk layout. Each chunk is
// hashed before sealing, and the observer hears of it only after its record was handed to the
// output.
std::string encode(int sourceFd, int outputFd, const std::string& id, std::int64_t size,
                   const SecureBuffer& itemKey, std::stop_token stop,
                   const ChunkObserver& observer) {
    vaultcrypto::GcmCipher cipher(itemKey);
    Sha256 digest;
    SecureBuffer plaintext(kChunkSize);
    std::vector<std::uint8_t> record(kLengthSize + kChunkSize + kSealOverhead);
    const std::uint64_t count = vaultformat::chunkCount(size);
    std::uint64_t written = 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        throwIfCancelled(stop);
        const std::size_t plainSize = vaultformat::chunkPlainSize(size, index);
        // A source that can no longer supply the promised bytes is reported as changed, not as a
        // damaged vault file.
        vaultfiles::readExactly(sourceFd, plaintext.data(), plainSize,
                                VaultError::Kind::sourceChanged);
        const std::span<const std::uint8_t> chunk{plaintext.data(), plainSize};
        digest.update(chunk);
        // The stored length counts the sealed bytes, overhead included, but not its own 4 bytes.
        putBigEndian32(record.data(), static_cast<std::uint32_t>(plainSize + kSealOverhead));
        // The id, total size and chunk index go in as associated data, so a record moved to
        // another position or item no longer opens.
        cipher.seal(bytesOf(vaultformat::chunkAad(id, size, index)), chunk,
                    record.data() + kLengthSize);
        plaintext.wipe(plainSize);
        const std::size_t recordSize = kLengthSize + plainSize + kSealOverhead;
        vaultfiles::writeAll(outputFd, {record.data(), recordSize});
        vaultfiles::startWriteback(outputFd, written, recordSize);
        written += recordSize;
        if (observer)
            observer(index);
    }
    return hex(digest.finish());
}

// Output is written chunk by chunk, before the final checks, so a caller may rely on it only after
// a normal return.
void decrypt(int itemFd, const VaultItem& item, const SecureBuffer& itemKey, int outputFd,
             std::stop_token stop, const ChunkObserver& observer) {
    using Kind = VaultError::Kind;
    vaultcrypto::GcmCipher cipher(itemKey);
    Sha256 digest;
    SecureBuffer plaintext(kChunkSize);
    std::vector<std::uint8_t> record(kLengthSize + kChunkSize + kSealOverhead);
    const std::uint64_t count = vaultformat::chunkCount(item.size);
    for (std::uint64_t index = 0; index < count; ++index) {
        throwIfCancelled(stop);
        const std::size_t plainSize = vaultformat::chunkPlainSize(item.size, index);
        vaultfiles::readExactly(itemFd, record.data(), kLengthSize, Kind::damagedFile);
        // The expected length comes from item.size, so the stored prefix is compared, never used
        // to size a read.
        if (getBigEndian32(record.data()) != plainSize + kSealOverhead)
            throw VaultError(Kind::damagedFile);
        // Overwrites the prefix: the sealed bytes start at offset 0 here, but at kLengthSize in
        // encode.
        vaultfiles::readExactly(itemFd, record.data(), plainSize + kSealOverhead,
                                Kind::damagedFile);
        // Decrypted into our own buffer; nothing of it leaves before the tag has been checked.
        if (!cipher.open(bytesOf(vaultformat::chunkAad(item.id, item.size, index)),
                         {record.data(), plainSize + kSealOverhead}, plaintext.data()))
            throw VaultError(Kind::damagedFile);
        const std::span<const std::uint8_t> chunk{plaintext.data(), plainSize};
        digest.update(chunk);
        // A negative outputFd makes this a pure check: everything is still opened and hashed, but
        // nothing is written.
        if (outputFd >= 0) {
            vaultfiles::writeAll(outputFd, chunk);
            // All chunks before this one are full, so the plaintext offset is index × kChunkSize.
            vaultfiles::startWriteback(outputFd, index * kChunkSize, plainSize);
        }
        plaintext.wipe(plainSize); // the buffer's release wipes it on the failure paths
        if (observer)
            observer(index);
    }
    // Each record can be valid and the file still carry extra data after the last one.
    if (vaultfiles::hasMoreBytes(itemFd))
        throw VaultError(Kind::damagedFile);
    if (hex(digest.finish()) != item.sha256)
        throw VaultError(Kind::damagedFile);
}

// First walks the length prefixes to learn the size, then opens the first chunk with it. Later
// chunks are judged by their lengths alone. Reads use pread, so the descriptor's position stays
// where it was.
bool isWholeItemOf(int itemFd, const std::string& id, const SecureBuffer& itemKey) {
    struct stat status {};
    if (::fstat(itemFd, &status) != 0 || status.st_size <= 0)
        return false;
    const auto length = static_cast<std::uint64_t>(status.st_size);
    // The records' lengths give the item's size: every record holds a whole chunk but the last.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    std::uint32_t first = 0;
    bool lastSeen = false;
    while (offset < length) {
        std::uint8_t prefix[kLengthSize];
        // A short record must be the last, so anything following one fails, as does a prefix cut
        // off by the end of the file.
        if (lastSeen || ::pread(itemFd, prefix, kLengthSize, static_cast<off_t>(offset)) !=
                            static_cast<ssize_t>(kLengthSize))
            return false;
        const std::uint32_t record = getBigEndian32(prefix);
        if (record < kSealOverhead || record > kChunkSize + kSealOverhead)
            return false;
        lastSeen = record < kChunkSize + kSealOverhead;
        if (count == 0)
            first = record;
        // A full record followed by one holding 10 plaintext bytes gives size = kChunkSize + 10
        // and count = 2.
        size += record - kSealOverhead;
        offset += kLengthSize + record;
        ++count;
    }
    // A final record claiming more bytes than remain pushes offset past length. The count test
    // rejects a split into records that encode would not produce for this size.
    if (offset != length || size > static_cast<std::uint64_t>(vaultformat::kMaximumItemSize) ||
        vaultformat::chunkCount(static_cast<std::int64_t>(size)) != count)
        return false;
    // The range test in the loop caps `first`, which bounds this allocation and keeps the
    // subtraction below from wrapping.
    std::vector<std::uint8_t> box(first);
    if (::pread(itemFd, box.data(), box.size(), kLengthSize) != static_cast<ssize_t>(box.size()))
        return false;
    SecureBuffer plaintext(first - kSealOverhead);
    // The derived size is part of the associated data, so a wrong id, key or total size makes this
    // fail; the plaintext itself is discarded.
    return vaultcrypto::GcmCipher(itemKey).open(
        bytesOf(vaultformat::chunkAad(id, static_cast<std::int64_t>(size), 0)), box,
        plaintext.data());
}

} // namespace tamrel::itemfile
