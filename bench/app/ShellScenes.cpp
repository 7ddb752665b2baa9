// The window frame's scenes: every section's page, the review sheet for a trash and a rename plan,
// and the error alert.

#include "ScreenScene.h"
#include "model/AppModel.h"
#include "window/SectionPages.h"

namespace tamrel::bench {

namespace {

// Asks sectionFromValue for 0, 1, 2 and so on until a value has no section, so the section values
// must run on without a gap: a section after one would get no scene. The scenes need no finish,
// since the run goes back to the overview before it prepares the next one.
std::vector<ScreenScene> sectionScenes() {
    std::vector<ScreenScene> scenes;
    for (int value = 0;; ++value) {
        const auto section = sectionFromValue(value);
        if (!section)
            break;
        scenes.push_back(
            {"section-" + sectionRawValue(*section).toStdString(),
             [section = *section](SceneContext& context) { context.model.setSection(section); },
             {}});
    }
    return scenes;
}

// Copies documents in the order the model lists them, skipping other kinds. The result is shorter
// than `count` when there are too few, and empty when the model has no files yet, so callers can't
// count on a first element.
std::vector<FileRecord> firstFiles(const AppModel& model, std::size_t count) {
    const auto& files = model.files();
    std::vector<FileRecord> chosen;
    if (!files)
        return chosen;
    for (const LibraryRecord& file : *files) {
        if (chosen.size() == count)
            break;
        if (file.kind == FileKind::document)
            chosen.push_back(file.toFileRecord());
    }
    return chosen;
}

// Gives up after waitFor's default ten seconds and drops the answer, so a caller that needs the
// plan has to look for it again.
void awaitPlan(SceneContext& context) {
    context.waitFor([&] { return context.model.plans()->proposedPlan().has_value(); });
}

void dropPlan(SceneContext& context) {
    if (const auto& plan = context.model.plans()->proposedPlan())
        context.model.plans()->dismissPlan(plan->id);
}

// Runs during static initialization. The list behind screenScenes() is a local static built on
// first use, so it exists whichever source file registers first.
const SceneRegistration shellScenes{[] {
    std::vector<ScreenScene> scenes = sectionScenes();
    scenes.push_back({"review-trash",
                      [](SceneContext& context) {
                          context.model.plans()->proposeTrash(firstFiles(context.model, 3));
                          awaitPlan(context);
                      },
                      dropPlan});
    scenes.push_back({"review-rename",
                      [](SceneContext& context) {
                          const auto files = firstFiles(context.model, 1);
                          if (!files.empty())
                              context.model.plans()->proposeRename(files.front(),
                                                                   "Renamed notes.txt");
                          awaitPlan(context);
                      },
                      dropPlan});
    // A plan confirmed under a stale id: the model's own message, shown by the alert.
    scenes.push_back({"error-alert",
                      [](SceneContext& context) {
                          context.model.plans()->proposeTrash(firstFiles(context.model, 1));
                          awaitPlan(context);
                          // With no document to trash there may be no plan to refuse; the picture
                          // is then taken without an alert.
                          if (!context.model.plans()->proposedPlan())
                              return;
                          // A copy of the id, so that it stays valid whatever confirmPlan does to
                          // the proposed plan.
                          const std::string id = context.model.plans()->proposedPlan()->id;
                          auto refused = context.model.plans()->confirmPlan("stale-plan");
                          context.model.plans()->dismissPlan(id);
                      },
                      [](SceneContext& context) { context.model.dismissError(); }});
    return scenes;
}()};

} // namespace

} // namespace tamrel::bench
