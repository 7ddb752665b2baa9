// tamrel-bench evidence --data-dir DIR QUESTION: finds evidence passages for QUESTION in the
// records of DIR/index.sqlite (made by `tamrel-bench index`) and prints
//   {"citations": [{"path": …, "excerpt": …}, …], "records": N, "seconds": S}
// where seconds is the time of the search alone, not of reading the index.

#include "BenchCommand.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/EvidenceRetriever.h"
#include "index/IndexStore.h"

#include <iostream>
#include <stdexcept>

namespace tamrel::bench {
namespace {

int runEvidence(const std::vector<std::string>& args) {
    std::string dataDir;
    std::string question;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size())
            dataDir = args[++i];
        else
            question += (question.empty() ? "" : " ") + args[i];
    }
    if (dataDir.empty() || question.empty())
        throw std::runtime_error("usage: evidence --data-dir DIR QUESTION");
    IndexStore store(paths::join(paths::standardize(dataDir), "index.sqlite"));
    std::vector<FileRecord> files = store.allFiles();

    double start = monotonicSeconds();
    std::vector<EvidenceCitation> citations = EvidenceRetriever::answer(question, files);
    double seconds = monotonicSeconds() - start;

    Json line;
    line["citations"] = Json::array();
    for (const EvidenceCitation& citation : citations)
        line["citations"].push_back({{"path", citation.file.path}, {"excerpt", citation.excerpt}});
    line["records"] = files.size();
    line["seconds"] = seconds;
    std::cout << line.dump() << '\n';
    return 0;
}

const BenchRegistration evidence{"evidence", {"--data-dir DIR QUESTION", &runEvidence}};

} // namespace
} // namespace tamrel::bench
