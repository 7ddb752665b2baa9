#include "integration/QuickFolderPicker.h"

#include "integration/FolderChoice.h"

#include <QQmlComponent>
#include <QUrl>

namespace tamrel {

void QuickFolderPicker::attach(QQmlEngine* engine, std::function<QWindow*()> parentWindow) {
    engine_ = engine;
    parentWindow_ = std::move(parentWindow);
}

void QuickFolderPicker::present(
    const Request& request,
    std::function<void(std::optional<std::vector<std::string>>)> completion) {
    QWindow* parent = parentWindow_ ? parentWindow_() : nullptr;
    if (!engine_ || !parent) {
        completion(std::nullopt);
        return;
    }
    // The choice answers once, also when the dialog never opens or goes away unanswered.
    auto* choice = new FolderChoice(std::move(completion));
    QVariantMap properties{{QStringLiteral("title"), QString::fromStdString(request.title)},
                           {QStringLiteral("acceptLabel"), QString::fromStdString(request.prompt)},
                           {QStringLiteral("parentWindow"), QVariant::fromValue(parent)},
                           {QStringLiteral("choice"), QVariant::fromValue(choice)}};
    if (request.initialPath)
        properties.insert(QStringLiteral("currentFolder"),
                          QUrl::fromLocalFile(QString::fromStdString(*request.initialPath)));
    QQmlComponent component(engine_,
                            QUrl(QStringLiteral("qrc:/Tamrel/integration/FolderChooser.qml")));
    QObject* dialog = component.createWithInitialProperties(properties);
    if (!dialog) {
        delete choice;
        return;
    }
    choice->setParent(dialog);
    // One dialog per request: it goes once answered, and takes its choice with it.
    QObject::connect(dialog, SIGNAL(accepted()), dialog, SLOT(deleteLater()));
    QObject::connect(dialog, SIGNAL(rejected()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
}

} // namespace tamrel
