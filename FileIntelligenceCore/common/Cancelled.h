#pragma once

#include <exception>
#include <stop_token>

namespace tamrel {

// Thrown when a long operation notices that its stop token was triggered. Never shown to the
// user and never accompanied by a partial result.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

inline void throwIfCancelled(const std::stop_token& token) {
    if (token.stop_requested())
        throw Cancelled();
}

} // namespace tamrel
