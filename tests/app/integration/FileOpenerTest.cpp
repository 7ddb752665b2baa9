/*
 * Checks which URLs FileOpener hands to the desktop and which sentences it emits through
 * notOpened. Most tests give it a DesktopLog, whose callbacks record each URL and answer as two
 * flags tell them, so nothing real is opened. The launcher test instead runs launchWithDesktop
 * against a shell script named xdg-open, placed first on PATH, and reads back what the script
 * logged. A last test covers replacing the clipboard's content.
 */
#include "integration/FileOpener.h"

#include "integration/QtClipboard.h"
#include "support/TempDir.h"
#include "view_support/Eventually.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

// Records what would have gone to the desktop.
struct DesktopLog {
    QList<QUrl> opened;
    QList<QUrl> shown;
    // False makes the show callback run its fallback, as when no file manager takes the request.
    bool fileManagerAnswers = true;
    // False makes the open callback report noLauncher instead of a default LaunchResult.
    bool applicationAnswers = true;

    // Both callbacks capture this log, so it has to outlive the opener; the tests declare it
    // first.
    FileOpener::Desktop desktop() {
        return {[this](const QUrl& url, std::function<void(const LaunchResult&)> done) {
                    opened << url;
                    // Answers before the callback returns, so tests that use this log can check
                    // results without waiting.
                    done(applicationAnswers ? LaunchResult{}
                                            : LaunchResult{LaunchResult::noLauncher, {}, 0});
                },
                [this](const QList<QUrl>& items, std::function<void()> fallback) {
                    // Recorded before the fallback runs, so a reveal that falls back leaves
                    // entries in both lists.
                    shown << items;
                    if (!fileManagerAnswers)
                        fallback();
                }};
    }
};

// One file and what opening it should do: with revealed set, the file is shown in its folder and
// must not be opened.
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
    // Set explicitly, so that the case's permission bits hold whatever mode the new file was
    // given.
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

// Mode 0641 gives the execute bit to others alone, which must be enough to count as a program. The
// last three files have no execute bit and the same content as the document, so their names alone
// set them apart, in either letter case.
INSTANTIATE_TEST_SUITE_P(
    Files, FileOpenerTest,
    testing::Values(OpenCase{"Document", "report.pdf", 0644, false},
                    OpenCase{"Executable", "tool", 0755, true},
                    OpenCase{"ExecutableByOthersOnly", "script.sh", 0641, true},
                    OpenCase{"DesktopLauncher", "app.desktop", 0644, true},
                    OpenCase{"AppImage", "Editor.AppImage", 0644, true},
                    OpenCase{"AppImageLowerCase", "editor.appimage", 0644, true}),
    [](const testing::TestParamInfo<OpenCase>& testCase) {
        // The name becomes part of the test's name, where gtest accepts letters, digits and
        // underscores but no spaces.
        return std::string(testCase.param.name);
    });

TEST(FileOpenerRevealTest, WithoutAFileManagerTheParentFolderOpens) {
    TempDir dir;
    const QString file = QString::fromStdString(dir.createFile("Reports/Plan 1.pdf", "plan"));
    DesktopLog log;
    log.fileManagerAnswers = false;
    FileOpener opener(log.desktop());
    opener.reveal(file);
    // The file manager is asked first, with the file itself; its refusal then leads to the open
    // callback, which gets the folder "Reports" and not the file.
    EXPECT_EQ(log.shown, QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(log.opened,
              QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(dir / "Reports"))});
}

TEST(FileOpenerRevealTest, AFileUrlIsNeverReadAsAnAddressOrOption) {
    TempDir dir;
    // Each odd part of this name could be misread: leading dashes as an option, "#" as the start
    // of a URL fragment, "?" as a query. Getting the same path back from the URL shows that they
    // were kept as part of the name.
    const QString file = QString::fromStdString(dir.createFile("--help #1?.txt", "text"));
    DesktopLog log;
    FileOpener opener(log.desktop());
    opener.open(file);
    ASSERT_EQ(log.opened.size(), 1);
    EXPECT_TRUE(log.opened[0].isLocalFile());
    EXPECT_EQ(log.opened[0].toLocalFile(), file);
}

// The desktop shows nothing when it has no application for a file, or neither a file manager
// nor an application for its folder: the opener says so, and only then.
TEST(FileOpenerRefusedTest, WhatTheDesktopCannotOpenIsSaid) {
    TempDir dir;
    const QString file = QString::fromStdString(dir.createFile("Reports/plan.pdf", "plan"));
    // With no file manager, reveal falls back to opening the folder, and as an application
    // answers, nothing is said. With neither, that same fallback fails too, and the sentence is
    // then the one about the file manager, though it was the open callback that failed.
    const struct {
        const char* name;
        bool fileManager;
        bool application;
        QStringList saidOnOpen;
        QStringList saidOnReveal;
    } cases[] = {
        {"everything answers", true, true, {}, {}},
        {"no application", true, false, {FileOpener::kNoApplication}, {}},
        {"no file manager", false, true, {}, {}},
        {"neither", false, false, {FileOpener::kNoApplication}, {FileOpener::kNoFileManager}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopLog log;
        log.fileManagerAnswers = c.fileManager;
        log.applicationAnswers = c.application;
        FileOpener opener(log.desktop());
        QStringList said;
        QObject::connect(&opener, &FileOpener::notOpened,
                         [&said](const QString& sentence) { said << sentence; });
        opener.open(file);
        EXPECT_EQ(said, c.saidOnOpen);
        // Emptied so that the sentences from reveal are compared apart from those of open.
        said.clear();
        opener.reveal(file);
        EXPECT_EQ(said, c.saidOnReveal);
    }
}

// A file that is gone is never handed to the desktop, which would open nothing and say nothing:
// the opener says that the file, or its folder, is no longer there.
TEST(FileOpenerMissingTest, AGoneFileIsSaidNotOpened) {
    TempDir dir;
    const std::string kept = dir.createFile("Kept/notes.txt", "notes");
    const std::string gone = dir.createFile("Gone/plan.pdf", "plan");
    // The file goes first, since rmdir removes only an empty folder.
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    ASSERT_EQ(::rmdir((dir / "Gone").c_str()), 0);
    // An empty sentence marks a file that exists. The last path runs through "notes.txt", a
    // regular file, so its parent is no folder and it gets the same sentence as a folder that was
    // removed.
    const struct {
        std::string path;
        QString sentence;
    } cases[] = {
        {kept, QString()},
        {dir / "Kept/deleted.txt", QStringLiteral("This file no longer exists.")},
        {gone, QStringLiteral("This file no longer exists: its folder was moved or deleted.")},
        {dir / "Kept/notes.txt/inner", QStringLiteral("This file no longer exists: its folder was "
                                                      "moved or deleted.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromStdString(c.path);
        EXPECT_EQ(FileOpener::missingText(path), c.sentence);
        DesktopLog log;
        FileOpener opener(log.desktop());
        QStringList said;
        QObject::connect(&opener, &FileOpener::notOpened,
                         [&said](const QString& sentence) { said << sentence; });
        opener.open(path);
        opener.reveal(path);
        if (c.sentence.isEmpty()) {
            EXPECT_EQ(log.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
            EXPECT_EQ(log.shown, QList<QUrl>{QUrl::fromLocalFile(path)});
            EXPECT_TRUE(said.isEmpty());
        } else {
            EXPECT_TRUE(log.opened.isEmpty());
            EXPECT_TRUE(log.shown.isEmpty());
            // One sentence comes from open and one from reveal, both worded alike.
            EXPECT_EQ(said, (QStringList{c.sentence, c.sentence}));
        }
    }
}

// The desktop's launcher starts, fails and ends with a status that says why; the desktop shows
// nothing, so Tamrel says it, for opening and for showing its folder: the sentence for what the
// status means with what to do, and the status itself only where it means nothing more.
TEST(FileOpenerLauncherTest, ALauncherThatFailsIsSaid) {
    TempDir dir;
    const QString file = QString::fromStdString(dir.createFile("Reports/plan.pdf", "plan"));
    const QString folder = QString::fromStdString(dir / "Reports");
    // The exit text is the last line of the launcher script, so it decides how the process ends.
    // Statuses 2, 3 and 4 have sentences of their own, while status 1 is quoted in the text. "kill
    // -9 $$" makes the shell kill itself, so there is no exit status to quote.
    const struct {
        const char* name;
        const char* exit;
        QString saidOnOpen;
        QString saidOnReveal;
    } cases[] = {
        {"opens", "exit 0", {}, {}},
        // Nothing is set to open it: the sentence for that case, not a status number.
        {"no method available", "exit 3", FileOpener::kNoApplication, FileOpener::kNoFileManager},
        {"file not found", "exit 2",
         "The desktop could not find this file. It may have been moved or renamed; search for it "
         "again.",
         "The desktop could not find this file\u2019s folder. It may have been moved or renamed; "
         "search for the file again."},
        {"action failed", "exit 4",
         "The application set to open this file did not start. Choose another for this kind of "
         "file in your desktop\u2019s settings.",
         "The file manager set to show folders did not start. Choose another in your "
         "desktop\u2019s settings."},
        {"syntax refused", "exit 1",
         "The desktop could not open this file: xdg-open ended with status 1. Check that an "
         "application is set for this kind of file in your desktop\u2019s settings, then try "
         "again.",
         "The desktop could not show this file's folder: xdg-open ended with status 1. Check that "
         "a file manager is set in your desktop\u2019s settings, then try again."},
        {"killed", "kill -9 $$",
         "The desktop could not open this file: xdg-open stopped before it finished. Try again.",
         "The desktop could not show this file's folder: xdg-open stopped before it finished. "
         "Try again."},
    };
    // PATH belongs to the whole process and each case overwrites it; this value goes back after
    // the loop.
    const QByteArray oldPath = qgetenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the launcher's log starts out absent and line counts
        // begin at zero.
        TempDir bin;
        // The script appends each argument as a line to a log beside itself, then ends as the case
        // says. One launch with one URL therefore adds one line.
        const std::string launcher = bin.createFile(
            "xdg-open",
            std::string("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n") + c.exit + "\n");
        ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
        // The script's folder comes first, so it is found before an xdg-open installed on the
        // system.
        qputenv("PATH", QByteArray::fromStdString(bin.path()) + ":/usr/bin:/bin");
        bool fileManagerAsked = false;
        // Opening uses the real launcher code, while showing items always falls back, so reveal
        // also ends in a run of xdg-open, this time for the folder.
        FileOpener opener(FileOpener::Desktop{
            .openUrl = &launchWithDesktop,
            .showItems = [&](const QList<QUrl>&, std::function<void()> fallback) {
                fileManagerAsked = true;
                fallback();
            }});
        QStringList said;
        QObject::connect(&opener, &FileOpener::notOpened,
                         [&said](const QString& sentence) { said << sentence; });
        // Counts logged lines as launches; a log that cannot be opened yet counts as not launched,
        // so the wait goes on.
        const auto launched = [&launcher](int times) {
            QFile log(QString::fromStdString(launcher) + ".log");
            return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') == times : false;
        };
        opener.open(file);
        // The log line is written before the script ends, and the sentence depends on how it ends,
        // so a failing case waits for both.
        ASSERT_EVENTUALLY(launched(1) && (c.saidOnOpen.isEmpty() || !said.isEmpty()));
        // Lets pending events run, so that a second sentence already queued would show up in the
        // comparison.
        QTest::qWait(0);
        EXPECT_EQ(said, c.saidOnOpen.isEmpty() ? QStringList{} : QStringList{c.saidOnOpen});
        said.clear();
        opener.reveal(file);
        ASSERT_EVENTUALLY(launched(2) && (c.saidOnReveal.isEmpty() || !said.isEmpty()));
        EXPECT_TRUE(fileManagerAsked);
        EXPECT_EQ(said, c.saidOnReveal.isEmpty() ? QStringList{} : QStringList{c.saidOnReveal});
        QFile log(QString::fromStdString(launcher) + ".log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The log holds two lines, the file's URL and then its folder's, both fully encoded; an
        // extra argument would add a line and fail here.
        EXPECT_EQ(QString::fromUtf8(log.readAll()),
                  QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + "\n" +
                      QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded) + "\n");
    }
    qputenv("PATH", oldPath);
}

TEST(QtClipboardTest, WritingReplacesWhateverWasOnTheClipboard) {
    // The old content has two formats, so a write that replaced just the text would leave the HTML
    // behind. The clipboard takes ownership in setMimeData, so the test does not delete this
    // object.
    auto* data = new QMimeData;
    data->setHtml("<b>old</b>");
    data->setText("old");
    QGuiApplication::clipboard()->setMimeData(data);
    QtClipboard clipboard;
    ASSERT_TRUE(clipboard.writeText("/home/user/Plan.pdf"));
    // Asked for anew, since the old data object may be gone after the write.
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->text(), "/home/user/Plan.pdf");
    EXPECT_FALSE(now->hasHtml());
}

} // namespace
} // namespace tamrel::test
