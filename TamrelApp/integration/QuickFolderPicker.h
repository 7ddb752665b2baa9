#pragma once

#include "model/FolderPicker.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>
#include <functional>

namespace tamrel {

// The folder chooser as an in-process Qt Quick dialog over the main window. It needs the engine
// that the views use, which exists only after the model: `attach` gives it once it does, with
// the chooser's QML file (a sheet taking `title`, `message`, `acceptLabel`, `startFolder` and
// the `choice` it answers); until then every request ends as cancelled.
class QuickFolderPicker final : public FolderPicker {
public:
    void attach(QQmlEngine* engine, QUrl chooser, std::function<QWindow*()> parentWindow);

    std::function<void()>
    present(const Request& request,
            std::function<void(std::optional<std::vector<std::string>>)> completion) override;

private:
    QPointer<QQmlEngine> engine_;
    QUrl chooser_;
    std::function<QWindow*()> parentWindow_;
};

} // namespace tamrel
