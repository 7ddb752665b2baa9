#pragma once

#include "platform/ParserWorkerProtocol.h"

#include <cstddef>

// What a parser module (a shared library the worker loads on first use, see WorkerModules.h)
// offers the worker: a table of its operations. The worker and its modules are built together,
// so they share one compiler and one C++ library; only the table's entry point is looked up by
// name.

namespace tamrel::worker {

struct ModuleOperation {
    const char* name;
    Response (*run)(const Request& request, int file);
};

} // namespace tamrel::worker

// The name the worker looks up in a module.
#define TAMREL_WORKER_MODULE_ENTRY "tamrelWorkerModuleOperations"

// Defines a module's entry point: the table `operations` (an array of ModuleOperation).
#define TAMREL_WORKER_MODULE(operations)                                                           \
    extern "C" __attribute__((visibility("default"))) const tamrel::worker::ModuleOperation*       \
    tamrelWorkerModuleOperations(std::size_t* count) {                                             \
        *count = sizeof(operations) / sizeof((operations)[0]);                                     \
        return operations;                                                                         \
    }
