/*
 * Stands in for the desktop services a model uses: the fakes record calls in fields the test can
 * read, and the test decides the outcome. The clipboard can be told to refuse, the monitor writes
 * to a log shared with the test, and the picker holds its completion until the test calls it.
 */
#pragma once

#include "model/Clipboard.h"
#include "model/FolderMonitor.h"
#include "model/FolderPicker.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::test {

class FakeClipboard final : public Clipboard {
public:
    bool writeText(const std::string& text) override {
        ++writes;
        // A refused write still counts in `writes` but leaves `contents` as it was.
        if (refuses)
            return false;
        contents = text;
        return true;
    }
    std::optional<std::string> contents;
    int writes = 0;
    bool refuses = false;
};

// Remembers what it was told to watch; shared with the test through `log`.
struct MonitorLog {
    std::vector<std::vector<std::string>> starts;
    int stops = 0;
    std::function<void()> onChange;
};

class FakeFolderMonitor final : public FolderMonitor {
public:
    explicit FakeFolderMonitor(std::shared_ptr<MonitorLog> log) : log_(std::move(log)) {}
    void start(const std::vector<std::string>& paths) override { log_->starts.push_back(paths); }
    void stop() override { ++log_->stops; }

private:
    std::shared_ptr<MonitorLog> log_;
};

class FakeFolderPicker final : public FolderPicker {
public:
    std::function<void()>
    present(const Request& request,
            std::function<void(std::optional<std::vector<std::string>>)> done) override {
        requests.push_back(request);
        // A second request replaces the first one's completion, while `requests` keeps both.
        completion = std::move(done);
        // Captures this picker, so it must not be called once the picker is gone.
        return [this] { ++closed; };
    }
    std::vector<Request> requests;
    int closed = 0; // choosers closed unanswered by the caller
    std::function<void(std::optional<std::vector<std::string>>)> completion;
};

} // namespace tamrel::test
