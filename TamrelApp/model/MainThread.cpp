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
#else
void announceHandOver() {}
void acceptHandOver() {}
#endif

} // namespace tamrel::detail
