#pragma once

#include "platform/ParserWorkerProtocol.h"

#include <optional>

namespace tamrel::worker {

// Fault injection for tests, active only when the worker was started with --test-hooks: a file
// whose first bytes are "TAMREL-WORKER-TEST:crash" makes the worker crash, ":hang" makes it sleep
// forever, ":spin" makes it burn processor time forever and ":burn" makes it spend a little more
// than one second of processor time before it goes on with the request.
// A file starting "TAMREL-WORKER-TEST:" followed by one of "flood-text", "bad-error",
// "long-status" or "odd-status" is answered, whatever the operation, with a response a worker
// taken over could send: 250,000 characters of text, an error sentence that is not UTF-8, a
// status word of 65 bytes, or a status word no operation uses.
std::optional<Response> applyTestHook(int file);

// Adds the operation "sandbox-probe" (with --test-hooks only). It prints on standard output, then
// tries what a parser taken over would: open a network socket, create the file named by the
// parameter "outside", read the file named by "secret", run /bin/true, trace itself, direct a
// descriptor's signals at its parent, take a lease on the request's file, signal its parent, and
// raise its processor-time and open-file limits (and, as controls, set a descriptor nonblocking,
// read its flags and lower its processor time). Status
// "probed"; the payload has one line
// "<attempt> refused" or "<attempt> allowed" per attempt.
void registerTestOperations();

} // namespace tamrel::worker
