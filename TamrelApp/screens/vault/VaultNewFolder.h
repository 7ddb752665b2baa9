#pragma once

#include <QString>

namespace tamrel {

// Makes the folder `name` inside `parent` for the export chooser, as a folder of the user's with
// the usual permissions. Returns the sentence that says why it was not made, empty once it is.
// A name is refused as the export filename is (empty, "." or "..", a "/" or NUL), and so is a
// name that starts with a dot, which the chooser would not show; nothing is ever replaced.
QString makeVaultExportFolder(const QString& parent, const QString& name);

} // namespace tamrel
