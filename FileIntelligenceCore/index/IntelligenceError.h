#pragma once

#include <stdexcept>
#include <string>

namespace tamrel {

// The index's error. what() is the complete user-facing description: a fixed prefix followed
// directly by the message.
class IntelligenceError : public std::runtime_error {
public:
    enum class Kind { database, inaccessible, invalidQuery };

    static IntelligenceError database(const std::string& message) {
        return {Kind::database, "Index database: " + message, message};
    }
    static IntelligenceError inaccessible(const std::string& message) {
        return {Kind::inaccessible, "Folder is unavailable: " + message, message};
    }
    static IntelligenceError invalidQuery(const std::string& message) {
        return {Kind::invalidQuery, "Search could not be interpreted: " + message, message};
    }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

private:
    IntelligenceError(Kind kind, const std::string& description, std::string message)
        : std::runtime_error(description), kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

} // namespace tamrel
