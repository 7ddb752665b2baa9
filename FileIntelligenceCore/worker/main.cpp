// tamrel-parser-worker: parses untrusted files for Tamrel, one request at a time, on the channel
// at descriptor 3. Started by platform/ParserWorker.cpp; never run by hand.

#include "platform/ParserWorkerProtocol.h"
#include "worker/Sandbox.h"
#include "worker/TestHooks.h"
#include "worker/WorkerOperation.h"
#include "worker/WorkerSettings.h"

#include <exception>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit needs ptrace, which the sandbox refuses; the parsers' leaks are checked
// in their own tests.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

int main(int argc, char** argv) {
    using namespace tamrel::worker;
    // Until the sandbox stands, nothing is parsed: every request is answered with the reason.
    std::optional<std::string> unsafe;
    WorkerSettings settings;
    try {
        settings = parseWorkerArguments(argc, argv);
        enterSandbox(settings);
    } catch (const std::exception& error) {
        unsafe = std::string("The file parser could not be secured (") + error.what() + ").";
    }
    if (settings.testHooks)
        registerTestOperations();

    while (true) {
        tamrel::UniqueFd file;
        std::optional<std::vector<std::string>> fields;
        try {
            fields = readFields(kChannelDescriptor, std::nullopt, &file);
        } catch (const std::exception&) {
            return 1;
        }
        if (!fields)
            return 0;
        auto request = decodeRequest(*fields);
        Response response;
        if (unsafe) {
            response = {kStatusError, *unsafe};
        } else if (!request) {
            response = {kStatusError, "The file parser received a malformed request."};
        } else {
            try {
                if (!allowProcessorTime(settings)) {
                    // This worker's processor time is nearly spent: the application starts a
                    // fresh one and sends the request again.
                    try {
                        writeAll(kChannelDescriptor, encode(Response{kStatusReplaceWorker, ""}));
                    } catch (const std::exception&) {
                    }
                    return 0;
                }
                std::optional<Response> hooked;
                if (settings.testHooks)
                    hooked = applyTestHook(file.get());
                response = hooked ? std::move(*hooked) : dispatch(*request, file.get());
            } catch (const std::exception& error) {
                response = {kStatusError, error.what()};
            }
        }
        file.reset();
        try {
            writeAll(kChannelDescriptor, encode(response));
        } catch (const std::exception&) {
            return 1;
        }
    }
}
