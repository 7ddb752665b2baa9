#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tamrel {

// What a Trash, a rename, an Undo or a cleanup put-back that failed as a whole tells the user. A
// full disk (or a used-up storage allowance) is said in words: the disk of Tamrel's data when the
// write that failed was inside `dataFolder` (its journals) or named no path, else the disk of the
// file it names. Anything else reads as it was thrown.
QString fileWorkFailureText(const std::exception& error, const std::string& dataFolder);

} // namespace tamrel
