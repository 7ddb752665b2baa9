#include "model/MainThread.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace tamrel::detail {

#if defined(__SANITIZE_THREAD__)
namespace {
// Stands for the main thread's event queue, whose lock orders every post before every later
// delivery.
char mainThreadQueue;
} // namespace

void announceHandOver() {
    __tsan_release(&mainThreadQueue);
}

void acceptHandOver() {
    __tsan_acquire(&mainThreadQueue);
}

void announceHandOver(const void* queue) {
    __tsan_release(const_cast<void*>(queue));
}

void acceptHandOver(const void* queue) {
    __tsan_acquire(const_cast<void*>(queue));
}
#else
void announceHandOver() {}
void acceptHandOver() {}
void announceHandOver(const void*) {}
void acceptHandOver(const void*) {}
#endif

} // namespace tamrel::detail
