/*
 * Passes other errors through as thrown, but for a full disk picks whose disk to name and appends
 * advice chosen by the error number.
 */
#include "model/FileWorkFailureText.h"

#include "actions/ActionMessages.h"
#include "common/Paths.h"
#include "common/SystemError.h"

#include <system_error>

namespace tamrel {

QString fileWorkFailureText(const std::exception& error, const std::string& dataFolder) {
    if (!isDiskFull(error))
        return QString::fromUtf8(error.what());
    // A reference cast throws std::bad_cast on a mismatch, so this relies on isDiskFull accepting
    // only system errors.
    const int number = dynamic_cast<const std::system_error&>(error).code().value();
    namespace msg = action_messages;
    const auto* located = dynamic_cast<const SystemError*>(&error);
    // The null test must come first: a plain std::system_error has no context to read.
    const std::string disk =
        located == nullptr || located->context().empty() ||
                paths::isInside(located->context(), dataFolder)
            ? std::string(msg::kDataDiskFull)
            : msg::kFileDiskFullPrefix + located->context() + msg::kFileDiskFullSuffix;
    return QString::fromStdString(disk + " " + writeFailureAdvice(number));
}

} // namespace tamrel
