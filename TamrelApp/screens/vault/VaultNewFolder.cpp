/*
 * Checks the name before touching the disk, then makes the folder with a single mkdir call and
 * words any failure for the user.
 */
#include "screens/vault/VaultNewFolder.h"

#include "common/SystemError.h"
#include "model/VaultModel.h"

#include <cerrno>
#include <sys/stat.h>

namespace tamrel {

QString makeVaultExportFolder(const QString& parent, const QString& name) {
    if (!vaulttexts::acceptableExportName(name))
        return QStringLiteral("Choose a folder name without path separators.");
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("Choose a name that does not start with a dot: such folders are "
                              "hidden.");
    QString path = parent;
    // A slash is added only where it is missing: "/" and "Out" give "/Out", while "/data" and
    // "Out" give "/data/Out".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name;
    // mkdir never follows or replaces what is already there under the name.
    if (::mkdir(path.toStdString().c_str(), 0777) == 0)
        return {};
    // Copied at once, because the calls that build the message may overwrite errno.
    const int error = errno;
    if (error == EEXIST)
        return QStringLiteral(
                   "Something named \u201c%1\u201d is already here. Choose another name.")
            .arg(name);
    return QStringLiteral("The folder could not be made: %1. %2")
        .arg(QString::fromStdString(errorText(error)),
             QString::fromStdString(writeFailureAdvice(error)));
}

} // namespace tamrel
