#pragma once

#include "platform/ParserWorker.h"

namespace tamrel::test {

// The worker the build made, with the operations only tests may ask for.
inline ParserWorkerOptions testParserWorker() {
    ParserWorkerOptions options;
    options.executable = TAMREL_PARSER_WORKER_PATH;
    options.enableTestHooks = true;
    return options;
}

} // namespace tamrel::test
