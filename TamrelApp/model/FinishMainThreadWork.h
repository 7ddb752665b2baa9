#pragma once

namespace tamrel {

// Runs the work still queued for the main thread, and what that work queues in turn, once the
// event loop has stopped. A task cancelled while Tamrel closes wakes through that queue (see
// Wakeup), so without this pass its coroutine stays suspended and keeps what it holds, an open
// index among them, until the process ends. Call it after the objects that own the tasks are
// gone and their workers joined, while the application object still exists.
void finishMainThreadWork();

} // namespace tamrel
