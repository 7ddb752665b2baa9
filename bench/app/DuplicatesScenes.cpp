// The duplicates screen: exact copies of the fixture library after a search, a keeper chosen in
// its group; and the similar photos mode with a finished comparison of the fixture's photos (the
// groups are the fixture's holiday pictures, so the picture shows every part of a group).

#include "ChildLaunch.h"
#include "ScreenScene.h"
#include "model/AppModel.h"
#include "screens/duplicates/DuplicatesController.h"

#include <QQuickItem>
#include <functional>

namespace tamrel::bench {

namespace {

DuplicatesController* openDuplicates(SceneContext& context) {
    context.model.setSection(AppSection::duplicates);
    DuplicatesController* screen = nullptr;
    context.waitFor([&] {
        screen = qobject_cast<DuplicatesController*>(
            findNamed(context.window.contentItem(), QStringLiteral("duplicates-controller")));
        return screen != nullptr;
    });
    return screen;
}

void showExactCopies(SceneContext& context) {
    DuplicatesController* screen = openDuplicates(context);
    if (!screen)
        return;
    screen->findCopies();
    context.waitFor([&] { return !context.model.isFindingDuplicates(); });
}

// A report the scanner "found": the fixture's images, two to a group, one ticked.
void showSimilarPhotos(SceneContext& context) {
    DuplicatesController* screen = openDuplicates(context);
    if (!screen)
        return;
    std::vector<FileRecord> photos;
    for (const auto& record : *context.model.files())
        if (record.kind == FileKind::image)
            photos.push_back(record.toFileRecord());
    SimilarPhotoReport report;
    for (std::size_t at = 0; at + 1 < photos.size(); at += 2)
        report.groups.push_back(SimilarPhotoGroup{{photos[at], photos[at + 1]}});
    report.analyzed = static_cast<int>(photos.size());
    report.considered = report.analyzed;
    report.skipped = 1;
    screen->useScanning(TaskServices::standard(),
                        [report](const std::vector<FileRecord>&, const std::vector<std::string>&,
                                 const SimilarPhotoProgressHandler&,
                                 std::stop_token) { return report; });
    screen->setComparison(QStringLiteral("similar"));
    screen->findSimilarPhotos();
    context.waitFor([&] { return screen->hasReport(); });
    if (!report.groups.empty())
        screen->togglePhoto(QString::fromStdString(report.groups.front().id()),
                            QString::fromStdString(report.groups.front().files.front().path));
}

// The keyboard on the second photo of the first group, with its ring, as Tab and Down leave it.
void showPhotoWithKeyboard(SceneContext& context) {
    showSimilarPhotos(context);
    QList<QQuickItem*> photos;
    const std::function<void(QQuickItem*)> gather = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("similar-photo") && item->isVisible())
            photos << item;
        for (QQuickItem* child : item->childItems())
            gather(child);
    };
    context.waitFor([&] {
        photos.clear();
        gather(context.window.contentItem());
        return photos.size() >= 2;
    });
    if (photos.size() >= 2)
        photos[1]->forceActiveFocus(Qt::TabFocusReason);
    context.waitFor([] { return false; }, 0.3);
}

const SceneRegistration duplicatesScenes{{
    {.name = "duplicates-exact", .prepare = showExactCopies, .height = 1000},
    {.name = "duplicates-similar", .prepare = showSimilarPhotos, .height = 1300},
    {.name = "duplicates-similar-keyboard", .prepare = showPhotoWithKeyboard, .height = 1000},
}};

} // namespace

} // namespace tamrel::bench
