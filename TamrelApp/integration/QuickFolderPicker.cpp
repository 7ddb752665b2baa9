#include "integration/QuickFolderPicker.h"

#include "common/Paths.h"
#include "integration/FolderChoice.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace tamrel {

void QuickFolderPicker::attach(QQmlEngine* engine, QUrl chooser,
                               std::function<QWindow*()> parentWindow) {
    engine_ = engine;
    chooser_ = std::move(chooser);
    parentWindow_ = std::move(parentWindow);
}

std::function<void()> QuickFolderPicker::present(
    const Request& request,
    std::function<void(std::optional<std::vector<std::string>>)> completion) {
    auto* window = qobject_cast<QQuickWindow*>(parentWindow_ ? parentWindow_() : nullptr);
    if (!engine_ || !window) {
        completion(std::nullopt);
        return [] {};
    }
    // The choice answers once, also when the sheet never opens or goes away unanswered.
    auto* choice = new FolderChoice(std::move(completion));
    // Without a start folder the chooser opens at home, never where Tamrel was started from.
    const std::string start = request.initialPath ? *request.initialPath : paths::homeDirectory();
    const QVariantMap properties{
        {QStringLiteral("title"), QString::fromStdString(request.title)},
        {QStringLiteral("message"), QString::fromStdString(request.message)},
        {QStringLiteral("acceptLabel"), QString::fromStdString(request.prompt)},
        {QStringLiteral("startFolder"), QString::fromStdString(start)},
        {QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
        {QStringLiteral("choice"), QVariant::fromValue(choice)}};
    QQmlComponent component(engine_, chooser_);
    QObject* sheet =
        component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    if (!sheet) {
        delete choice; // answers "cancelled"
        return [] {};
    }
    choice->setParent(sheet);
    // The window keeps the sheet among its items' objects while it is open.
    sheet->setParent(window->contentItem());
    // One sheet per request: it goes once closed, and takes its choice with it.
    QObject::connect(sheet, SIGNAL(closed()), sheet, SLOT(deleteLater()));
    QMetaObject::invokeMethod(sheet, "open");
    // Closing answers "cancelled" through the sheet's own closing.
    return [open = QPointer<QObject>(sheet)] {
        if (open)
            QMetaObject::invokeMethod(open, "close");
    };
}

} // namespace tamrel
