// The parser worker's operation table.
//
// Every file format that Tamrel does not trust is parsed in this separate process, under resource
// limits and a sandbox (see worker/Sandbox.h), so a hostile or broken file can crash or stall
// only the worker, and a parser taken over can reach nothing. The application sends a request
// (operation name, file name, string parameters) with the file's open descriptor and gets back a
// response (status word and payload bytes); see platform/ParserWorkerProtocol.h. A crash or a
// time-out is turned into that file's failure by platform/ParserWorker.cpp, which restarts the
// worker for the next file.
//
// The parsers live in modules the worker loads on first use (see worker/WorkerModules.h): PDFs
// in modules/PdfModule.cpp, pictures in modules/PictureModule.cpp, text in images in
// modules/ImageTextModule.cpp. Adding an operation takes a function and a line in its module's
// table, for example in modules/PictureModule.cpp:
//
//     Response photoPrint(const Request& request, int file) {
//         // decode the file behind `file`, read request.parameters, compute ...
//         return {"print", bytes};   // or throw std::runtime_error("sentence")
//     }
//     ... {"photo-print", &photoPrint}, ...
//
// and the operation's module named in moduleServing() (worker/WorkerModules.cpp); a new family
// of formats gets a module of its own (worker/CMakeLists.txt), so no other request pays for its
// libraries. On the application's side a call such as
//     parserWorker.run({"photo-print", path, {{"size", "64"}}}, stop, openFile.get())
// whose response status the caller interprets. Keep status words short and lower-case; the word
// "error" is reserved for failures, whose payload is the sentence shown to the user. Parsers live
// in parsers/; a library one needs is linked there, and a data folder it reads is added to the
// sandbox's list in worker/FileSystemRules.cpp. The worker's own table below holds only what
// needs no parser (the tests' probes).

#include "worker/WorkerOperation.h"

#include "worker/WorkerModules.h"
//     namespace tamrel::worker {
//     namespace {
//     Response photoPrint(const Request& request, int file) {
//         // decode the file behind `file`, read request.parameters, compute ...
//         return {"print", bytes};   // or throw std::runtime_error("sentence")
//     }
//     const OperationRegistration registration{"photo-print", &photoPrint};
//     } // namespace
//     } // namespace tamrel::worker
//
// and on the application's side a call such as
//     parserWorker.run({"photo-print", path, {{"size", "64"}}}, stop, openFile.get())
// whose response status the caller interprets. Keep status words short and lower-case; the word
// "error" is reserved for failures, whose payload is the sentence shown to the user. Parsers live
// in parsers/; a library one needs is linked there, and a data folder it reads is added to the
// sandbox's list in worker/Sandbox.cpp.

#include "worker/WorkerOperation.h"

#include <exception>
#include <optional>

namespace tamrel::worker {

std::map<std::string, Operation>& operations() {
    static std::map<std::string, Operation> table;
    return table;
}

Response dispatch(const Request& request, int file) {
    try {
        auto found = operations().find(request.operation);
        if (found != operations().end())
            return found->second(request, file);
        if (std::optional<Response> response = runInModule(request, file))
            return std::move(*response);
    } catch (const std::exception& error) {
        return {kStatusError, error.what()};
    }
    return {kStatusError,
            "The file parser does not know the operation \"" + request.operation + "\"."};
}

} // namespace tamrel::worker
