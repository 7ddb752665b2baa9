#pragma once

#include <stop_token>

namespace tamrel {

// A handle to a running asynchronous operation of the model that can be asked to stop.
// Dropping the handle does not stop the operation.
class TaskHandle {
public:
    std::stop_token token() const { return source_.get_token(); }
    void cancel() { source_.request_stop(); }
    bool isCancelled() const { return source_.stop_requested(); }

private:
    std::stop_source source_;
};

} // namespace tamrel
