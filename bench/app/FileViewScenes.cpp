// The shared file views on their own, laid over the home page: thumbnails and compact rows, the
// file menu, the file details panel (a picture, a note with its text) and its rename sheet.

#include "ScreenScene.h"
#include "model/AppModel.h"
#include "window/TamrelRuntime.h"

#include <QDeadlineTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QVariantMap>
#include <iostream>

namespace tamrel::bench {

namespace {

// The overlay of the current scene; gone when the scene finishes.
QPointer<QQuickItem> stage;

QVariantMap fileEntry(const LibraryRecord& file) {
    const std::string_view kindSymbol = symbol(file.kind);
    return {{"path", QString::fromStdString(file.path)},
            {"name", QString::fromStdString(file.name)},
            {"size", static_cast<double>(file.size)},
            {"modifiedAt", file.modifiedAt},
            {"symbol", QString::fromUtf8(kindSymbol.data(), qsizetype(kindSymbol.size()))}};
}

std::optional<LibraryRecord> fileNamed(const AppModel& model, std::string_view name) {
    if (const auto& files = model.files())
        for (const LibraryRecord& file : *files)
            if (file.name == name)
                return file;
    return std::nullopt;
}

bool picturesShown(QQuickItem* root) {
    if (root->inherits("tamrel::FileThumbnailImage") && root->isVisible() &&
        root->property("path").toString().endsWith(QLatin1String(".png")) &&
        !root->property("hasImage").toBool())
        return false;
    for (QQuickItem* child : root->childItems())
        if (!picturesShown(child))
            return false;
    return true;
}

QQuickItem* showStage(SceneContext& context, bool rows, bool details) {
    // The stage every scene draws on (qml/FileViewStage.qml).
    QQmlComponent component(&context.runtime.engine(),
                            QUrl(QStringLiteral("qrc:/Tamrel/bench/FileViewStage.qml")));
    QObject* object = component.create(context.runtime.engine().rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        std::cerr << "screens: " << component.errorString().toStdString() << '\n';
        delete object;
        return nullptr;
    }
    item->setParentItem(context.window.contentItem());
    item->setParent(context.window.contentItem());
    QVariantList files;
    for (const char* name : {"Holiday 1.png", "Quarterly plan.md", "Budget.csv",
                             "Screenshot from 2026-05-01 10-11-12.png", "tool-installer.deb"})
        if (auto file = fileNamed(context.model, name))
            files.push_back(fileEntry(*file));
    item->setProperty("files", files);
    item->setProperty("showsRows", rows);
    item->setProperty("showsDetails", details);
    stage = item;
    // Thumbnails wait a moment before they ask, then render in the worker: wait for every
    // picture of an image file.
    QDeadlineTimer pause(300);
    context.waitFor([&] { return pause.hasExpired(); });
    context.waitFor([&] { return picturesShown(item); }, 15);
    return item;
}

void select(SceneContext& context, std::string_view name) {
    if (auto file = fileNamed(context.model, name))
        context.model.setSelectedFile(std::move(file));
}

void dropStage(SceneContext& context) {
    delete stage.data();
    context.model.setSelectedFile(std::optional<LibraryRecord>());
    context.model.setSelectedIDs({});
}

// The first item at or below `root` named `name` whose `key` property reads `value` (any, when
// no key is given); delegates are found by their place among items, not among objects.
QQuickItem* find(QQuickItem* root, const char* name, const char* key = nullptr,
                 const QString& value = {}) {
    if (!root)
        return nullptr;
    if (root->objectName() == QLatin1String(name) && (!key || root->property(key) == value))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find(child, name, key, value))
            return found;
    return nullptr;
}

void dropProjects(SceneContext& context) {
    while (!context.model.projects()->spaces().empty())
        context.model.projects()->removeSpace(context.model.projects()->spaces().front());
    context.model.projects()->dismissDeletedSpaceNotice();
    dropStage(context);
}

void showMenu(SceneContext& context) {
    // Two selected files with text and a project, so every entry the menu has is shown.
    std::set<std::string> selected;
    for (const char* name : {"Quarterly plan.md", "Budget.csv"})
        if (auto file = fileNamed(context.model, name))
            selected.insert(file->path);
    context.model.setSelectedIDs(selected);
    if (context.model.projects()->spaces().empty())
        context.model.projects()->createSpace(QStringLiteral("Kitchen renovation"));
    QQuickItem* row = find(showStage(context, true, false), "compact-file-row", "name",
                           QStringLiteral("Quarterly plan.md"));
    // The row makes its menu the first time it is asked for.
    if (row)
        QMetaObject::invokeMethod(row, "fileMenu");
    if (auto* menu = row ? row->property("menu").value<QObject*>() : nullptr) {
        menu->setProperty("x", 120);
        menu->setProperty("y", 30);
        QMetaObject::invokeMethod(menu, "open");
    }
}

void showDetails(SceneContext& context, std::string_view name, bool rows, bool moreDetails,
                 bool renaming) {
    select(context, name);
    QQuickItem* item = showStage(context, rows, true);
    if (QQuickItem* more = moreDetails ? find(item, "inspector-more-details") : nullptr)
        more->setProperty("checked", true);
    if (QQuickItem* panel = renaming ? find(item, "file-inspector") : nullptr)
        if (auto* controller = panel->property("controller").value<QObject*>())
            QMetaObject::invokeMethod(controller, "startRename");
}

const SceneRegistration fileViewScenes{{
    {"file-rows", [](SceneContext& context) { showStage(context, true, false); }, dropStage},
    {"file-menu", showMenu, dropProjects},
    {"file-details-picture",
     [](SceneContext& context) { showDetails(context, "Holiday 1.png", true, false, false); },
     dropStage},
    {"file-details-text",
     [](SceneContext& context) { showDetails(context, "Quarterly plan.md", false, true, false); },
     dropStage},
    {"rename-sheet",
     [](SceneContext& context) { showDetails(context, "Quarterly plan.md", false, false, true); },
     dropStage},
}};

} // namespace

} // namespace tamrel::bench
