#pragma once

#include <string>
#include <system_error>

namespace tamrel {

// Platform errors pass through as std::system_error whose what() reads "<context>: <reason>",
// for example "/home/a/x.txt: Permission denied".
[[noreturn]] void throwSystemError(const std::string& context, int errorNumber);

// Same, with errno as it is now.
[[noreturn]] void throwErrno(const std::string& context);

// The platform's sentence for an errno value ("No such file or directory").
std::string errorText(int errorNumber);

} // namespace tamrel
