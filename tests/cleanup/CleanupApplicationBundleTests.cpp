/*
 * Checks which application folders and AppImages the cleanup may offer for removal, and how it
 * measures, fingerprints and finds them running. The tests build real files under a temporary
 * home, age them against the fixed time kNow, and then ask CleanupApplicationBundle directly or
 * CleanupPolicy for a full candidate. A folder passes through eligibility, then inspection, which
 * gives a size or a reason for review only, then a snapshot with a digest. The running checks
 * start real processes from copies of /bin/sleep, so they need /proc and have to kill and reap
 * each child before expecting the application to be idle.
 */
#include "CleanupFixture.h"
#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupApplicationBundle.h"
#include "cleanup/CleanupPolicy.h"
#include "platform/RunningPrograms.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace tamrel {
namespace {

namespace app = CleanupApplicationBundle;
using test::daysAgo;
using test::kNow;

// The program path is relative to the application folder and is followed by a %U field code, so an
// eligible folder shows that both are handled.
constexpr const char* kDesktop = "[Desktop Entry]\nName=Tool\nType=Application\nExec=./bin/tool "
                                 "%U\n";

// Evidence of a last use the given number of days before kNow; fractions of a day are allowed.
CleanupDiscoveryMetadata usedDaysAgo(double days) {
    return {false, daysAgo(days)};
}

// Gives each test its own home with an Applications folder. The defaults describe an application
// that qualifies, so a test changes only the detail it is about.
class CleanupApplications : public ::testing::Test {
protected:
    // Has to stay the first member: home and applications are initialized from it, and members are
    // built in order of declaration.
    test::TempDir dir;
    std::string home = dir.createFolder("home");
    std::string applications = dir.createFolder("home/Applications");

    // A portable application folder, last modified `ageDays` ago.
    std::string makeFolderApp(const std::string& name, const std::string& desktop = kDesktop,
                              double ageDays = 31) {
        // Paths given to dir are relative to the temporary folder, while the returned path is
        // absolute, as the code under test expects.
        const std::string relative = "home/Applications/" + name;
        dir.createFile(relative + "/bin/tool", "program");
        dir.createFile(relative + "/share/data.txt", "data!");
        dir.createFile(relative + "/tool.desktop", desktop);
        // Comes last because adding entries to a folder renews its modification time. A test that
        // later adds, renames or removes something directly in the folder has to set the age
        // again.
        dir.setModified(relative, daysAgo(ageDays));
        return dir / relative;
    }

    // The content starts with the ELF magic bytes, which separate a program from plain text. The
    // literal is split because in "\x7fELF" the E would be read as a further hex digit of the
    // escape.
    std::string makeAppImage(const std::string& name,
                             std::string_view content = "\x7f"
                                                        "ELF-program",
                             double ageDays = 31) {
        return dir.createFile("home/Applications/" + name, content, daysAgo(ageDays));
    }

    // Asks with home passed twice, no exclusions and a last use 91 days ago, just past the limit
    // that the 89-day case falls short of. An empty result means not eligible.
    std::optional<CleanupFileIdentity>
    eligible(const std::string& path, CleanupDiscoveryMetadata metadata = usedDaysAgo(91)) {
        return app::eligibleIdentity(path, home, home, {}, kNow, metadata);
    }
};

TEST_F(CleanupApplications, OldUnusedApplicationsAreEligible) {
    const std::string folder = makeFolderApp("Tool");
    const std::string image = makeAppImage("Editor.AppImage");
    // Eligibility returns the identity of what was checked: a folder's comes from
    // directoryIdentity, a single file's from CleanupFileIdentity::read.
    EXPECT_EQ(eligible(folder), app::directoryIdentity(folder));
    EXPECT_EQ(eligible(image), CleanupFileIdentity::read(image));
    // A folder is identified by its descriptor's name without the extension (tool.desktop gives
    // "tool"), an AppImage by its own file name.
    EXPECT_EQ(app::applicationIdentifier(folder), "tool");
    EXPECT_EQ(app::applicationIdentifier(image), "Editor");

    auto candidate = CleanupPolicy::candidate(folder, home, home, {}, kNow, usedDaysAgo(91));
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->category, CleanupCategory::unusedApps);
    // The size is the sum of the file contents: 7 bytes of "program", 5 of "data!" and the
    // descriptor. The folders themselves add nothing.
    EXPECT_EQ(candidate->size, 7 + 5 + static_cast<std::int64_t>(std::strlen(kDesktop)));
    EXPECT_EQ(candidate->lastUsedAt, daysAgo(91));
    EXPECT_DOUBLE_EQ(candidate->modifiedAt, daysAgo(31));
    EXPECT_TRUE(candidate->canMoveToTrash());

    auto imageCandidate = CleanupPolicy::candidate(image, home, home, {}, kNow, usedDaysAgo(100));
    ASSERT_TRUE(imageCandidate);
    EXPECT_EQ(imageCandidate->name, "Editor.AppImage");
    // One byte for \x7f and 11 for "ELF-program".
    EXPECT_EQ(imageCandidate->size, 12);
}

// The age cases sit just inside the limits: 89 days since last use is refused where 91 passes, and
// 29 days since modification where 31 passes.
TEST_F(CleanupApplications, IneligibleApplications) {
    struct Case {
        std::string name;
        std::string path;
        CleanupDiscoveryMetadata metadata;
    };
    const auto used = usedDaysAgo(91);
    const std::string bad = "[Desktop Entry]\nType=Application\nExec=";
    dir.createFile("home/Downloads/Old/bin/tool", "program");
    dir.createFile("home/Downloads/Old/tool.desktop", kDesktop);
    // Aged like an eligible application, so that its place outside Applications is what rules it
    // out.
    dir.setModified("home/Downloads/Old", daysAgo(31));
    dir.createFile("home/Applications/Linked/real-tool", "program");
    // The link's target lies in the same folder, so the refusal is for being a link and not for
    // leading outside.
    dir.createSymlink("home/Applications/Linked/bin/tool",
                      dir / "home/Applications/Linked/real-tool");
    dir.createFile("home/Applications/Linked/tool.desktop", kDesktop);
    dir.setModified("home/Applications/Linked", daysAgo(31));
    const std::vector<Case> cases = {
        {"used 89 days ago", makeFolderApp("Recent"), usedDaysAgo(89)},
        {"no last-used date", makeFolderApp("Unknown"), CleanupDiscoveryMetadata{}},
        {"modified 29 days ago", makeFolderApp("Fresh", kDesktop, 29), used},
        {"outside Applications", dir / "home/Downloads/Old", used},
        {"a link, not an application", makeFolderApp("LinkType", "[Desktop Entry]\nType=Link\n"),
         used},
        {"absolute program", makeFolderApp("Absolute", bad + "/usr/bin/tool\n"), used},
        {"program outside", makeFolderApp("Outside", bad + "../Tool/bin/tool\n"), used},
        {"missing program", makeFolderApp("Missing", bad + "bin/none\n"), used},
        {"linked program", dir / "home/Applications/Linked", used},
        {"no desktop group", makeFolderApp("NoGroup", "Type=Application\nExec=bin/tool\n"), used},
        {"not a program", makeAppImage("Text.AppImage", "plain text"), used},
        {"hidden", makeFolderApp(".Hidden"), used},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(eligible(c.path, c.metadata)) << c.name;
}

// An identifier is the descriptor's name; no vendor's prefix makes an application untouchable.
TEST_F(CleanupApplications, AnyVendorsIdentifierIsEligible) {
    const std::string folder = makeFolderApp("Vendor");
    std::filesystem::rename(dir / "home/Applications/Vendor/tool.desktop",
                            dir / "home/Applications/Vendor/com.apple.Tool.desktop");
    // The rename renewed the folder's modification time; without this the folder would be refused
    // as too recent.
    dir.setModified("home/Applications/Vendor", daysAgo(31));
    EXPECT_TRUE(eligible(folder, usedDaysAgo(91)));
}

TEST_F(CleanupApplications, OversizedDescriptorIsIgnored) {
    std::string desktop = kDesktop;
    // The padding is one comment line, so the descriptor stays well formed and only its length,
    // just over 1 MiB, can rule it out.
    desktop += "# " + std::string(1'048'576, 'x') + "\n";
    EXPECT_FALSE(eligible(makeFolderApp("Huge", desktop)));
}

// Waits until process `pid` runs `program` (it has left the spawning copy of this one); false
// after five seconds.
// The kernel names the new program a moment before the process's environment is readable, so
// a program has started once both are there.
bool runsProgram(pid_t pid, const std::string& program) {
    const std::string process = "/proc/" + std::to_string(pid);
    // /proc/<pid>/exe names the resolved file, so a path such as /bin/sleep has to be resolved too
    // where /bin is itself a link.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(program);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // With an error code, a link that can't be read yet gives an empty path, which doesn't
        // match, and the loop tries again instead of throwing.
        std::error_code error;
        if (std::filesystem::read_symlink(process + "/exe", error) == wanted) {
            std::ifstream environment(process + "/environ", std::ios::binary);
            // Files in /proc report a size of zero, so the only way to see content is to read a
            // byte. A program started with an empty environment would never pass this check.
            if (environment.peek() != std::ifstream::traits_type::eof())
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

// The process runs bin/sleeper, not the bin/tool that the descriptor names: a running program
// anywhere in the folder is enough to hold the application back.
TEST_F(CleanupApplications, RunningApplicationIsNotEligible) {
    const std::string folder = makeFolderApp("Sleeper");
    const std::string program = folder + "/bin/sleeper";
    std::filesystem::copy_file("/bin/sleep", program);
    ::chmod(program.c_str(), 0755);
    dir.setModified("home/Applications/Sleeper", daysAgo(31));
    // Shows that the folder qualifies before the process starts, so the later refusal can only
    // come from the running program.
    ASSERT_TRUE(eligible(folder));

    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // A failure here doesn't end the test, so the child is still killed and reaped below.
    EXPECT_TRUE(runsProgram(pid, program)) << "the copy never started";
    EXPECT_TRUE(app::isRunning(folder));
    EXPECT_FALSE(eligible(folder));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Valid only after waitpid: kill merely sends the signal, and the process may linger for a
    // moment.
    EXPECT_FALSE(app::isRunning(folder));
}

// An application counts as running wherever the list of running programs says it runs: an
// AppImage its runtime names, a program in an application folder, one whose file was removed
// while it runs.
TEST_F(CleanupApplications, RunningMeansWhatTheRunningProgramsSay) {
    const std::string folder = makeFolderApp("Runner");
    const std::string copied = folder + "/bin/runner";
    std::filesystem::copy_file("/bin/sleep", copied);
    ::chmod(copied.c_str(), 0755);
    const std::string appImage = applications + "/Runner.AppImage";
    // This file is never run. The process is /bin/sleep, and only its APPIMAGE variable ties it to
    // this path.
    dir.createFile("home/Applications/Runner.AppImage", "image");
    const struct {
        const char* name;
        std::string started;  // the program the process starts
        std::string appImage; // its APPIMAGE, or empty
        bool removeAfterStart;
        std::string application; // what must read as running
    } cases[] = {
        {"AppImage", "/bin/sleep", appImage, false, appImage},
        {"folder application", copied, "", false, folder},
        {"removed while running", copied, "", true, copied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(c.started))
            std::filesystem::copy_file("/bin/sleep", c.started);
        ::chmod(c.started.c_str(), 0755);
        // PATH also keeps the environment from being empty in the cases without APPIMAGE, which
        // runsProgram relies on.
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
        if (!c.appImage.empty())
            environment.push_back("APPIMAGE=" + c.appImage);
        // Holds pointers into the strings of environment, so that vector must not change from here
        // until the spawn.
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(c.started.c_str()), const_cast<char*>("30"), nullptr};
        ASSERT_EQ(::posix_spawn(&pid, c.started.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        ASSERT_TRUE(runsProgram(pid, c.started)) << "the program never started";
        // Only after the start is confirmed: once the file is gone, the kernel adds " (deleted)"
        // to the exe link and runsProgram could no longer match it.
        if (c.removeAfterStart)
            std::filesystem::remove(c.started);
        const std::vector<std::string> running = runningProgramPaths();
        // For the AppImage and the removed program, the application is itself a file, so a path
        // has to count as lying within itself.
        EXPECT_TRUE(std::any_of(running.begin(), running.end(), [&](const std::string& program) {
            return CleanupPolicy::liesWithin(program, c.application);
        })) << "not among the running programs";
        EXPECT_TRUE(app::isRunning(c.application));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        EXPECT_FALSE(app::isRunning(c.application));
    }
}

TEST_F(CleanupApplications, WalkLimitCountsEntries) {
    const std::string folder = makeFolderApp("Tool"); // 5 entries: bin, bin/tool, share, ...
    auto exact = app::inspect(folder, false, {}, 5);
    EXPECT_EQ(exact.reviewOnlyReason, std::nullopt);
    EXPECT_EQ(exact.visited, 5);
    // The folder itself isn't counted. Five entries under a limit of 5 are fine; under a limit of
    // 4 the walk gives up at the fifth, leaving visited at 4.
    auto over = app::inspect(folder, false, {}, 4);
    EXPECT_EQ(over.reviewOnlyReason, app::text::reasonTooMany);
    EXPECT_EQ(over.visited, 4);
    EXPECT_EQ(app::inspect(folder, false, {}, 0).visited, 0);
}

// The same obstacle shows in two ways: inspect returns the reason beside a size, while snapshot
// throws a CleanupActionError carrying the same text and gives no digest.
TEST_F(CleanupApplications, ReviewOnlyReasonsAndFingerprintRefusals) {
    struct Case {
        std::string name;
        std::function<void(const std::string& folder)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"hidden file",
         [&](const std::string& f) {
             // Turns the absolute folder back into a path relative to dir: with dir at "/t",
             // dropping 2 + 1 characters from "/t/home/Applications/Tool-0" leaves
             // "home/Applications/Tool-0".
             dir.createFile(f.substr(dir.path().size() + 1) + "/.DS_Store", "x");
         },
         app::text::reasonProtected},
        {"hidden folder",
         [&](const std::string& f) {
             dir.createFolder(f.substr(dir.path().size() + 1) + "/share/.git");
         },
         app::text::reasonProtected},
        {"link",
         [&](const std::string& f) {
             dir.createSymlink(f.substr(dir.path().size() + 1) + "/share/link", "/etc/hostname");
         },
         app::text::reasonLinked},
        {"pipe", [&](const std::string& f) { ::mkfifo((f + "/share/pipe").c_str(), 0600); },
         app::text::reasonUnavailableParts},
        {"name that is not UTF-8",
         [&](const std::string& f) {
             // The byte 0xff can't occur in UTF-8, though Linux file systems commonly accept it in
             // a name.
             dir.createFile(f.substr(dir.path().size() + 1) + "/share/bad\xff", "x");
         },
         app::text::reasonUnavailableParts},
    };
    for (const Case& c : cases) {
        // The position in cases, taken from the element's address, gives each case a fresh folder,
        // Tool-0 to Tool-4. This needs c to be a reference, not a copy.
        const std::string folder = makeFolderApp("Tool-" + std::to_string(&c - cases.data()));
        c.change(folder);
        auto measured = app::inspect(folder, false, {}, app::kInspectionLimit);
        EXPECT_EQ(measured.reviewOnlyReason, c.reason) << c.name;
        // The size is that of the untouched application: the one-byte files that two of the cases
        // add are left out of it.
        EXPECT_EQ(measured.size, 7 + 5 + static_cast<std::int64_t>(std::strlen(kDesktop)))
            << c.name;
        try {
            app::snapshot(folder);
            ADD_FAILURE() << c.name;
        } catch (const CleanupActionError& error) {
            EXPECT_STREQ(error.what(), c.reason) << c.name;
        }
    }
}

TEST_F(CleanupApplications, ExcludedPathInsideIsProtected) {
    const std::string folder = makeFolderApp("Tool");
    // The exclusion names a subfolder, not the application, yet it holds back the whole
    // application.
    auto measured = app::inspect(folder, false, {folder + "/share"}, app::kInspectionLimit);
    EXPECT_EQ(measured.reviewOnlyReason, app::text::reasonProtected);
}

// An exclusion is the folder it names: "/private/tmp/…" is not another spelling of "/tmp/…".
TEST_F(CleanupApplications, ExcludedPathIsComparedAsItIsSpelled) {
    const std::string folder = makeFolderApp("Tool");
    // The check means something only when the temporary folder lies under one of these prefixes,
    // so the first match decides and otherwise the test is skipped.
    for (std::string_view prefix : {"/tmp/", "/var/", "/etc/"}) {
        if (!folder.starts_with(prefix))
            continue;
        const std::string otherSpelling = "/private" + folder + "/share";
        auto measured = app::inspect(folder, false, {otherSpelling}, app::kInspectionLimit);
        EXPECT_FALSE(measured.reviewOnlyReason) << otherSpelling;
        return;
    }
    GTEST_SKIP() << "the test folder lies outside /tmp, /var and /etc: " << folder;
}

TEST_F(CleanupApplications, OverFiveGigabytesIsReviewOnly) {
    const std::string folder = makeFolderApp("Huge");
    test::sparseFile(dir, "home/Applications/Huge/share/payload.bin", 6'000'000'000, daysAgo(40));
    dir.setModified("home/Applications/Huge", daysAgo(31));
    auto candidate = CleanupPolicy::candidate(folder, home, home, {}, kNow, usedDaysAgo(91));
    // Too large doesn't mean ineligible: the candidate is still listed with its size and reason,
    // but can't be moved to the trash.
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->reviewOnlyReason, app::text::reasonOver5GB);
    EXPECT_FALSE(candidate->canMoveToTrash());
    EXPECT_GT(candidate->size, 5'000'000'000);

    const std::string image = makeAppImage("Big.AppImage");
    // Extends the file with a hole, so the ELF bytes at its start remain and almost no disk space
    // is used. It also renews the modification time, which is why the age is set again.
    ASSERT_EQ(::truncate(image.c_str(), 6'000'000'000), 0);
    dir.setModified("home/Applications/Big.AppImage", daysAgo(31));
    auto imageCandidate = CleanupPolicy::candidate(image, home, home, {}, kNow, usedDaysAgo(91));
    ASSERT_TRUE(imageCandidate);
    EXPECT_EQ(imageCandidate->reviewOnlyReason, app::text::reasonOver5GB);
}

TEST_F(CleanupApplications, DigestCoversContentSizeAndPermissionsButNotTimes) {
    const std::string folder = makeFolderApp("Tool");
    const std::string data = folder + "/share/data.txt";
    const std::string first = app::snapshot(folder).sha256;
    // SHA-256 is 32 bytes, written as 64 hex digits.
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(app::snapshot(folder).sha256, first);

    dir.setModified("home/Applications/Tool/share/data.txt", daysAgo(200));
    EXPECT_EQ(app::snapshot(folder).sha256, first);

    ::chmod(data.c_str(), 0600);
    const std::string permissions = app::snapshot(folder).sha256;
    EXPECT_NE(permissions, first);

    // The same five bytes in length and, after the chmod, the same permissions as before, so only
    // the content can change the digest.
    dir.createFile("home/Applications/Tool/share/data.txt", "DATA!");
    ::chmod(data.c_str(), 0600);
    const std::string content = app::snapshot(folder).sha256;
    EXPECT_NE(content, permissions);

    // One byte longer than the last content, again with the permissions held at 0600.
    dir.createFile("home/Applications/Tool/share/data.txt", "DATA!!");
    ::chmod(data.c_str(), 0600);
    EXPECT_NE(app::snapshot(folder).sha256, content);
}

TEST_F(CleanupApplications, CheckingAnApplicationKeepsItsLastUseEvidence) {
    const std::string image = makeAppImage("Editor.AppImage");
    const std::string folder = makeFolderApp("Tool");
    const std::string program = folder + "/bin/tool";
    const std::string desktop = folder + "/tool.desktop";
    // An access time this old would be renewed by an ordinary read even on a file system mounted
    // with relatime, so a check that fails to preserve it shows up.
    for (const std::string& path : {image, program, desktop})
        test::setAccessed(path, daysAgo(120));

    const auto metadata = CleanupDiscoveryMetadata::read(image);
    ASSERT_TRUE(metadata.lastUsedAt);
    EXPECT_DOUBLE_EQ(*metadata.lastUsedAt, daysAgo(120));
    // Only the program and the descriptor were dated, not the folder or its data file, so a
    // folder's last use comes from those files.
    EXPECT_EQ(CleanupDiscoveryMetadata::read(folder).lastUsedAt, daysAgo(120));
    // Nothing exists at this path, and the result is empty metadata, not an error.
    EXPECT_EQ(CleanupDiscoveryMetadata::read(dir / "home/other.txt"), CleanupDiscoveryMetadata{});

    ASSERT_TRUE(eligible(image));
    ASSERT_TRUE(eligible(folder));
    // Called for its reads, since the digest covers file contents; the results aren't needed.
    app::snapshot(image);
    app::snapshot(folder);
    for (const std::string& path : {image, program, desktop})
        EXPECT_DOUBLE_EQ(test::accessedAt(path), daysAgo(120)) << path;
}

} // namespace
} // namespace tamrel
