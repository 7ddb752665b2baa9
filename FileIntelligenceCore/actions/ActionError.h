#pragma once

#include <stdexcept>
#include <string>

namespace tamrel {

// The file-action service's refusal. what() is one complete, user-facing sentence, shown as it is.
class ActionError : public std::runtime_error {
public:
    enum class Kind { invalid };

    static ActionError invalid(const std::string& sentence) { return {Kind::invalid, sentence}; }

    Kind kind() const { return kind_; }

private:
    ActionError(Kind kind, const std::string& sentence)
        : std::runtime_error(sentence), kind_(kind) {}

    Kind kind_;
};

} // namespace tamrel
