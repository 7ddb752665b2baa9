// The window shows before the connected folders' availability is known: the checks run off the
// main thread and are published when they end.

#include "model/PosixFolderAccess.h"
#include "model/ThreadPoolExecutor.h"
#include "support/ModelHarness.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace tamrel::test {
namespace {

// Bookmarks that resolve only once the test releases them; a call on the main thread never waits
// (the window would never show) and is counted instead.
class HeldFolderAccess final : public FolderAccess {
public:
    std::string makeBookmark(const std::string& path) override { return real_.makeBookmark(path); }
    std::optional<Resolved> resolveBookmark(const std::string& bookmark) override {
        if (QThread::currentThread() == qApp->thread()) {
            ++callsOnMainThread;
        } else {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return released; });
        }
        return real_.resolveBookmark(bookmark);
    }
    bool startAccessing(const std::string& path) override { return real_.startAccessing(path); }
    void stopAccessing(const std::string& path) override { real_.stopAccessing(path); }
    bool isReadable(const std::string&) override { return false; }
    std::optional<std::string> homeDirectory() override { return real_.homeDirectory(); }

    void release() {
        {
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }

    std::atomic<int> callsOnMainThread = 0;

private:
    PosixFolderAccess real_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
};

TEST(StartUpBeforeAvailabilityTest, TheWindowShowsWhileFoldersAreStillBeingChecked) {
    ModelHarness models;
    models.connect({"Docs", "Photos"});
    auto access = std::make_shared<HeldFolderAccess>();
    AppPlatform platform = models.platform();
    platform.folderAccess = access;
    platform.executor = std::make_shared<ThreadPoolExecutor>();
    AppModel::Options options;
    options.dataDirectory = models.dataDirectory;
    options.automaticallyScan = false;
    auto model = std::make_unique<AppModel>(platform, options);
    // However the test ends, the held checks go on and end before the model joins its workers.
    struct ReleaseOnExit {
        HeldFolderAccess& access;
        ~ReleaseOnExit() { access.release(); }
    } releaseOnExit{*access};

    EXPECT_TRUE(model->isLoaded());
    EXPECT_EQ(access->callsOnMainThread, 0);
    AppShell shell{*model, AppShell::Hooks{}};
    QmlHarness harness;
    QQuickWindow* window = showMainWindow(harness, model.get(), &shell);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isExposed());
    ASSERT_EQ(model->folders()->roots().size(), 2u);
    EXPECT_TRUE(model->folders()->roots()[0].available); // as stored, not checked yet

    access->release();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto& roots = model->folders()->roots();
        return roots.size() == 2 && !roots[0].available && !roots[1].available;
    }));
    EXPECT_EQ(access->callsOnMainThread, 0);
}

} // namespace
} // namespace tamrel::test
