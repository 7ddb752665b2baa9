/*
 * Registers the model's classes with QML under their own names, through structs that hold no data
 * and serve only as carriers for the macros. QML can then name these types and read their
 * properties, while the instances come from C++. The section enumeration is registered through a
 * namespace instead.
 */
#pragma once

#include "model/AppFolders.h"
#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "model/AppSettings.h"
#include "model/CleanupModel.h"
#include "model/CleanupOverview.h"
#include "model/VaultModel.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// Makes the model's types known to QML (for property access and qmllint) without the model
// library depending on Qt Qml.
struct AppModelForeign {
    // Gives the struct the static meta-object that the registration macros attach their
    // information to, without making it a QObject.
    Q_GADGET
    QML_FOREIGN(tamrel::AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_UNCREATABLE("The application model is created by Tamrel.")
};

// The text given to QML_UNCREATABLE is the error shown when QML tries to create the type.
struct AppFoldersForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::AppFolders)
    QML_NAMED_ELEMENT(AppFolders)
    QML_UNCREATABLE("The folders belong to the application model.")
};

struct AppPlansForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::AppPlans)
    QML_NAMED_ELEMENT(AppPlans)
    QML_UNCREATABLE("The plans belong to the application model.")
};

struct AppSettingsForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("The settings belong to the application model.")
};

struct CleanupOverviewForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::CleanupOverview)
    QML_NAMED_ELEMENT(CleanupOverview)
    QML_UNCREATABLE("The cleanup workspace provides its overview.")
};

struct CleanupModelForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::CleanupModel)
    QML_NAMED_ELEMENT(CleanupModel)
    QML_UNCREATABLE("The application creates the cleanup workspace.")
};

// The main window's sections, by name (`AppSection.vault`).
namespace appsectionforeign {
// A namespace has no instances, so it needs no uncreatable message.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(tamrel::appsection)
QML_NAMED_ELEMENT(AppSection)
} // namespace appsectionforeign

struct VaultModelForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::VaultModel)
    QML_NAMED_ELEMENT(VaultModel)
    QML_UNCREATABLE("The vault model is created by Tamrel.")
};

} // namespace tamrel
