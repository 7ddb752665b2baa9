// tamrel-bench trash: plans, confirms and executes a Trash plan the way the application does, and
// optionally undoes it, timing each step. `--history N` first gives the data folder an action
// journal of N earlier receipts, to time a Trash against a long history. `--reopen` then opens the
// journal again as the next start does and says how many of the files that left their place it
// records where they are (a run that could not write its journal, on a full disk, prints its
// receipt as it stands in memory and what it threw).

#include "BenchCommand.h"
#include "actions/ActionJournal.h"
#include "actions/FileActionService.h"
#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/FileRecord.h"

#include <algorithm>
#include <dirent.h>
#include <iostream>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace {

using namespace tamrel;

// N receipts of one moved file each, as years of use leave them, oldest first.
void writeEarlierReceipts(const std::string& journal, std::size_t count) {
    std::string text = "[";
    const Date start = currentDate() - 3.0 * 365 * 86'400;
    for (std::size_t n = 0; n < count; ++n) {
        // Counts stay far below 2^32, so both fields keep their width.
        const auto number = static_cast<unsigned>(n);
        char id[37];
        std::snprintf(id, sizeof id, "%08X-0000-4000-8000-%012X", number, number);
        const std::string original = "/home/user/Documents/project-" + std::to_string(n % 97) +
                                     "/report-" + std::to_string(n) + ".pdf";
        ActionReceipt receipt{id,
                              "Move 1 file to Trash",
                              start + static_cast<double>(n) * 60,
                              {},
                              n % 5 == 0,
                              std::nullopt};
        FileSnapshot snapshot{12'345 + n, start, 1'000'000 + n, 2049,
                              std::string(64, "0123456789abcdef"[n % 16])};
        receipt.entries.push_back(ActionEntry{
            original, "/home/user/.local/share/Trash/files/report-" + std::to_string(n) + ".pdf",
            FileOperation::trash, snapshot, n % 5 == 0, std::nullopt});
        if (n > 0)
            text += ',';
        text += Json(receipt).dump();
    }
    text += ']';
    writeFileAtomically(journal, text, 0600);
}

// How many receipts the journal and every dated copy beside it hold, read as Tamrel reads them;
// a receipt both kept aside and still in the journal counts once.
std::size_t receiptsKept(const std::string& dataDirectory) {
    std::set<std::string> kept;
    DIR* folder = ::opendir(dataDirectory.c_str());
    if (!folder)
        return 0;
    while (const dirent* item = ::readdir(folder)) {
        const std::string name = item->d_name;
        if (name == "actions.json" || (name.starts_with("actions-2") && name.ends_with(".json")))
            for (const ActionReceipt& receipt :
                 ActionJournal::read(paths::join(dataDirectory, name)))
                kept.insert(receipt.id);
    }
    ::closedir(folder);
    return kept.size();
}

bool presentAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The journal opened again as the next start opens it: of the files that left their place, those
// its receipt for `id` records where they are, and those it does not.
Json reopenedFigures(const std::string& journal, const std::string& id,
                     const std::vector<FileRecord>& files) {
    FileActionService reopened(FileActionService::Deferred{}, journal);
    reopened.open();
    std::vector<ActionReceipt> history = reopened.history();
    const auto receipt = std::ranges::find(history, id, &ActionReceipt::id);
    std::size_t moved = 0;
    std::size_t recorded = 0;
    Json unrecorded = Json::array();
    for (const FileRecord& file : files) {
        if (presentAt(file.path))
            continue;
        ++moved;
        const bool found =
            receipt != history.end() &&
            std::ranges::any_of(receipt->entries, [&](const ActionEntry& entry) {
                return entry.originalPath == file.path && presentAt(entry.currentPath);
            });
        if (found)
            ++recorded;
        else
            unrecorded.push_back(file.path);
    }
    return Json{{"step", "reopen"},
                {"filesMoved", moved},
                {"filesRecorded", recorded},
                {"unrecorded", unrecorded}};
}

int runTrash(const std::vector<std::string>& args) {
    std::string dataDirectory;
    std::string root;
    bool undo = false;
    bool reopen = false;
    std::optional<std::size_t> history;
    std::vector<FileRecord> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            dataDirectory = args[++i];
        } else if (args[i] == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (args[i] == "--history" && i + 1 < args.size()) {
            history = std::stoull(args[++i]);
        } else if (args[i] == "--undo") {
            undo = true;
        } else if (args[i] == "--reopen") {
            reopen = true;
        } else {
            FileRecord record;
            record.path = paths::standardize(args[i]);
            record.name = paths::lastComponent(record.path);
            files.push_back(std::move(record));
        }
    }
    if (dataDirectory.empty() || root.empty() || files.empty())
        throw std::invalid_argument(
            "usage: trash --data-dir DIR --root ROOT [--history N] [--undo] [--reopen] FILE...");
    const std::vector<std::string> roots{paths::standardize(root)};
    const std::string journal = paths::join(dataDirectory, "actions.json");
    if (history) {
        createDirectories(dataDirectory, 0700);
        writeEarlierReceipts(journal, *history);
    }

    const double opening = monotonicSeconds();
    FileActionService service(FileActionService::Deferred{}, journal);
    const FileActionJournalOpening opened = service.open();
    const std::size_t inJournal = service.history().size();
    double start = monotonicSeconds();
    ActionPlan plan = service.plan(files, FileOperation::trash, std::nullopt, roots);
    double planned = monotonicSeconds();
    ActionReceipt receipt;
    std::optional<std::string> thrown;
    try {
        receipt = service.execute(plan, plan.id, roots);
    } catch (const std::system_error& error) {
        // Only a run that could not write its journal throws once it began.
        if (!reopen)
            throw;
        thrown = error.what();
        const std::vector<ActionReceipt> inMemory = service.history();
        if (!inMemory.empty() && inMemory.front().id == plan.id)
            receipt = inMemory.front();
    }
    double executed = monotonicSeconds();
    Json line{{"step", "execute"},
              {"files", plan.items.size()},
              {"planSeconds", planned - start},
              {"executeSeconds", executed - planned},
              {"receipt", receipt}};
    if (thrown)
        line["thrown"] = *thrown;
    if (history) {
        line["history"] = Json{{"earlierReceipts", *history},
                               {"openSeconds", start - opening},
                               {"receiptsInJournal", inJournal},
                               {"receiptsKept", receiptsKept(dataDirectory)}};
        if (opened.archivedAs)
            line["history"]["archivedAs"] = paths::lastComponent(*opened.archivedAs);
    }
    std::cout << line.dump() << std::endl;
    if (reopen)
        std::cout << reopenedFigures(journal, plan.id, files).dump() << std::endl;
    if (!undo)
        return receipt.error || thrown ? 1 : 0;

    start = monotonicSeconds();
    ActionReceipt restored = service.undo(receipt.id, roots);
    double undone = monotonicSeconds();
    std::cout
        << Json{{"step", "undo"}, {"undoSeconds", undone - start}, {"receipt", restored}}.dump()
        << std::endl;
    return 0;
}

const bench::BenchRegistration trashRegistration{
    "trash", {"--data-dir DIR --root ROOT [--history N] [--undo] [--reopen] FILE...", &runTrash}};

} // namespace
