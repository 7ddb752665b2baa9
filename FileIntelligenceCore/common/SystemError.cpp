/*
 * Turns errno values into exceptions and into sentences for people. The throwing functions raise a
 * SystemError with the number in the generic category, and isDiskFull and describeItemFailure
 * later read it back from a caught exception. Reading an item and writing into a folder have
 * separate wordings, so a new errno case may be needed in both switches.
 */
#include "common/SystemError.h"

#include <cerrno>
#include <cstring>

namespace tamrel {

std::string errorText(int errorNumber) {
    // The message is copied into the returned string, so it outlives this buffer.
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not live in `buffer`.
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

std::string itemErrorSentence(int errorNumber) {
    switch (errorNumber) {
    // open() with O_NOFOLLOW reports ELOOP when the last component is a symbolic link.
    case ELOOP:
        return "The item is a symbolic link, which Tamrel does not follow.";
    case EINVAL:
        return "The item is not a regular file.";
    case ENOENT:
        return "The item no longer exists.";
    case EACCES:
    case EPERM:
        return "Tamrel is not allowed to read the item.";
    case ENOSPC:
        return "The disk is full.";
    case EIO:
        return "The disk could not read the item.";
    case ENAMETOOLONG:
        return "The path is longer than the system allows.";
    case EFBIG:
        return "The item is larger than Tamrel reads.";
    default:
        return errorText(errorNumber);
    }
}

std::string writeFailureAdvice(int errorNumber) {
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return "Tamrel is not allowed to write there: choose a folder of your own, or check the "
               "folder's permissions, then try again.";
    case EROFS:
        return "That disk is read-only: choose a folder on another disk.";
    case ENOSPC:
    // A used-up quota gets the same advice as a full disk, in line with isDiskFull.
    case EDQUOT:
        return "Free some space on that disk, then try again.";
    case ENAMETOOLONG:
        return "Choose a shorter name, or a folder nearer the top, then try again.";
    case ENOENT:
    case ENOTDIR:
        return "The folder is no longer there: choose it again, then try again.";
    case EIO:
        return "The disk did not respond as expected: check that it is connected, then try "
               "again.";
    default:
        return "Try again; if it fails again, choose another folder.";
    }
}

bool isDiskFull(const std::exception& error) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    // A number is an errno value for certain only in the generic category, so the category is
    // checked first. An exception that is no system_error gives a null pointer and false.
    return system != nullptr && system->code().category() == std::generic_category() &&
           (system->code().value() == ENOSPC || system->code().value() == EDQUOT);
}

std::string describeItemFailure(const std::exception& error) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    if (system == nullptr || system->code().category() != std::generic_category())
        return error.what();
    const std::string text = system->what();
    // what() is "<context>: <platform text>"; the context is kept, the text becomes a sentence.
    const std::string platformText = ": " + system->code().message();
    std::string context;
    // "/a/x: Permission denied" loses ": Permission denied" and keeps "/a/x: " before the new
    // sentence. Without a context, what() is the bare message, the suffix does not match and the
    // context stays empty.
    if (text.size() > platformText.size() && text.ends_with(platformText))
        context = text.substr(0, text.size() - platformText.size()) + ": ";
    return context + itemErrorSentence(system->code().value());
}

// std::system_error appends ": <reason>" to the text it is given, so it gets only the context.
SystemError::SystemError(int errorNumber, const std::string& context)
    : std::system_error(context.empty()
                            ? std::system_error(errorNumber, std::generic_category())
                            : std::system_error(errorNumber, std::generic_category(), context)),
      context_(context) {}

void throwSystemError(const std::string& context, int errorNumber) {
    throw SystemError(errorNumber, context);
}

void throwErrno(const std::string& context) {
    // errno is read after the caller has built the context, so building it must leave errno
    // unchanged.
    throwSystemError(context, errno);
}

} // namespace tamrel
