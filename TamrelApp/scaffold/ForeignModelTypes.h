#pragma once

#include "model/AppModel.h"
#include "model/CleanupOverview.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// Makes the model's types known to QML (for property access and qmllint) without the model
// library depending on Qt Qml.
struct AppModelForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_UNCREATABLE("The application model is created by Tamrel.")
};

struct CleanupOverviewForeign {
    Q_GADGET
    QML_FOREIGN(tamrel::CleanupOverview)
    QML_NAMED_ELEMENT(CleanupOverview)
    QML_UNCREATABLE("The cleanup workspace provides its overview.")
};

} // namespace tamrel
