#pragma once

#include "index/IndexStore.h"
#include "model/FolderScan.h"
#include "support/ModelHarness.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamrel::test {

// A folder scan the test writes: it records each call and runs `body`, which by default reports
// "Finished" with nothing indexed. The body runs on the test's thread when the test settles the
// background work, so it may move the clock, report progress and settle again in between.
struct ScriptedScan {
    struct Call {
        std::string root;
        std::vector<std::string> exclusions;
        bool includeCode = false;
    };
    using Body = std::function<ScanReport(const std::string& root, IndexStore& store,
                                          const ScanProgress& progress, std::stop_token stop)>;

    std::vector<Call> calls;
    Body body;

    static std::shared_ptr<ScriptedScan> install(ModelHarness& harness) {
        auto script = std::make_shared<ScriptedScan>();
        harness.scan = [script](const std::string& root, IndexStore& store,
                                const std::vector<std::string>& exclusions, bool includeCode,
                                const ScanProgress& progress, std::stop_token stop) {
            script->calls.push_back({root, exclusions, includeCode});
            if (script->body)
                return script->body(root, store, progress, stop);
            progress(0, "Finished");
            return ScanReport{};
        };
        return script;
    }

    std::vector<std::string> roots() const {
        std::vector<std::string> scanned;
        for (const auto& call : calls)
            scanned.push_back(call.root);
        return scanned;
    }
};

} // namespace tamrel::test
