#pragma once

namespace tamrel::worker {

// Fault injection for tests, active only when the worker was started with --test-hooks: a file
// whose first bytes are "TAMREL-WORKER-TEST:crash" makes the worker crash, ":hang" makes it sleep
// forever and ":spin" makes it burn processor time forever.
void applyTestHook(int file);

// Adds the operation "sandbox-probe" (with --test-hooks only). It prints on standard output, then
// tries what a parser taken over would: open a network socket, create the file named by the
// parameter "outside", read the file named by "secret", run /bin/true and trace itself. Status
// "probed"; the payload has one line
// "<attempt> refused" or "<attempt> allowed" per attempt.
void registerTestOperations();

} // namespace tamrel::worker
