#pragma once

#include "vault/VaultItem.h"

#include <QLocale>
#include <QString>
#include <cstdint>

namespace tamrel {

// Whether the password card may submit. Never while the vault is busy; to unlock, any password;
// to create, at least 12 user-perceived characters, a confirmation equal under canonical
// equivalence, and the acknowledgement that a forgotten password cannot be recovered.
bool vaultPasswordSubmittable(bool creating, bool busy, const QString& password,
                              const QString& confirmation, bool acknowledged);

// "3 files · 2.4 MB": every item of the vault and their total size.
QString vaultSummaryText(std::int64_t count, std::int64_t bytes, const QLocale& locale = QLocale());

// "2.4 MB · Added Dec 13, 2026": an item's size and the day it was added, without the time.
QString vaultItemDetail(const VaultItem& item, const QLocale& locale = QLocale(),
                        const QByteArray& timeZone = {});

// The export button's identifier: "vault-export-" and the item's upper-case id.
QString vaultExportIdentifier(const std::string& id);

} // namespace tamrel
