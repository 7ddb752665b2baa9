#pragma once

#include "platform/ParserWorkerProtocol.h"

#include <functional>
#include <map>
#include <string>

namespace tamrel::worker {

// One thing the worker can do with a file, given the request and the descriptor of the file that
// came with it (-1 when none did). It may throw: the message of a std::exception becomes an
// "error" response.
using Operation = std::function<Response(const Request&, int file)>;

// The worker's own operation table, by name: operations that need no parser module.
std::map<std::string, Operation>& operations();

// Adds an operation to the table at start-up; see WorkerOperation.cpp.
struct OperationRegistration {
    OperationRegistration(const std::string& name, Operation operation) {
        operations().emplace(name, std::move(operation));
    }
};

// Runs the request's operation on `file`, from the worker's own table or else the module that
// serves it (loaded on first use); an unknown operation, a module that cannot be loaded or a
// thrown error gives an "error" response.
Response dispatch(const Request& request, int file);

} // namespace tamrel::worker
