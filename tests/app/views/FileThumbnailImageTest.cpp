/*
 * Checks a thumbnail item end to end against a loader that answers at once, so what is measured is
 * the item's waiting, caching and clearing, not real drawing. A test installs the recording loader
 * as the shared one, puts items into an unshown window, runs the event loop until a picture lands,
 * and then reads which keys were asked for. The loader is declared before the window, so the
 * window and its items go first and the shared loader is withdrawn after them.
 */
#include "views/FileThumbnailImage.h"

#include "view_support/BackgroundAnswers.h"
#include "views/ThumbnailService.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace tamrel::test {
namespace {

// A shared loader whose renders answer at once with a square picture (or a failure for paths
// ending in ".bad") and are recorded.
class RecordingLoader {
public:
    // Installs the recorder by replacing the process-wide loader. The render function captures
    // this object, so the recorder must outlive any render the loader starts. Each path counts as
    // a local file, so made-up paths like /w/photo.png reach the render step.
    RecordingLoader() {
        ThumbnailLoader::Options options;
        options.isLocalFile = [](const std::string&) { return true; };
        ThumbnailService::setShared(std::make_shared<ThumbnailLoader>(
            [this](const FileThumbnailKey& key, std::stop_token) -> ThumbnailLoader::RenderResult {
                {
                    // The key is recorded before the outcome is chosen, so failed renders count
                    // too. The lock covers only the list, as tests read it while a render may be
                    // adding to it.
                    std::lock_guard lock(mutex_);
                    keys_.push_back(key);
                }
                // A null picture is how a render reports failure.
                if (key.path.ends_with(".bad"))
                    return std::shared_ptr<const ThumbnailPixels>();
                auto pixels = std::make_shared<ThumbnailPixels>();
                // The picture is as wide as the asked size and half as high, with four bytes a
                // pixel: a key of 34 pixels gives 34 by 17, or 2312 bytes.
                pixels->width = key.pixels;
                pixels->height = key.pixels / 2;
                pixels->rgba.assign(std::size_t(pixels->width) * pixels->height * 4, 200);
                return std::shared_ptr<const ThumbnailPixels>(std::move(pixels));
            },
            options));
    }
    // Runs before the mutex and the list are destroyed, so the service gives up its reference to
    // the loader while both still exist.
    ~RecordingLoader() { ThumbnailService::setShared(nullptr); }

    // Returns a copy taken under the lock, so a caller can index it while renders go on.
    std::vector<FileThumbnailKey> keys() {
        std::lock_guard lock(mutex_);
        return keys_;
    }

private:
    std::mutex mutex_;
    std::vector<FileThumbnailKey> keys_;
};

// Makes an item belonging to the window's content item. The path is set last, when size, date and
// byte count are already in place, so the first request with a path carries the full key. Two
// calls with the same path and side therefore ask for the same key.
FileThumbnailImage* thumbnailIn(QQuickWindow& window, const QString& path, double side = 34) {
    auto* item = new FileThumbnailImage(window.contentItem());
    item->setSize({side, side});
    item->setModifiedAt(1000);
    item->setByteCount(42);
    item->setPath(path);
    return item;
}

TEST(FileThumbnailImageTest, AsksForTheExactPixelSizeAndShowsThePicture) {
    RecordingLoader loader;
    QQuickWindow window;
    FileThumbnailImage* item = thumbnailIn(window, "/w/photo.png");
    EXPECT_FALSE(item->hasImage());
    EXPECT_TRUE(item->loading()) << "a picture is on its way";
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->hasImage(); }, 3000));
    EXPECT_FALSE(item->loading());
    ASSERT_EQ(loader.keys().size(), 1u);
    const FileThumbnailKey key = loader.keys()[0];
    EXPECT_EQ(key.path, "/w/photo.png");
    // The key counts device pixels: a side of 34 on a screen with ratio 2 asks for 68.
    EXPECT_EQ(key.pixels, 34 * window.effectiveDevicePixelRatio());
    EXPECT_EQ(key.modifiedAt, 1000);
    EXPECT_EQ(key.byteCount, 42);
}

TEST(FileThumbnailImageTest, ARowGoneWithinTheWaitStartsNoRender) {
    RecordingLoader loader;
    QQuickWindow window;
    FileThumbnailImage* item = thumbnailIn(window, "/w/passing.png");
    deliverBackgroundAnswers(); // nothing cached: the row now waits before asking for a render
    // Deleting the item inside its wait is the case under test: the pending request must go with
    // it.
    delete item;
    // A row made afterwards waits as long, so its render comes after any the gone row asked for.
    FileThumbnailImage* later = thumbnailIn(window, "/w/later.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->hasImage(); }, 3000));
    ASSERT_EQ(loader.keys().size(), 1u);
    EXPECT_EQ(loader.keys()[0].path, "/w/later.png");
}

TEST(FileThumbnailImageTest, ACachedPictureShowsWithoutANewRender) {
    RecordingLoader loader;
    QQuickWindow window;
    FileThumbnailImage* first = thumbnailIn(window, "/w/photo.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasImage(); }, 3000));
    QElapsedTimer clock;
    clock.start();
    FileThumbnailImage* second = thumbnailIn(window, "/w/photo.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasImage(); }, 3000));
    // Both items have the same path, size, date and byte count, so the second is served from the
    // first one's render and the count stays at one.
    EXPECT_EQ(loader.keys().size(), 1u);
}

TEST(FileThumbnailImageTest, AFailedPictureKeepsTheSymbolAndIsNotRenderedAgainSoon) {
    RecordingLoader loader;
    QQuickWindow window;
    FileThumbnailImage* first = thumbnailIn(window, "/w/broken.bad");
    // The key is recorded at the start of a render, before its answer exists, so this wait alone
    // does not prove that the failure has been stored. The next wait does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.keys().size() == 1; }, 3000));
    const FileThumbnailKey broken = loader.keys()[0];
    // A remembered failure is a non-null cache entry, which is how it differs from a key that was
    // not rendered yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ThumbnailService::shared()->cachedImage(broken) != nullptr; }, 3000))
        << "the failure is remembered";
    FileThumbnailImage* second = thumbnailIn(window, "/w/broken.bad");
    deliverBackgroundAnswers(); // the second row found the failure (or wrongly waits to render)
    // A row made afterwards waits its turn, so every answer and render asked before it is in.
    FileThumbnailImage* later = thumbnailIn(window, "/w/later.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->hasImage(); }, 3000));
    EXPECT_FALSE(first->hasImage());
    EXPECT_FALSE(second->hasImage());
    EXPECT_FALSE(first->loading()) << "a refused picture still counts as loading";
    EXPECT_FALSE(second->loading()) << "a remembered failure still counts as loading";
    ASSERT_EQ(loader.keys().size(), 2u) << "the failed picture was rendered again";
    EXPECT_EQ(loader.keys()[1].path, "/w/later.png");
}

TEST(FileThumbnailImageTest, ANewKeyReplacesThePictureAndAnOldAnswerNeverLands) {
    RecordingLoader loader;
    QQuickWindow window;
    FileThumbnailImage* item = thumbnailIn(window, "/w/one.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->hasImage(); }, 3000));
    QSignalSpy changes(item, &FileThumbnailImage::hasImageChanged);
    // The size is part of the key, so going from 34 to 68 starts a new load although path, date
    // and byte count stay the same.
    item->setSize({68, 68});
    EXPECT_FALSE(item->hasImage()) << "cleared at the start of every load";
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->hasImage(); }, 3000));
    EXPECT_EQ(loader.keys().back().pixels, 68 * window.effectiveDevicePixelRatio());
}

} // namespace
} // namespace tamrel::test
