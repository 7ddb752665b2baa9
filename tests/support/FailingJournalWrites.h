#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace tamrel::test {

// Which journal write fails, as a full disk or a failing device makes it fail.
struct JournalWriteFailure {
    const char* kind;           // the change whose line fails: "moving", "moved", "restored", …
    int nth = 1;                // the how-many-th line of that kind
    bool diskStaysFull = false; // every write after it fails too, whole rewrites included
    int error = ENOSPC;
};

// Whether `text`, one write to a journal, is a line recording a change of `kind` ("moved"): an
// appended line begins with its line break.
inline bool isJournalLine(std::string_view text, const char* kind) {
    if (text.starts_with('\n'))
        text.remove_prefix(1);
    return text.starts_with(std::string("{\"") + kind + "\"");
}

// A journal writer (a JournalFile::WriteHook) that refuses the write `failure` names, having
// written nothing, and makes every other write. `failed` counts the writes it refused.
inline std::function<void(std::string_view, const std::function<void()>&)>
failingJournalWrites(JournalWriteFailure failure, std::shared_ptr<int> failed) {
    auto seen = std::make_shared<int>(0);
    return [failure, failed, seen](std::string_view text, const std::function<void()>& write) {
        const bool named = isJournalLine(text, failure.kind) && ++*seen == failure.nth;
        if (named || (failure.diskStaysFull && *failed > 0)) {
            ++*failed;
            throw std::system_error(failure.error, std::generic_category(), "journal");
        }
        write();
    };
}

} // namespace tamrel::test
