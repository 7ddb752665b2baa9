#pragma once

#include <stdexcept>
#include <string>

namespace tamrel {

// The index's error. what() is the complete user-facing description: a fixed prefix followed
// directly by the message.
class IntelligenceError : public std::runtime_error {
public:
    enum class Kind { database, inaccessible, invalidQuery, damaged, diskFull };

    static IntelligenceError database(const std::string& message) {
        return {Kind::database, "Index database: " + message, message};
    }
    // The index file is not a database or its pages are malformed: nothing short of building a
    // new index helps, so the description says so instead of quoting SQLite.
    static IntelligenceError damaged(const std::string& message) {
        return {Kind::damaged, kDamagedSentence, message};
    }
    // The disk that holds the index has no room left: every later write fails the same way.
    static IntelligenceError diskFull(const std::string& message) {
        return {Kind::diskFull, kDiskFullSentence, message};
    }
    static IntelligenceError inaccessible(const std::string& message) {
        return {Kind::inaccessible, "Folder is unavailable: " + message, message};
    }
    static IntelligenceError invalidQuery(const std::string& message) {
        return {Kind::invalidQuery, "Search could not be interpreted: " + message, message};
    }

    static constexpr const char* kDamagedSentence =
        "Tamrel\u2019s index is damaged and cannot be read; rebuild the index to index your "
        "connected folders again.";
    static constexpr const char* kDiskFullSentence =
        "The disk that holds Tamrel\u2019s data is full; free some space on it, then scan "
        "again.";

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

private:
    IntelligenceError(Kind kind, const std::string& description, std::string message)
        : std::runtime_error(description), kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

} // namespace tamrel
