#include "integration/FileOpener.h"

#include "integration/QtPasteboard.h"
#include "support/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

// Records what would have gone to the desktop.
struct DesktopLog {
    QList<QUrl> opened;
    QList<QUrl> shown;
    bool fileManagerAnswers = true;

    FileOpener::Desktop desktop() {
        return {[this](const QUrl& url) {
                    opened << url;
                    return true;
                },
                [this](const QList<QUrl>& items, std::function<void()> fallback) {
                    shown << items;
                    if (!fileManagerAnswers)
                        fallback();
                }};
    }
};

struct OpenCase {
    const char* name;
    std::string file;
    mode_t mode;
    bool revealed;
};

class FileOpenerTest : public testing::TestWithParam<OpenCase> {};

TEST_P(FileOpenerTest, OpensDocumentsAndRevealsPrograms) {
    TempDir dir;
    const std::string path = dir.createFile(GetParam().file, "content");
    ASSERT_EQ(::chmod(path.c_str(), GetParam().mode), 0);
    DesktopLog log;
    FileOpener opener(log.desktop());
    opener.open(QString::fromStdString(path));
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (GetParam().revealed) {
        EXPECT_TRUE(log.opened.isEmpty());
        EXPECT_EQ(log.shown, QList<QUrl>{url});
    } else {
        EXPECT_EQ(log.opened, QList<QUrl>{url});
        EXPECT_TRUE(log.shown.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileOpenerTest,
    testing::Values(OpenCase{"Document", "report.pdf", 0644, false},
                    OpenCase{"Executable", "tool", 0755, true},
                    OpenCase{"ExecutableByOthersOnly", "script.sh", 0641, true},
                    OpenCase{"DesktopLauncher", "app.desktop", 0644, true},
                    OpenCase{"AppImage", "Editor.AppImage", 0644, true},
                    OpenCase{"AppImageLowerCase", "editor.appimage", 0644, true}),
    [](const testing::TestParamInfo<OpenCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(FileOpenerRevealTest, WithoutAFileManagerTheParentFolderOpens) {
    DesktopLog log;
    log.fileManagerAnswers = false;
    FileOpener opener(log.desktop());
    opener.reveal("/home/user/Reports/Plan 1.pdf");
    EXPECT_EQ(log.shown, QList<QUrl>{QUrl::fromLocalFile("/home/user/Reports/Plan 1.pdf")});
    EXPECT_EQ(log.opened, QList<QUrl>{QUrl::fromLocalFile("/home/user/Reports")});
}

TEST(FileOpenerRevealTest, AFileUrlIsNeverReadAsAnAddressOrOption) {
    DesktopLog log;
    FileOpener opener(log.desktop());
    opener.open("/tmp/--help #1?.txt");
    ASSERT_EQ(log.opened.size(), 1);
    EXPECT_TRUE(log.opened[0].isLocalFile());
    EXPECT_EQ(log.opened[0].toLocalFile(), "/tmp/--help #1?.txt");
}

TEST(QtPasteboardTest, WritingReplacesWhateverWasOnTheClipboard) {
    auto* data = new QMimeData;
    data->setHtml("<b>old</b>");
    data->setText("old");
    QGuiApplication::clipboard()->setMimeData(data);
    QtPasteboard pasteboard;
    ASSERT_TRUE(pasteboard.writeText("/home/user/Plan.pdf"));
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->text(), "/home/user/Plan.pdf");
    EXPECT_FALSE(now->hasHtml());
}

} // namespace
} // namespace tamrel::test
