/*
 * Builds monitors that watch connected folders through inotify. The factory closure makes a fresh
 * event source with its ignore list, and the adapter class passes start and stop on to the change
 * monitor it wraps, which gets a serial queue of its own.
 */
#include "integration/DesktopFolderMonitor.h"

#include "common/Paths.h"
#include "desktop/FolderChangeMonitor.h"
#include "desktop/InotifyEventSource.h"
#include "desktop/ThreadSerialQueue.h"

namespace tamrel {
namespace {

class DesktopFolderMonitor final : public FolderMonitor {
public:
    DesktopFolderMonitor(std::shared_ptr<InotifyEventSource> source, std::function<void()> onChange)
        : monitor_(std::make_shared<ThreadSerialQueue>("tamrel-fsevents"), std::move(source),
                   std::move(onChange)) {}

    void start(const std::vector<std::string>& paths) override { monitor_.start(paths); }
    void stop() override { monitor_.stop(); }

private:
    FolderChangeMonitor monitor_;
};

} // namespace

FolderMonitorFactory desktopFolderMonitorFactory(std::string dataDirectory,
                                                 std::function<void()> onWatchLimit) {
    // The closure may be called many times, so it keeps its own strings and callback and hands
    // copies to each source; moving them out would leave the next monitor without them.
    return [dataDirectory = std::move(dataDirectory),
            onWatchLimit = std::move(onWatchLimit)](std::function<void()> onChange) {
        InotifyEventSource::Options options;
        options.ignored = {dataDirectory, paths::join(paths::xdgDataHome(), "Trash")};
        options.onWatchLimit = onWatchLimit;
        return std::unique_ptr<FolderMonitor>(std::make_unique<DesktopFolderMonitor>(
            std::make_shared<InotifyEventSource>(std::move(options)), std::move(onChange)));
    };
}

} // namespace tamrel
