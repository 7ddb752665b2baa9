#include "TestParserWorker.h"
#include "common/UniqueFd.h"
#include "desktop/TestPng.h"
#include "index/TextExtractor.h"
#include "platform/ParserWorker.h"
#include "platform/TestImage.h"
#include "platform/TestPdf.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace tamrel {
namespace {

using test::TempDir;

// Which of the parsers' heavy libraries the process has mapped, and which of libvips's own loader
// modules: its HEIF loader is wanted, its ImageMagick loader (refused for untrusted input anyway)
// is not.
std::set<std::string> mappedParserLibraries(pid_t pid) {
    std::set<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* library :
             {"libpoppler", "libvips", "libtesseract", "vips-heif", "vips-magick"})
            if (line.find(std::string("/") + library) != std::string::npos)
                found.insert(library);
    return found;
}

worker::Response sendFile(ParserWorker& worker, const worker::Request& request,
                          const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(file) << path;
    return worker.run(request, {}, file.get());
}

// A worker maps the libraries of the families it was asked to read and no others: starting one
// costs nothing of the parsers', and one that only reads PDFs never maps the picture libraries.
TEST(ParserWorkerModulesTest, AWorkerMapsOnlyTheLibrariesItsRequestsNeed) {
    TempDir dir;
    const std::string pdf = dir.createFile("letter.pdf", test::makePdf({{"words"}}));
    const std::string upperPdf = dir.createFile("SCAN.PDF", test::makePdf({{"words"}}));
    const std::string png = dir / "wide.png";
    test::writeTestPng(png, 40, 20);
    const std::string sign = dir / "sign.png";
    test::writeTextImage(sign, "Boarding");

    struct Case {
        worker::Request request;
        std::string file;
        std::string status;
        std::set<std::string> mapped;
    };
    const std::vector<Case> cases = {
        {{"no-such-operation", "x", {}}, "", worker::kStatusError, {}},
        {{"pdf-text", pdf, {}}, pdf, "complete", {"libpoppler"}},
        {{"thumbnail", pdf, {{"pixels", "32"}}}, pdf, "image", {"libpoppler"}},
        {{"thumbnail", upperPdf, {{"pixels", "32"}}}, upperPdf, "image", {"libpoppler"}},
        {{"thumbnail", png, {{"pixels", "32"}}}, png, "image", {"libvips", "vips-heif"}},
        {{"image-text", sign, {}}, sign, "text", {"libvips", "vips-heif", "libtesseract"}},
    };
    for (const Case& step : cases) {
        ParserWorker worker(test::testParserWorker());
        const worker::Response response = step.file.empty()
                                              ? worker.run(step.request)
                                              : sendFile(worker, step.request, step.file);
        EXPECT_EQ(response.status, step.status)
            << step.request.operation << " " << step.file << ": " << response.payload;
        ASSERT_GT(worker.pid(), 0);
        EXPECT_EQ(mappedParserLibraries(worker.pid()), step.mapped)
            << step.request.operation << " " << step.file;
    }

    // One worker asked for every family keeps each module once loaded and answers from all.
    ParserWorker worker(test::testParserWorker());
    EXPECT_EQ(sendFile(worker, {"pdf-text", pdf, {}}, pdf).status, "complete");
    EXPECT_EQ(sendFile(worker, {"image-text", sign, {}}, sign).status, "text");
    EXPECT_EQ(sendFile(worker, {"pdf-text", pdf, {}}, pdf).status, "complete");
    EXPECT_EQ(mappedParserLibraries(worker.pid()),
              (std::set<std::string>{"libpoppler", "libvips", "vips-heif", "libtesseract"}));
}

// A worker installed without its modules fails the requests that need them with a short sentence
// that names the missing reader and never the folder it was looked for in (the sentence becomes
// the status of every such file), and goes on answering.
TEST(ParserWorkerModulesTest, AMissingModuleFailsItsRequestsAndTheWorkerGoesOn) {
    TempDir dir;
    const std::string lonely = dir / "tamrel-parser-worker";
    std::filesystem::copy_file(TAMREL_PARSER_WORKER_PATH, lonely);
    const std::string pdf = dir.createFile("letter.pdf", test::makePdf({{"words"}}));
    const std::string sign = dir / "sign.png";
    test::writeTextImage(sign, "Boarding");

    ParserWorkerOptions options = test::testParserWorker();
    options.executable = lonely;
    ParserWorker worker(options);
    const struct {
        worker::Request request;
        std::string file;
        std::string sentence;
    } cases[] = {
        {{"pdf-text", pdf, {}}, pdf, "The PDF reader is not installed."},
        {{"thumbnail", pdf, {{"pixels", "32"}}}, pdf, "The PDF reader is not installed."},
        {{"thumbnail", sign, {{"pixels", "32"}}}, sign, "The picture reader is not installed."},
        {{"image-text", sign, {}}, sign, "Text recognition is not installed."},
        {{"pdf-text", pdf, {}}, pdf, "The PDF reader is not installed."},
    };
    pid_t pid = 0;
    for (const auto& step : cases) {
        const worker::Response response = sendFile(worker, step.request, step.file);
        EXPECT_EQ(response.status, worker::kStatusError) << step.request.operation;
        EXPECT_EQ(response.payload, step.sentence) << step.request.operation;
        // The same worker answers every request.
        if (pid == 0)
            pid = worker.pid();
        EXPECT_EQ(worker.pid(), pid);
    }

    TextExtractor extractor(options);
    try {
        extractor.extract(pdf, FileKind::pdf, 100);
        FAIL() << "a PDF without its reader must fail";
    } catch (const ParserWorkerError& error) {
        EXPECT_STREQ(error.what(), "The PDF reader is not installed.");
    }
}

} // namespace
} // namespace tamrel
