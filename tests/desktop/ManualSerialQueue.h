#pragma once

#include "desktop/SerialQueue.h"

#include <deque>
#include <map>
#include <utility>

namespace tamrel::test {

// A serial queue that runs only when the test says so, on a clock the test moves.
class ManualSerialQueue final : public SerialQueue {
public:
    void post(Task task) override { ready_.push_back(std::move(task)); }
    TaskId postAfter(double seconds, Task task) override {
        TaskId id = nextId_++;
        later_.emplace(id, std::pair{now_ + seconds, std::move(task)});
        return id;
    }
    void cancel(TaskId id) override { later_.erase(id); }
    bool isCurrent() const override { return true; }

    // Runs what is due now, including what those tasks post.
    void drain() {
        while (true) {
            if (!ready_.empty()) {
                Task task = std::move(ready_.front());
                ready_.pop_front();
                task();
                continue;
            }
            auto due = later_.end();
            for (auto it = later_.begin(); it != later_.end(); ++it)
                if (it->second.first <= now_ + 1e-9 &&
                    (due == later_.end() || it->second.first < due->second.first))
                    due = it;
            if (due == later_.end())
                return;
            Task task = std::move(due->second.second);
            later_.erase(due);
            task();
        }
    }

    // Moves the clock forward by `seconds`, running every task on its way at its time.
    void advance(double seconds) {
        const double end = now_ + seconds;
        drain();
        while (true) {
            double next = end;
            for (const auto& [id, entry] : later_)
                next = std::min(next, entry.first);
            now_ = next;
            drain();
            if (next >= end)
                return;
        }
    }

    double now() const { return now_; }
    std::size_t scheduledCount() const { return later_.size(); }

private:
    std::deque<Task> ready_;
    std::map<TaskId, std::pair<double, Task>> later_;
    TaskId nextId_ = 1;
    double now_ = 0;
};

} // namespace tamrel::test
