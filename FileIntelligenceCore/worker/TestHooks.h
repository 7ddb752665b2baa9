#pragma once

#include <string>

namespace tamrel::worker {

// Fault injection for tests, active only when the worker was started with --test-hooks: a file
// whose first bytes are "TAMREL-WORKER-TEST:crash" makes the worker crash, ":hang" makes it sleep
// forever and ":spin" makes it burn processor time forever.
void applyTestHook(const std::string& path);

} // namespace tamrel::worker
