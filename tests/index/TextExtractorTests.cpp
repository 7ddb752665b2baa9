/*
 * Writes files into temporary directories, passes them to a TextExtractor and compares the content
 * and status that come back, then drives its worker process into crashes, hangs and odd answers.
 * The caller states path, kind and size, and byte limits go by the stated size, so tiny files can
 * stand for huge ones. Files beginning with TAMREL-WORKER-TEST: name a failure for the worker to
 * act out, which the options from testParserWorker() enable. Some outcomes are a status and others
 * an exception, and the tests fix which is which.
 */
#include "TestParserWorker.h"
#include "common/Cancelled.h"
#include "common/Unicode.h"
#include "desktop/TestPng.h"
#include "index/IntelligenceError.h"
#include "index/TextExtractor.h"
#include "parsers/PdfText.h"
#include "platform/TestImage.h"
#include "platform/TestPdf.h"
#include "support/AsNobody.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tamrel {
namespace {

using test::TempDir;

TEST(TextExtractorTest, KindsWithoutTextAreNeverOpened) {
    TextExtractor extractor(test::testParserWorker());
    // The path does not exist, so the expected answer can only come from the kind.
    for (FileKind kind : {FileKind::video, FileKind::audio, FileKind::archive,
                          FileKind::application, FileKind::folder, FileKind::other})
        EXPECT_EQ(extractor.extract("/nonexistent/file", kind, 10),
                  (ExtractedText{"", ContentStatus::metadataOnly}));
}

TEST(TextExtractorTest, PlainTextFormatsAndLimits) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string data;
        std::int64_t size; // as the scan passes it; -1: the data's size
        ExtractedText expected;
    };
    // As many bytes as a text file may have, used after the table for the case that sits on the
    // limit.
    const std::string exact(kMaxTextFileSize, 'a');
    // Extensions match in either case (NOTES.TXT), but names without one match only as spelled
    // here: Makefile is read while makefile stays pending. Data with a zero byte is built with an
    // explicit length, because a plain literal would end at the first zero.
    const Case cases[] = {
        {"report.docx", "words", -1, {"", ContentStatus::formatPending}},
        {"report.docx", "", 50'000'000, {"", ContentStatus::formatPending}},
        {"NOTES.TXT", "hello", -1, {"hello", ContentStatus::textIndexed}},
        {"Makefile", "all:", -1, {"all:", ContentStatus::textIndexed}},
        {"README", "read me", -1, {"read me", ContentStatus::textIndexed}},
        {"makefile", "all:", -1, {"", ContentStatus::formatPending}},
        {"Readme", "x", -1, {"", ContentStatus::formatPending}},
        {"big.txt", "small really", kMaxTextFileSize + 1, {"", ContentStatus::textTooLarge}},
        {"nul.txt", std::string("a\0b", 3), -1, {"", ContentStatus::notUtf8}},
        {"utf16.txt", std::string("\xFF\xFEh\0i\0", 6), -1, {"", ContentStatus::notUtf8}},
        {"latin1.csv", "caf\xE9", -1, {"", ContentStatus::notUtf8}},
        {"accents.md", "café ✓", -1, {"café ✓", ContentStatus::textIndexed}},
    };
    TextExtractor extractor(test::testParserWorker());
    for (const Case& c : cases) {
        const std::string path = dir.createFile(c.name, c.data);
        // With -1, "hello" is passed as 5 bytes. big.txt holds 12 bytes but is passed as
        // kMaxTextFileSize + 1, which shows that the stated size decides and not the one on disk.
        const std::int64_t size = c.size < 0 ? static_cast<std::int64_t>(c.data.size()) : c.size;
        EXPECT_EQ(extractor.extract(path, FileKind::document, size), c.expected) << c.name;
    }
    const std::string exactPath = dir.createFile("exact.log", exact);
    // Exactly at the byte limit the file is still read (and then cut at the character limit).
    EXPECT_EQ(extractor.extract(exactPath, FileKind::document, kMaxTextFileSize).status,
              ContentStatus::textTruncated);
}

TEST(TextExtractorTest, CharacterLimitCountsUserPerceivedCharacters) {
    TempDir dir;
    // "e" + combining acute accent: one character of three bytes.
    std::string accented;
    // The text ends up with kTextCharacterLimit characters but three times as many bytes and twice
    // as many code points, so a limit that counted either of those would cut it.
    for (std::size_t i = 0; i < kTextCharacterLimit; ++i)
        accented += "e\xCC\x81";
    const std::string whole = dir.createFile("whole.txt", accented);
    const std::string longer = dir.createFile("longer.txt", accented + "x");
    TextExtractor extractor(test::testParserWorker());
    // The stated 1000 is not the real size. It only has to be under the byte limit, so that the
    // character limit alone decides the result.
    ExtractedText first = extractor.extract(whole, FileKind::document, 1000);
    EXPECT_EQ(first.status, ContentStatus::textIndexed);
    EXPECT_EQ(first.content, accented);
    // One "x" more makes the text one character too long. The cut must give back exactly the
    // accented text, with the last "e" still joined to its accent. Passing FileKind::code also
    // shows that code files share this limit.
    ExtractedText second = extractor.extract(longer, FileKind::code, 1000);
    EXPECT_EQ(second.status, ContentStatus::textTruncated);
    EXPECT_EQ(second.content, accented);
}

TEST(TextExtractorTest, UnreadableTextFileThrows) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The file is made and locked before the change of user, while the test can still write here.
    // The directory was opened to 0755 so that the other user can reach the file and is stopped by
    // the file's own mode.
    const std::string path = dir.createFile("locked.txt", "secret-free");
    ::chmod(path.c_str(), 0);
    // Root reads files whatever their mode, so the check means something only as an ordinary user.
    // Where that switch cannot be made, the test is skipped and not failed.
    test::AsNobody nobody;
    if (!nobody.possible())
        GTEST_SKIP() << test::AsNobody::kUnavailable;
    TextExtractor extractor(test::testParserWorker());
    // A file that cannot be read is an exception, unlike unsuitable content, which is a status.
    EXPECT_THROW(extractor.extract(path, FileKind::document, 11), std::system_error);
}

TEST(TextExtractorTest, PdfsAreReadInTheWorker) {
    TempDir dir;
    TextExtractor extractor(test::testParserWorker());
    // The outer list holds pages and each inner list the lines of one page, so this is one page
    // with one line.
    const std::string pdf = dir.createFile("a.pdf", test::makePdf({{"Lease agreement"}}));
    ExtractedText text = extractor.extract(pdf, FileKind::pdf, 100);
    EXPECT_EQ(text.status, ContentStatus::pdfIndexed);
    EXPECT_NE(text.content.find("Lease agreement"), std::string::npos);

    // Two pages without any lines: a valid document with nothing to index has its own status and
    // does not throw.
    const std::string blank = dir.createFile("blank.pdf", test::makePdf({{}, {}}));
    EXPECT_EQ(extractor.extract(blank, FileKind::pdf, 100).status, ContentStatus::pdfNoText);

    // The second argument sets a password. A locked document is an expected outcome, so it gives a
    // status with empty content.
    const std::string locked = dir.createFile("locked.pdf", test::makePdf({{"x"}}, "pw"));
    EXPECT_EQ(extractor.extract(locked, FileKind::pdf, 100),
              (ExtractedText{"", ContentStatus::pdfEncrypted}));

    // Limits go by the size given, before anything is opened.
    EXPECT_EQ(extractor.extract(pdf, FileKind::pdf, kMaxPdfFileSize + 1),
              (ExtractedText{"", ContentStatus::pdfTooLarge}));
    // The limit is inclusive: a stated size equal to it still gets the file read.
    EXPECT_EQ(extractor.extract(pdf, FileKind::pdf, kMaxPdfFileSize).status,
              ContentStatus::pdfIndexed);

    // The start looks like a PDF but no document follows, so the failure has to come from parsing.
    // 15 is the real length.
    const std::string junk = dir.createFile("junk.pdf", "%PDF-1.4 broken");
    try {
        extractor.extract(junk, FileKind::pdf, 15);
        FAIL() << "an invalid PDF must throw";
    } catch (const IntelligenceError& error) {
        EXPECT_STREQ(error.what(), "Folder is unavailable: Invalid PDF");
    }
}

TEST(TextExtractorTest, ImagesAreRecognisedInTheWorker) {
    TempDir dir;
    TextExtractor extractor(test::testParserWorker());
    const std::string image = dir / "sign.png";
    test::writeTextImage(image, "Boarding pass");
    // The status is compared with its full wording and not with a constant, so a change to the
    // sentence shows up here.
    ExtractedText text = extractor.extract(image, FileKind::image, 1000);
    EXPECT_EQ(text.status, std::string("Tesseract OCR \u2014 verify against original"));
    // Recognition may get the case of a letter wrong, so the text is lowercased before the search.
    EXPECT_NE(unicode::lowercased(text.content).find("boarding"), std::string::npos);

    const std::string blank = dir / "blank.png";
    // black() gives zeros and invert() turns them into 255, which makes a plain white picture
    // without any text.
    vips::VImage::black(200, 100).invert().cast(VIPS_FORMAT_UCHAR).write_to_file(blank.c_str());
    EXPECT_EQ(extractor.extract(blank, FileKind::image, 1000),
              (ExtractedText{"", ContentStatus::ocrNoText}));

    // This is the picture that was read successfully above, so only the stated size can cause the
    // refusal.
    EXPECT_EQ(extractor.extract(image, FileKind::image, kMaxImageFileSize + 1),
              (ExtractedText{"", ContentStatus::imageTooLarge}));

    // The name and the kind promise a picture, but the 12 bytes are plain text. That is an error
    // and not a status such as ocrNoText.
    const std::string junk = dir.createFile("junk.jpg", "not an image");
    try {
        extractor.extract(junk, FileKind::image, 12);
        FAIL() << "an undecodable image must throw";
    } catch (const IntelligenceError& error) {
        EXPECT_STREQ(error.what(), "Folder is unavailable: Invalid image");
    }
}

// Little-endian fields for the picture headers below.
std::string le16(unsigned value) {
    // The low byte comes first: 54 is 0x36 and gives 36 00. The braces build a string of exactly
    // two bytes, zeros included.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
std::string le32(std::uint32_t value) {
    // The low half comes first: 2835 is 0x0B13 and gives 13 0B 00 00.
    return le16(value & 0xFFFF) + le16(value >> 16);
}

// A 2 × 2 picture's BITMAPINFOHEADER and 24-bit rows (each padded to four bytes).
std::string extractorBitmapInfo(int height, int bits) {
    // The fields add up to the 40 bytes that the first one states: three of four bytes, two of
    // two, then six of four. Width is fixed at 2, while height and bits vary because the icon
    // below needs other values than the bitmap.
    return le32(40) + le32(2) + le32(static_cast<std::uint32_t>(height)) + le16(1) + le16(bits) +
           le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
}

// A JPEG whose frame header claims `width` × `height` pixels, with no pixel data behind it.
std::string extractorJpegHeader(unsigned width, unsigned height) {
    // JPEG stores the high byte first, the reverse of le16: 60,000 is 0xEA60 and gives EA 60.
    const auto be16 = [](unsigned value) {
        return std::string{static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
    };
    std::string jpeg("\xFF\xD8", 2);
    // Baseline frame: 8-bit samples, one grey component.
    jpeg += std::string("\xFF\xC0", 2) + be16(11) + '\x08' + be16(height) + be16(width) +
            std::string("\x01\x01\x11\x00", 4);
    // Segment lengths count their own two bytes: 2 + 6 = 8 here, and 2 + 1 + 2 + 2 + 4 = 11 for
    // the frame above. A wrong length would make the file broken and no longer merely too large.
    jpeg += std::string("\xFF\xDA", 2) + be16(8) + std::string("\x01\x01\x00\x00\x3F\x00", 6);
    // The end marker follows the scan header directly, so there are no samples to decode.
    return jpeg + std::string("\xFF\xD9", 2);
}

// Pictures of kinds Tamrel does not read, and ones of kinds it reads with more pixels than may be
// decoded (small files whose headers claim 100,000 × 100,000 or 60,000 × 60,000): each is said
// for what it is at once, without an error, and never decoded until the worker's time runs out.
// A broken picture of a kind it reads stays an error.
TEST(TextExtractorTest, PicturesOfKindsTamrelDoesNotReadAreSaidSoWithoutAnError) {
    TempDir dir;
    ParserWorkerOptions options = test::testParserWorker();
    // Bounds how long a picture that gets decoded after all can hold up the test, since the wait
    // then ends in an exception.
    options.timeoutSeconds = 30;
    TextExtractor extractor(options);
    std::string header;
    // Width and height, then five bytes for depth, colour type, compression, filter and
    // interlacing: the 13 bytes of a PNG header chunk.
    test::putBigEndian(header, 100'000);
    test::putBigEndian(header, 100'000);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    // Seven bytes of image data stand behind a claim of 10,000,000,000 pixels.
    const std::string bomb =
        "\x89PNG\r\n\x1a\n" + test::pngChunk("IHDR", header) +
        test::pngChunk("IDAT", std::string("\x78\x01\x01\x00\x00\xff\xff", 7)) +
        test::pngChunk("IEND", "");
    // Sixteen bytes fit both pictures: two bitmap rows of 6 bytes padded to 8, and two icon rows
    // of two 4-byte pixels.
    const std::string rows(16, '\x7f');
    // The file header takes 14 bytes and the information header 40, so the pixels start at 54 and
    // the file is 70 bytes long.
    const std::string bmp =
        "BM" + le32(54 + 16) + le32(0) + le32(54) + extractorBitmapInfo(2, 24) + rows;
    // The directory takes 6 bytes and its one entry 16, hence the image offset of 22. The height
    // is given as 4 for a 2-pixel icon because it counts the colour rows and the mask rows
    // together. The last 8 bytes are the mask, two rows padded to four bytes.
    const std::string icon = le16(0) + le16(1) + le16(1) + std::string("\x02\x02\x00\x00", 4) +
                             le16(1) + le16(32) + le32(40 + 16 + 8) + le32(22) +
                             extractorBitmapInfo(4, 32) + rows + std::string(8, '\0');
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                            "height=\"10\"><text y=\"8\">hi</text></svg>";
    // wide.jpg claims only 600,000 pixels in total, so its refusal shows that a single side has a
    // limit too. The bombs exceed any such limit on both sides.
    const struct {
        const char* name;
        std::string bytes;
        const char* status;
    } pictures[] = {
        {"bomb.png", bomb, ContentStatus::imageTooManyPixels},
        {"wide.jpg", extractorJpegHeader(60'000, 10), ContentStatus::imageTooManyPixels},
        {"bomb.jpg", extractorJpegHeader(60'000, 60'000), ContentStatus::imageTooManyPixels},
        {"small.bmp", bmp, ContentStatus::imageUnsupported},
        {"icon.ico", icon, ContentStatus::imageUnsupported},
        {"drawing.svg", svg, ContentStatus::imageUnsupported},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const ExtractedText text =
            extractor.extract(dir.createFile(picture.name, picture.bytes), FileKind::image, 100);
        EXPECT_EQ(text.status, picture.status);
        EXPECT_EQ(text.content, "");
    }
    // The signature is right and the rest is junk. Because PNG is a kind that is read, this must
    // be reported as invalid and not as unsupported.
    try {
        extractor.extract(dir.createFile("broken.png", "\x89PNG\r\n\x1a\njunk"), FileKind::image,
                          12);
        FAIL() << "a broken picture must be an error";
    } catch (const IntelligenceError& error) {
        EXPECT_STREQ(error.what(), "Folder is unavailable: Invalid image");
    }
}

TEST(ParserWorkerRecoveryTest, CrashAndTimeoutFailOnlyThatFileAndTheWorkerRestarts) {
    TempDir dir;
    ParserWorkerOptions options = test::testParserWorker();
    // Long enough for a worker at its lower priority to start on a busy machine.
    options.timeoutSeconds = 5;
    TextExtractor extractor(options);
    const std::string good = dir.createFile("good.pdf", test::makePdf({{"Still readable"}}));
    const std::string crash = dir.createFile("crash.pdf", "TAMREL-WORKER-TEST:crash");
    const std::string hang = dir.createFile("hang.pdf", "TAMREL-WORKER-TEST:hang");

    // Starts the worker, so that there is a process id to compare with after the crash.
    ASSERT_EQ(extractor.extract(good, FileKind::pdf, 10).status, ContentStatus::pdfIndexed);
    const pid_t first = extractor.worker().pid();
    try {
        extractor.extract(crash, FileKind::pdf, 10);
        FAIL() << "a crash must throw";
    } catch (const ParserWorkerError& error) {
        EXPECT_NE(std::string(error.what()).find("stopped unexpectedly"), std::string::npos)
            << error.what();
    }
    // After the crash no worker is left, and none is started until the next extraction asks for
    // one.
    EXPECT_EQ(extractor.worker().pid(), -1);
    EXPECT_EQ(extractor.extract(good, FileKind::pdf, 10).status, ContentStatus::pdfIndexed);
    // A different id proves that the good file was read by a new process.
    EXPECT_NE(extractor.worker().pid(), first);

    try {
        // The kind comes from the argument and not from the .pdf name, so this sends an image
        // request and covers the timeout for that kind as well. The sentence expected below
        // contains the 5 seconds set above.
        extractor.extract(hang, FileKind::image, 10);
        FAIL() << "a hang must throw";
    } catch (const ParserWorkerError& error) {
        EXPECT_STREQ(error.what(), "The file parser did not finish within 5 seconds.");
    }
    EXPECT_EQ(extractor.extract(good, FileKind::pdf, 10).status, ContentStatus::pdfIndexed);
}

// A worker taken over answers as it likes: the application bounds and checks what it accepts, and
// the next file is read by a worker as usual.
TEST(ParserWorkerRecoveryTest, AnswersOutsideTheApplicationsBoundsAreRefusedOrCut) {
    TempDir dir;
    TextExtractor extractor(test::testParserWorker());
    const std::string good = dir.createFile("good.pdf", test::makePdf({{"Still readable"}}));
    const ExtractedText flooded = extractor.extract(
        dir.createFile("flood.pdf", "TAMREL-WORKER-TEST:flood-text"), FileKind::pdf, 10);
    // The flood is not an error: the text is accepted but cut to 200,000 bytes.
    EXPECT_EQ(flooded.content.size(), 200'000u);
    struct Case {
        const char* hook;
        const char* sentence;
    };
    // The first two answers are refused with the same sentence, while a status that is merely
    // unknown gets a sentence of its own.
    for (const Case& c :
         {Case{"bad-error", "The file parser sent an answer Tamrel does not accept."},
          Case{"long-status", "The file parser sent an answer Tamrel does not accept."},
          Case{"odd-status", "The file parser gave an answer Tamrel does not know."}}) {
        SCOPED_TRACE(c.hook);
        const std::string file = dir.createFile(std::string(c.hook) + ".pdf",
                                                std::string("TAMREL-WORKER-TEST:") + c.hook);
        try {
            extractor.extract(file, FileKind::pdf, 10);
            // Unlike FAIL(), this does not leave the test, so the remaining hooks still run.
            ADD_FAILURE() << "accepted";
        } catch (const ParserWorkerError& error) {
            EXPECT_STREQ(error.what(), c.sentence);
        }
        EXPECT_EQ(extractor.extract(good, FileKind::pdf, 10).status, ContentStatus::pdfIndexed);
    }
}

TEST(ParserWorkerRecoveryTest, ProcessorTimeLimitStopsASpinningParser) {
    TempDir dir;
    ParserWorkerOptions options = test::testParserWorker();
    // Limits processor time, which is separate from timeoutSeconds. The message must name
    // processor time, so that a stop by the ordinary timeout would not pass.
    options.cpuSeconds = 1;
    TextExtractor extractor(options);
    const std::string spin = dir.createFile("spin.pdf", "TAMREL-WORKER-TEST:spin");
    try {
        extractor.extract(spin, FileKind::pdf, 10);
        FAIL() << "a spinning parser must be stopped";
    } catch (const ParserWorkerError& error) {
        EXPECT_NE(std::string(error.what()).find("processor time"), std::string::npos)
            << error.what();
    }
}

// Waits until a child process of this one has `path` open; false after ten seconds.
bool aChildHolds(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string self = std::to_string(::getpid());
    // Links under /proc point to resolved paths, so a temporary directory reached through a
    // symbolic link would never match unless it is resolved here too.
    const fs::path wanted = fs::weakly_canonical(path);
    const auto held = [&] {
        std::error_code error;
        // Processes can end during the walk. With the error code, a directory that cannot be
        // opened gives an empty loop and not an exception.
        for (const auto& process : fs::directory_iterator("/proc", error)) {
            std::ifstream stat(process.path() / "stat");
            std::string line;
            // Entries that are not processes have no such file and are passed over. The last
            // parenthesis is searched for because a process name may itself contain one: from "12
            // (a) b) S 7" the rest is " S 7".
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
                continue;
            // After the name in parentheses come the state and the parent's id.
            std::istringstream rest(line.substr(line.rfind(')') + 1));
            std::string state, parent;
            if (!(rest >> state >> parent) || parent != self)
                continue;
            for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", error))
                if (fs::read_symlink(descriptor.path(), error) == wanted)
                    return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (held())
            return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(ParserWorkerRecoveryTest, StopRequestEndsAWaitWithCancelled) {
    TempDir dir;
    TextExtractor extractor(test::testParserWorker());
    const std::string hang = dir.createFile("hang.pdf", "TAMREL-WORKER-TEST:hang");
    std::stop_source source;
    std::thread stopper([&] {
        // The stop comes while the extractor waits: once the worker holds the file.
        EXPECT_TRUE(aChildHolds(hang)) << "the worker never got the file";
        // Reached even when the check above fails, because EXPECT_TRUE does not return. Otherwise
        // the extractor would go on waiting without a stop.
        source.request_stop();
    });
    EXPECT_THROW(extractor.extract(hang, FileKind::pdf, 10, source.get_token()), Cancelled);
    // The thread must be joined before it is destroyed, or the program would terminate.
    stopper.join();
    // The worker was still busy with the file, so a cancelled wait leaves no worker behind.
    EXPECT_EQ(extractor.worker().pid(), -1);
}

TEST(ParserWorkerRecoveryTest, UnknownOperationIsAnErrorResponseAndTheWorkerStays) {
    // Uses the worker directly, because the extractor chooses the operation itself and could not
    // send an unknown one.
    ParserWorker worker(test::testParserWorker());
    worker::Response response = worker.run({"no-such-operation", "/x", {}});
    EXPECT_EQ(response.status, worker::kStatusError);
    EXPECT_EQ(response.payload,
              "The file parser does not know the operation \"no-such-operation\".");
    const pid_t pid = worker.pid();
    EXPECT_GT(pid, 0);
    EXPECT_EQ(worker.run({"pdf-text", "/nonexistent.pdf", {}}).status, "invalid");
    // Neither the unknown operation nor the missing file cost the process: both were answered, so
    // the same worker carries on.
    EXPECT_EQ(worker.pid(), pid);
}

TEST(ParserWorkerRecoveryTest, MissingWorkerExecutableIsAFileFailure) {
    TempDir dir;
    ParserWorkerOptions options;
    // Building the extractor with this path does not fail. The error appears at the first
    // extraction, with the same type as a crash.
    options.executable = dir / "no-such-worker";
    TextExtractor extractor(options);
    const std::string pdf = dir.createFile("a.pdf", test::makePdf({{"x"}}));
    EXPECT_THROW(extractor.extract(pdf, FileKind::pdf, 10), ParserWorkerError);
}

} // namespace
} // namespace tamrel
