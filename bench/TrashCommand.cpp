// tamrel-bench trash: plans, confirms and executes a Trash plan the way the application does, and
// optionally undoes it, timing each step.

#include "BenchCommand.h"
#include "actions/FileActionService.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/FileRecord.h"

#include <iostream>
#include <stdexcept>

namespace {

using namespace tamrel;

int runTrash(const std::vector<std::string>& args) {
    std::string dataDirectory;
    std::string root;
    bool undo = false;
    std::vector<FileRecord> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            dataDirectory = args[++i];
        } else if (args[i] == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (args[i] == "--undo") {
            undo = true;
        } else {
            FileRecord record;
            record.path = paths::standardize(args[i]);
            record.name = paths::lastComponent(record.path);
            files.push_back(std::move(record));
        }
    }
    if (dataDirectory.empty() || root.empty() || files.empty())
        throw std::invalid_argument("usage: trash --data-dir DIR --root ROOT [--undo] FILE...");
    const std::vector<std::string> roots{paths::standardize(root)};

    FileActionService service(paths::join(dataDirectory, "actions.json"));
    double start = monotonicSeconds();
    ActionPlan plan = service.plan(files, FileOperation::trash, std::nullopt, roots);
    double planned = monotonicSeconds();
    ActionReceipt receipt = service.execute(plan, plan.id, roots);
    double executed = monotonicSeconds();
    std::cout << Json{{"step", "execute"},
                      {"files", plan.items.size()},
                      {"planSeconds", planned - start},
                      {"executeSeconds", executed - planned},
                      {"receipt", receipt}}
                     .dump()
              << std::endl;
    if (!undo)
        return receipt.error ? 1 : 0;

    start = monotonicSeconds();
    ActionReceipt restored = service.undo(receipt.id, roots);
    double undone = monotonicSeconds();
    std::cout
        << Json{{"step", "undo"}, {"undoSeconds", undone - start}, {"receipt", restored}}.dump()
        << std::endl;
    return 0;
}

const bench::BenchRegistration trashRegistration{
    "trash", {"--data-dir DIR --root ROOT [--undo] FILE...", &runTrash}};

} // namespace
