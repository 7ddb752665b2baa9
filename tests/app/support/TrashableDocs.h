#pragma once

#include "model/AppPlans.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"

#include <string>
#include <vector>

namespace tamrel::test {

// A connected folder ("Docs" unless named) of real text files, indexed by the real indexer, with
// a Trash of the test's own; `trash` sends one of them there through a confirmed plan, as a file's
// menu does.
struct TrashableDocs : ModelHarness {
    TrashHome trashHome{home / "xdg"};
    std::string folder;
    std::string docs;

    explicit TrashableDocs(const std::vector<std::string>& names = {"a.txt", "b.txt", "c.txt"},
                           const std::string& words = "the same words",
                           const std::string& folderName = "Docs")
        : folder(folderName) {
        home.createFolder("xdg");
        docs = connect({folder}).front();
        for (const std::string& name : names)
            home.createFile(folder + "/" + name, words);
        open();
        model->folders()->rescan();
        settle();
    }

    std::string path(const std::string& name) const { return docs + "/" + name; }

    // Whether the plan that sends the file at `filePath` to the Trash ran to its end.
    bool trash(const std::string& filePath) {
        std::vector<LibraryRecord> chosen;
        for (const LibraryRecord& record : *model->files())
            if (record.path == filePath)
                chosen.push_back(record);
        if (chosen.empty())
            return false;
        model->plans()->proposeTrash(chosen);
        settle();
        if (!model->plans()->proposedPlan())
            return false;
        auto confirming = probe(model->plans()->confirmPlan(model->plans()->proposedPlan()->id));
        settle();
        return confirming->done && !home.exists(folder + "/" + filePath.substr(docs.size() + 1));
    }
};

} // namespace tamrel::test
