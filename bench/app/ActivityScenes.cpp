// The activity screen with receipts: one file renamed by a confirmed plan, and a second rename
// that was undone, with its affected paths open. The renames are turned back afterwards, so the
// fixture library is the same for the next picture.

#include "ChildLaunch.h"
#include "ScreenScene.h"
#include "model/AppModel.h"
#include "screens/activity/ActivityController.h"

#include <QQuickItem>

namespace tamrel::bench {

namespace {

// Renames the library file named `name` to `newName` through a reviewed plan.
bool renameThroughPlan(SceneContext& context, const std::string& name, const char* newName) {
    for (const auto& record : *context.model.files())
        if (record.name == name) {
            context.model.setSelectedIDs({record.path});
            context.model.plans()->planAgent(QStringLiteral("rename selected to ") +
                                             QString::fromUtf8(newName));
            if (!context.waitFor([&] { return context.model.plans()->proposedPlan().has_value(); }))
                return false;
            const std::size_t before = context.model.plans()->actions().size();
            context.model.plans()->confirmPlan(context.model.plans()->proposedPlan()->id);
            return context.waitFor(
                [&] { return context.model.plans()->actions().size() > before; });
        }
    return false;
}

void undoNewest(SceneContext& context) {
    const auto& actions = context.model.plans()->actions();
    if (actions.empty() || actions.front().undone)
        return;
    context.model.plans()->undo(actions.front());
    context.waitFor([&] { return context.model.plans()->actions().front().undone; });
}

void showActivity(SceneContext& context) {
    if (renameThroughPlan(context, "Chat summary.txt", "Chat notes.txt"))
        undoNewest(context);
    renameThroughPlan(context, "tool-installer.deb", "installer-old.deb");
    context.model.setSelectedIDs({});
    context.model.setSection(AppSection::activity);
    context.waitFor([&] {
        return findNamed(context.window.contentItem(), QStringLiteral("activity-controller"));
    });
}

const SceneRegistration activityScenes{{
    {.name = "activity-receipts", .prepare = showActivity, .finish = undoNewest, .height = 1000},
}};

} // namespace

} // namespace tamrel::bench
