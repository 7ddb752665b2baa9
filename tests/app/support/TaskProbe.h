#pragma once

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tamrel::test {

// What became of a model operation the test started without awaiting it.
struct TaskProbe {
    bool done = false;
    std::optional<std::string> error; // what() of what it threw
};

namespace detail {
inline QCoro::Task<> follow(QCoro::Task<> task, std::shared_ptr<TaskProbe> probe) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        probe->error = error.what();
    }
    probe->done = true;
}
} // namespace detail

// Starts following `task`; the probe fills in as the test settles.
inline std::shared_ptr<TaskProbe> probe(QCoro::Task<> task) {
    auto outcome = std::make_shared<TaskProbe>();
    detail::follow(std::move(task), outcome);
    return outcome;
}

} // namespace tamrel::test
