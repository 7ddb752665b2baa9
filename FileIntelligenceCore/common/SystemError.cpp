#include "common/SystemError.h"

#include <cerrno>
#include <cstring>

namespace tamrel {

std::string errorText(int errorNumber) {
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not live in `buffer`.
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

void throwSystemError(const std::string& context, int errorNumber) {
    // std::system_error appends ": <reason>" to the text it is given, so it gets only the context.
    if (context.empty())
        throw std::system_error(errorNumber, std::generic_category());
    throw std::system_error(errorNumber, std::generic_category(), context);
}

void throwErrno(const std::string& context) {
    throwSystemError(context, errno);
}

} // namespace tamrel
