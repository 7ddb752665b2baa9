#pragma once

#include <string>
#include <system_error>

namespace tamrel {

// A platform error that keeps what it is about (usually a path) apart from the platform's text,
// so that callers can word it without reading what() back.
class SystemError : public std::system_error {
public:
    SystemError(int errorNumber, const std::string& context);
    const std::string& context() const noexcept { return context_; }

private:
    std::string context_;
};

// Platform errors pass through as SystemError whose what() reads "<context>: <reason>", for
// example "/home/a/x.txt: Permission denied".
[[noreturn]] void throwSystemError(const std::string& context, int errorNumber);

// Same, with errno as it is now.
[[noreturn]] void throwErrno(const std::string& context);

// Whether `error` is a disk without room: no space left (ENOSPC) or the user's allowance on it used
// up (EDQUOT).
bool isDiskFull(const std::exception& error);

// The platform's sentence for an errno value ("No such file or directory").
std::string errorText(int errorNumber);

// A sentence a person reads for the errors a scan meets on an item ("The item is a symbolic link,
// which Tamrel does not follow."); the platform's text for any other.
std::string itemErrorSentence(int errorNumber);

// What a person can do when writing into a folder failed with `errorNumber` ("Free some space on
// that disk, then try again.").
std::string writeFailureAdvice(int errorNumber);

// What an exception says about an item, for a report line: a system error as "<context>: " and
// its itemErrorSentence, anything else as its what().
std::string describeItemFailure(const std::exception& error);

} // namespace tamrel
