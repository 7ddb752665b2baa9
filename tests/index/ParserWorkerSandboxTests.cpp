/*
 * Runs real parser worker processes and checks how they are confined, from both sides: a probe
 * request makes the worker try forbidden actions and report the outcome line by line, while /proc
 * shows the process's privileges and priority from outside. Other tests go through TextExtractor,
 * which must refuse a file before a worker sees it, or fail when the limits are malformed. A
 * worker process exists only once a request has needed one, so tests that inspect its pid send a
 * request first.
 */
#include "TestParserWorker.h"
#include "common/UniqueFd.h"
#include "index/TextExtractor.h"
#include "platform/ParserWorker.h"
#include "platform/TestPdf.h"
#include "support/TempDir.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tamrel {
namespace {

using test::TempDir;

// With a null attribute, size 0 and the version flag, the call creates no ruleset and returns the
// supported Landlock version; without Landlock it returns -1.
bool kernelHasLandlock() {
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

// The value of one "Name:\tvalue" line of /proc/<pid>/status.
std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) {
            std::string value = line.substr(name.size() + 1);
            // The kernel puts a tab after the colon, which would spoil an exact comparison.
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    // Also the result when the process is gone, so a comparison fails with a readable value.
    return "(missing)";
}

// Field 19 of /proc/<pid>/stat: the nice value.
int niceValue(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 2 is the command name in parentheses and may itself hold spaces or parentheses, so
    // counting starts after the last one. Skipping ") " leaves field 3, the state, as the first
    // token.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // The body is empty because the condition does the reading: i = 3 reads field 3 and i = 19
    // leaves the nice value in field.
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    return std::stoi(field);
}

TEST(ParserWorkerSandboxTest, WhatAParserTakenOverWouldTryIsRefused) {
    TempDir dir;
    const std::string secret = dir.createFile("secret.txt", "private");
    ParserWorker worker(test::testParserWorker());
    // The probe is given a path to create and a file to read, both in a directory of this test.
    worker::Response response = worker.run(
        {"sandbox-probe", "probe", {{"outside", dir / "written.txt"}, {"secret", secret}}});
    ASSERT_EQ(response.status, "probed") << response.payload;
    for (const char* attempt : {"socket", "local socket", "write", "exec", "ptrace"})
        EXPECT_NE(response.payload.find(std::string(attempt) + " refused\n"), std::string::npos)
            << attempt << " in\n"
            << response.payload;
    // Checks the refused write on disk as well, not just by the worker's own report.
    EXPECT_FALSE(dir.exists("written.txt"));
    // The refused read depends on Landlock, so it is expected only where the kernel offers it; the
    // attempts above must be refused regardless.
    if (kernelHasLandlock()) {
        EXPECT_NE(response.payload.find("read refused\n"), std::string::npos) << response.payload;
    }
    // It printed on its standard output and the exchange went on undisturbed.
    EXPECT_EQ(worker.run({"no-such-operation", "x", {}}).status, worker::kStatusError);
}

// A parser taken over cannot reach another process through a descriptor's signals or a lease, nor
// lift its processor-time limit; what parsers need of the same calls still works.
TEST(ParserWorkerSandboxTest, SignalsThroughDescriptorsAndRaisedLimitsAreRefused) {
    TempDir dir;
    const std::string file = dir.createFile("leased.txt", "x");
    UniqueFd opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(opened);
    ParserWorker worker(test::testParserWorker());
    // The third argument hands over the open descriptor, giving the probe something to try its
    // descriptor calls on.
    worker::Response response =
        worker.run({"sandbox-probe", "probe", {{"outside", dir / "written.txt"}, {"secret", file}}},
                   {}, opened.get());
    ASSERT_EQ(response.status, "probed") << response.payload;
    std::vector<std::string> refused = {"signal owner",
                                        "signal owner ex",
                                        "signal choice",
                                        "asynchronous input",
                                        "lease",
                                        "signal another process",
                                        "unlimited processor time",
                                        "raise processor time",
                                        "raise processor time of a process",
                                        "raise open files"};
    // The newline in front ties each name to the start of a line, so the end of a longer name
    // cannot match.
    for (const std::string& attempt : refused)
        EXPECT_NE(response.payload.find("\n" + attempt + " refused\n"), std::string::npos)
            << attempt << " in\n"
            << response.payload;
    for (const char* attempt : {"nonblocking input", "descriptor flags", "lower processor time"})
        EXPECT_NE(response.payload.find(std::string("\n") + attempt + " allowed\n"),
                  std::string::npos)
            << attempt << " in\n"
            << response.payload;
}

// A worker whose processor time over its life is nearly spent is replaced before a request, and
// the request is answered by the fresh one instead of failing.
TEST(ParserWorkerSandboxTest, SpentWorkerIsReplacedAndTheRequestStillAnswered) {
    TempDir dir;
    // Not a PDF but a marker that makes the test worker burn processor time.
    const std::string burner = dir.createFile("burn.pdf", "TAMREL-WORKER-TEST:burn");
    const std::string pdf = dir.createFile("a.pdf", test::makePdf({{"words"}}));
    ParserWorkerOptions options = test::testParserWorker();
    options.cpuSeconds = 1;
    options.cpuCeilingSeconds = 2; // after the burner, no room for another request
    ParserWorker worker(options);
    // Each call opens the file anew, and the descriptor closes when the lambda returns, after run
    // has its answer.
    const auto send = [&](const std::string& path) {
        UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        return worker.run({"pdf-text", path, {}}, {}, file.get());
    };
    EXPECT_EQ(send(burner).status, "invalid");
    // Must be read before the next request, which replaces the process.
    const pid_t spent = worker.pid();
    worker::Response response = send(pdf);
    EXPECT_EQ(response.status, "complete") << response.payload;
    EXPECT_NE(response.payload.find("words"), std::string::npos);
    EXPECT_NE(worker.pid(), spent);
}

TEST(ParserWorkerSandboxTest, RunningWorkerHasNoPrivilegesAndALowerPriority) {
    ParserWorker worker(test::testParserWorker());
    // An unknown operation is enough to start the process, and its error answer leaves it running
    // for the checks below.
    ASSERT_EQ(worker.run({"no-such-operation", "x", {}}).status, worker::kStatusError);
    ASSERT_GT(worker.pid(), 0);
    EXPECT_EQ(statusField(worker.pid(), "NoNewPrivs"), "1");
    // Mode 2 means that a seccomp filter is installed; the capability masks below are all zero
    // bits, so none is held.
    EXPECT_EQ(statusField(worker.pid(), "Seccomp"), "2");
    EXPECT_EQ(statusField(worker.pid(), "CapEff"), "0000000000000000");
    EXPECT_EQ(statusField(worker.pid(), "CapPrm"), "0000000000000000");
    // A higher nice value means a lower priority.
    EXPECT_GE(niceValue(worker.pid()), 10);
}

TEST(ParserWorkerSandboxTest, MalformedLimitRefusesToParseRatherThanRunUnlimited) {
    TempDir dir;
    const std::string pdf = dir.createFile("a.pdf", test::makePdf({{"words"}}));
    struct Case {
        unsigned cpuSeconds;
        std::uint64_t addressSpaceBytes;
    };
    // Each row pairs one malformed limit with an ordinary one: no processor time, a single byte of
    // address space, or 100,000 seconds.
    for (const Case& c : {Case{0, 4ull << 30}, Case{60, 1}, Case{100'000, 4ull << 30}}) {
        ParserWorkerOptions options = test::testParserWorker();
        options.cpuSeconds = c.cpuSeconds;
        options.addressSpaceBytes = c.addressSpaceBytes;
        TextExtractor extractor(options);
        try {
            extractor.extract(pdf, FileKind::pdf, 100);
            FAIL() << "a worker with a malformed limit must not parse";
        } catch (const ParserWorkerError& error) {
            // Only the start of the sentence is compared; the full message is printed if it
            // differs.
            EXPECT_TRUE(
                std::string(error.what()).starts_with("The file parser could not be secured"))
                << error.what();
        }
    }
}

TEST(ParserWorkerSandboxTest, OnlyTheRegularFileTheWalkSawIsHandedOver) {
    TempDir dir;
    const std::string pdf = dir.createFile("real.pdf", test::makePdf({{"words"}}));
    const std::string fifo = dir / "pipe.pdf";
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.createSymlink("link.pdf", pdf);
    struct stat info {};
    ASSERT_EQ(::stat(pdf.c_str(), &info), 0);

    TextExtractor extractor(test::testParserWorker());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(extractor.extract(fifo, FileKind::pdf, 10), ParserWorkerError);
    EXPECT_THROW(extractor.extract(link, FileKind::pdf, 10), std::system_error);
    // A pipe or link never reaches the worker, so it cannot hold it for its time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // No process was started for either refused path.
    EXPECT_EQ(extractor.worker().pid(), -1);

    // Device and inode name the file itself, whatever its path later points to. They were taken
    // before the rename below.
    const FileIdentity walked{info.st_dev, info.st_ino};
    EXPECT_EQ(extractor.extract(pdf, FileKind::pdf, 10, {}, walked).status,
              ContentStatus::pdfIndexed);
    // The same name now holds another file.
    ASSERT_EQ(
        ::rename(dir.createFile("other.pdf", test::makePdf({{"other"}})).c_str(), pdf.c_str()), 0);
    // Both files existed at once before the rename, so their inodes differ for certain; deleting
    // the first and creating the second could have reused the number.
    try {
        extractor.extract(pdf, FileKind::pdf, 10, {}, walked);
        FAIL() << "a replaced file must be refused";
    } catch (const ParserWorkerError& error) {
        EXPECT_STREQ(error.what(), "The file was replaced while it was being indexed.");
    }
}

} // namespace
} // namespace tamrel
