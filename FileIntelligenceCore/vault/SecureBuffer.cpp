#include "vault/SecureBuffer.h"

#include <algorithm>
#include <new>
#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tamrel {

SecureBuffer::SecureBuffer(std::size_t size) : size_(size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    mapped_ = std::max<std::size_t>(page, (size + page - 1) / page * page);
    void* memory =
        ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(memory);
    // Fresh anonymous pages are zero. Locking may fail under a small RLIMIT_MEMLOCK; the buffer
    // is still wiped on release.
    locked_ = ::mlock(data_, mapped_) == 0;
    ::madvise(data_, mapped_, MADV_DONTDUMP);
}

SecureBuffer::~SecureBuffer() {
    OPENSSL_cleanse(data_, mapped_);
    if (locked_)
        ::munlock(data_, mapped_);
    ::munmap(data_, mapped_);
}

void SecureBuffer::wipe(std::size_t count) {
    OPENSSL_cleanse(data_, std::min(count, size_));
}

} // namespace tamrel
