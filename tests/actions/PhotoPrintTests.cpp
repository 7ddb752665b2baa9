/*
 * These tests write real encoded pictures into a temporary folder, build index records for them
 * from the file system, and pass those to the similar photo scanner. They climb from single checks
 * to the whole run: whether a record is eligible, whether one file yields a print, then what a
 * scan groups, counts and reports as progress, and last how a cancelled caller is answered.
 * Decoding is handed in as a function, so nearly all of them decode in the test process, and the
 * final test checks that the parser worker gives the same prints. The vips runtime has to be
 * started before a picture is made, which the fixture does once for the suite.
 */
#include "actions/SimilarPhotoScanner.h"
#include "actions/SimilarPhotos.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "parsers/PhotoDecoder.h"
#include "parsers/VipsRuntime.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips8>

using namespace tamrel;
using tamrel::test::TempDir;

namespace {

// Decodes in the test process, so a test sees the decoder's own result without the worker.
PhotoDecoding inProcessPhotoDecoding() {
    return [](std::span<const std::uint8_t> bytes, const std::string&,
              std::stop_token) -> std::optional<PhotoRaster> { return decodePhoto(bytes); };
}

// This is 30 * 1024 * 1024 bytes. The scan tests leave it out and rely on the limit in the
// scanner's options instead.
constexpr std::int64_t kMaximumBytes = 31'457'280;

// Returns the whole encoded file as a string; the suffix picks the format, as in ".png". vips
// allocates the buffer and leaves it to the caller, so it is copied first and then released with
// g_free, the counterpart of the allocator vips uses.
std::string encoded(const vips::VImage& image, const char* suffix) {
    void* buffer = nullptr;
    std::size_t size = 0;
    image.write_to_buffer(suffix, &buffer, &size);
    std::string bytes(static_cast<char*>(buffer), size);
    g_free(buffer);
    return bytes;
}

// A picture of a few shapes on a gradient; each `variant` is a different picture.
vips::VImage scene(int variant, int width = 400, int height = 300) {
    // The shapes come from a small generator seeded by the variant, so a given variant and size
    // give the same picture on each run. The + 1 keeps variant 0 from starting at a zero state,
    // and unsigned arithmetic lets the products wrap without undefined behaviour.
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(variant + 1);
    auto next = [&](int limit) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so the lowest eight are
        // dropped. The remaining 24 bits fit an int, and the result lies between 0 and limit - 1.
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(limit));
    };
    vips::VImage xy = vips::VImage::xyz(width, height);
    // Odd variants brighten from left to right and even ones from top to bottom, in both cases
    // from 0 to just under 200 whatever the size.
    vips::VImage ramp = variant % 2 ? xy[0] * (200.0 / width) : xy[1] * (200.0 / height);
    // Three factors turn the single-band ramp into three colour bands. The first band can reach
    // nearly 200 + 10 + 79 = 289, which the cast clips to 255. The copy into memory is needed
    // because the drawing below changes pixels in place.
    vips::VImage image = ramp.linear({1.0, 0.8, 0.5}, {10.0 + next(80), 30.0, 60.0 + next(80)})
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy_memory();
    // Bands computed from coordinates carry no colour meaning of their own, so the image is marked
    // as sRGB before it is encoded.
    image.get_image()->Type = VIPS_INTERPRETATION_sRGB;
    for (int i = 0; i < 6; ++i) {
        // A braced list is evaluated from left to right, so the order of the draws, and with it
        // the picture, does not depend on the compiler.
        std::vector<double> ink = {double(next(256)), double(next(256)), double(next(256))};
        // Shapes grow with the width, so they keep their weight in larger pictures: at 400 pixels
        // the size runs from 33 to 33 + 79 = 112.
        int x = next(width), y = next(height), size = width / 12 + next(width / 5);
        if (next(2))
            image.draw_rect(ink, x - size / 2, y - size / 3, size, size * 2 / 3,
                            vips::VImage::option()->set("fill", true));
        else
            image.draw_circle(ink, x, y, size / 2, vips::VImage::option()->set("fill", true));
    }
    return image;
}

// Builds a record from what is on disk now, with no digest. lstat describes a link itself when the
// last part of the path is one, but still follows links among the parent folders.
FileRecord indexedPhoto(const std::string& path, FileKind kind = FileKind::image) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    FileRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    record.kind = kind;
    record.size = info.st_size;
    // The fraction of a second must be kept, because makePrint refuses a record whose time is off
    // by as little as 10 microseconds. A double near present-day timestamps resolves about a
    // quarter of a microsecond, which is fine enough.
    record.modifiedAt =
        static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    return record;
}

class PhotoPrintTest : public ::testing::Test {
protected:
    // The same start as the product's, so test images and decoded photos come from the same
    // (non-vectorised) code paths whatever test runs first.
    static void SetUpTestSuite() { ASSERT_TRUE(startVipsForUntrustedInput()); }

    // Writes a photo and returns its record, dated `modified` when given.
    FileRecord photo(const std::string& relative, const std::string& bytes,
                     std::optional<Date> modified = std::nullopt) {
        return indexedPhoto(dir.createFile(relative, bytes, modified));
    }

    // Photos is the single connected folder, so siblings of it in the temporary folder count as
    // outside.
    std::vector<std::string> roots() const { return {dir / "Photos"}; }

    TempDir dir;
    const std::string png = encoded(scene(0), ".png");
};

// Keeps the order of groups and of the files within them, so a comparison with the result checks
// the sorting as well as the membership.
std::vector<std::vector<std::string>> groupPaths(const SimilarPhotoReport& report) {
    std::vector<std::vector<std::string>> result;
    for (const auto& group : report.groups) {
        result.emplace_back();
        for (const auto& file : group.files)
            result.back().push_back(file.path);
    }
    return result;
}

} // namespace

// The files exist on disk because eligibility depends on links and on presence as well as on the
// record. Kind and size are then overwritten in the record, which spares the test from writing a
// file of 30 MiB.
TEST_F(PhotoPrintTest, Eligibility) {
    dir.createFolder("Elsewhere");
    dir.createFolder("Photos/real");
    ASSERT_EQ(::symlink((dir / "Photos/real").c_str(), (dir / "Photos/linked").c_str()), 0);
    struct Case {
        std::string relative;
        FileKind kind;
        std::int64_t recordSize; // 0: the file's own size
        bool eligible;
    };
    // Some rows guard a boundary: the maximum size is still accepted and one byte more is not, an
    // upper-case extension counts, and PhotosOld begins with the same letters as the root without
    // lying inside it.
    const std::vector<Case> cases = {
        {"Photos/IMG_0001.JPG", FileKind::image, 0, true},
        {"Photos/a.jpeg", FileKind::image, 0, true},
        {"Photos/a.webp", FileKind::image, 0, true},
        {"Photos/doc.jpg", FileKind::document, 0, false},
        {"Photos/a.gif", FileKind::image, 0, false},
        {"Photos/a.bmp", FileKind::image, 0, false},
        {"Photos/noextension", FileKind::image, 0, false},
        {"Photos/empty.jpg", FileKind::image, -1, false}, // size 0
        {"Photos/largest.jpg", FileKind::image, kMaximumBytes, true},
        {"Photos/too-large.jpg", FileKind::image, kMaximumBytes + 1, false},
        {"Photos/real/x.jpg", FileKind::image, 0, true},
        {"Photos/linked/x.jpg", FileKind::image, 0, false},
        {"PhotosOld/x.jpg", FileKind::image, 0, false},
        {"Elsewhere/x.jpg", FileKind::image, 0, false},
        {"Photos/.thumbnails/x.jpg", FileKind::image, 0, false},
        {"Photos/node_modules/x.jpg", FileKind::image, 0, false},
        {"Photos/Library/x.jpg", FileKind::image, 0, true}, // an ordinary folder name here
        {"Photos/build/x.jpg", FileKind::image, 0, false},
        {"Photos/my secret.jpg", FileKind::image, 0, false},
        {"Photos/.hidden.jpg", FileKind::image, 0, false},
    };
    for (const auto& c : cases) {
        FileRecord record;
        if (c.relative.starts_with("Photos/linked/")) {
            // The file is created under its real folder and then indexed through the link. Its
            // last path part is an ordinary file, and the row before accepts the same file by its
            // real path, so the linked parent folder is the reason for refusal.
            dir.createFile("Photos/real/x.jpg", "jpeg");
            record = indexedPhoto(dir / c.relative);
        } else {
            record = indexedPhoto(dir.createFile(c.relative, "jpeg"));
        }
        record.kind = c.kind;
        // Zero in the table already means the file's own size, so a negative entry stands for a
        // recorded size of zero.
        if (c.recordSize != 0)
            record.size = c.recordSize < 0 ? 0 : c.recordSize;
        EXPECT_EQ(SimilarPhotoScanner::eligible(record, roots(), kMaximumBytes), c.eligible)
            << c.relative;
    }
    // The root folder itself is refused even when its record claims to be an image.
    FileRecord root = indexedPhoto(dir / "Photos");
    root.kind = FileKind::image;
    EXPECT_FALSE(SimilarPhotoScanner::eligible(root, roots(), kMaximumBytes));
    // With no connected folders, a photo accepted in the table above is refused.
    EXPECT_FALSE(
        SimilarPhotoScanner::eligible(indexedPhoto(dir / "Photos/a.jpeg"), {}, kMaximumBytes));
    // The record stays valid in kind and size and the new name has an accepted extension, so what
    // is left to refuse is that nothing exists at the path.
    FileRecord missing = indexedPhoto(dir / "Photos/a.jpeg");
    missing.path = dir / "Photos/gone.jpg";
    EXPECT_FALSE(SimilarPhotoScanner::eligible(missing, roots(), kMaximumBytes));
}

TEST_F(PhotoPrintTest, PrintCarriesDigestShapeAndUnitFeature) {
    FileRecord record = photo("Photos/wide.png", png);
    auto print =
        SimilarPhotoScanner::makePrint(record, roots(), kMaximumBytes, inProcessPhotoDecoding());
    ASSERT_TRUE(print);
    // The print's record must equal the indexed one with the digest of the file's bytes filled in
    // and nothing else changed.
    FileRecord expected = record;
    expected.sha256 = hex(Sha256::of(png));
    EXPECT_EQ(print->file, expected);
    // The shape is width divided by height, about 1.333 for the 400 by 300 scene.
    EXPECT_DOUBLE_EQ(print->aspectRatio, 400.0 / 300.0);
    // The squares are summed in double precision, and the tolerance leaves room for the rounding
    // of the feature's float values.
    double length = 0;
    for (float value : print->feature)
        length += static_cast<double>(value) * value;
    EXPECT_NEAR(std::sqrt(length), 1.0, 1e-5);
}

TEST_F(PhotoPrintTest, RefusesFilesThatAreNotTheIndexedPhoto) {
    struct Case {
        std::string name;
        // Runs after the photo is indexed, and changes either the record or the file so that the
        // two no longer agree, or swaps in another record.
        std::function<void(FileRecord&)> disturb;
        std::int64_t maximumBytes = kMaximumBytes;
    };
    // The fake photo gets a fresh record that agrees with its file, so size and date pass and
    // decoding is what turns it down. The size limit is tested by lowering the maximum to 1000
    // bytes rather than by writing a large file.
    const std::vector<Case> cases = {
        {"modified after indexing", [](FileRecord& r) { r.modifiedAt += 0.00001; }},
        {"size differs", [](FileRecord& r) { r.size -= 1; }},
        {"larger than the maximum", [](FileRecord&) {}, 1000},
        {"not an image", [&](FileRecord& r) { r = photo("Photos/fake.jpg", "not a photo"); }},
        {"replaced by a link",
         [&](FileRecord& r) {
             // The target holds the same picture, so its content gives no ground for the refusal.
             std::string target = dir.createFile("Photos/target.png", png);
             std::filesystem::remove(r.path);
             ASSERT_EQ(::symlink(target.c_str(), r.path.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        FileRecord record = photo("Photos/p.png", png);
        c.disturb(record);
        EXPECT_FALSE(SimilarPhotoScanner::makePrint(record, roots(), c.maximumBytes,
                                                    inProcessPhotoDecoding()))
            << c.name;
        // Removing a path takes away a link itself and not its target, so the next case starts
        // without a p.png of either sort.
        std::filesystem::remove(dir / "Photos/p.png");
    }
}

TEST_F(PhotoPrintTest, CancellationWhileReadingThrows) {
    FileRecord record = photo("Photos/p.png", png);
    std::stop_source source;
    // The stop is requested before the call, so the first check made while reading has to see it.
    // Cancellation must throw, because an empty result already means that the file was refused.
    source.request_stop();
    bool decoded = false;
    // This decoder only notes that it was reached; the flag shows that the stop took effect before
    // any decoding.
    PhotoDecoding decoding = [&](std::span<const std::uint8_t>, const std::string&,
                                 std::stop_token) -> std::optional<PhotoRaster> {
        decoded = true;
        return std::nullopt;
    };
    EXPECT_THROW(SimilarPhotoScanner::makePrint(record, roots(), kMaximumBytes, decoding,
                                                source.get_token()),
                 Cancelled);
    EXPECT_FALSE(decoded);
}

TEST_F(PhotoPrintTest, LookAlikesAreGroupedNewestFirstAndOthersLeftOut) {
    vips::VImage original = scene(1, 800, 600);
    // Half the width and height, and JPEG in place of PNG, so the bytes and pixels differ while
    // the picture stays the same. The bytes are kept for the digest check at the end.
    const std::string smaller = encoded(original.resize(0.5), ".jpg");
    // From newest to oldest the order is different, portrait, smaller, copy, original. Turning the
    // picture changes its shape from 4:3 to 3:4, and 0.75 against 1.333 is a ratio of about 0.56,
    // too far apart to be compared.
    std::vector<FileRecord> files = {
        photo("Photos/original.png", encoded(original, ".png"), 1000),
        photo("Photos/smaller.jpg", smaller, 2000),
        photo("Photos/copy.png", encoded(original, ".png"), 1500), // byte-identical to original
        photo("Photos/different.png", encoded(scene(2, 800, 600), ".png"), 3000),
        photo("Photos/portrait.png", encoded(original.rot90(), ".png"), 2500),
    };
    std::vector<SimilarPhotoProgress> progress;
    auto report = SimilarPhotoScanner::scan(
        files, roots(), {}, [&](const SimilarPhotoProgress& p) { progress.push_back(p); }, {},
        inProcessPhotoDecoding());
    // The copy is newer than the original, so the copy joins the smaller photo's group and the
    // original, byte-identical to it, is never paired with it.
    EXPECT_EQ(groupPaths(report), (std::vector<std::vector<std::string>>{
                                      {dir / "Photos/smaller.jpg", dir / "Photos/copy.png"}}));
    // The counts cover photos that ended in no group as well: all five were read and turned into
    // prints.
    EXPECT_EQ(report.considered, 5);
    EXPECT_EQ(report.analyzed, 5);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_FALSE(report.limited);
    EXPECT_EQ(progress, (std::vector<SimilarPhotoProgress>{{1, 5, "Reading photos"},
                                                           {5, 5, "Comparing photos"}}));
    ASSERT_EQ(report.groups.size(), 1u);
    EXPECT_EQ(report.groups[0].files[0].sha256, hex(Sha256::of(smaller)));
}

TEST_F(PhotoPrintTest, CandidatesBudgetsAndProgress) {
    std::vector<FileRecord> files;
    // The scenes repeat after seven files, but each file is one pixel wider than the last, so no
    // two have the same bytes. The dates rise with the number, which makes p119.png the newest of
    // the twenty.
    for (int i = 0; i < 20; ++i)
        files.push_back(photo("Photos/p" + std::to_string(100 + i) + ".png",
                              encoded(scene(i % 7 + 3, 64 + i, 48), ".png"), 1000 + i));
    // Its date is later than those of the twenty, so it would take the first place if files
    // outside the roots were not left out.
    FileRecord outside = photo("Elsewhere/x.png", png, 5000);
    files.push_back(outside);
    files.push_back(files[3]); // the same path again: only the first counts

    std::vector<SimilarPhotoProgress> progress;
    auto report = SimilarPhotoScanner::scan(
        files, roots(), {}, [&](const SimilarPhotoProgress& p) { progress.push_back(p); }, {},
        inProcessPhotoDecoding());
    // Of 22 records, the outside file and the repeated path appear neither as considered nor as
    // skipped.
    EXPECT_EQ(report.considered, 20);
    EXPECT_EQ(report.skipped, 0);
    // Reading reports the first photo and then each eighth one. The twentieth gets no reading
    // report, since the comparing phase announces the full count.
    EXPECT_EQ(progress, (std::vector<SimilarPhotoProgress>{{1, 20, "Reading photos"},
                                                           {8, 20, "Reading photos"},
                                                           {16, 20, "Reading photos"},
                                                           {20, 20, "Comparing photos"}}));

    // Two attempts allowed; the newest candidate is not a photo and still uses one up.
    files.push_back(photo("Photos/newest.jpg", "broken", 9000));
    SimilarPhotoOptions two;
    two.maximumImages = 2;
    // The two attempts go to newest.jpg, which fails to decode and counts as skipped, and to
    // p119.png, which is analysed. Candidates remain beyond the budget, so the report is marked as
    // limited.
    report = SimilarPhotoScanner::scan(files, roots(), two, {}, {}, inProcessPhotoDecoding());
    EXPECT_EQ(report.considered, 2);
    EXPECT_EQ(report.analyzed, 1);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_TRUE(report.limited);

    // Zero budgets behave as one: one photo read, nothing larger than one byte is eligible.
    SimilarPhotoOptions zero;
    zero.maximumImages = 0;
    zero.maximumComparisons = 0;
    zero.maximumFileBytes = 0;
    report = SimilarPhotoScanner::scan(files, roots(), zero, {}, {}, inProcessPhotoDecoding());
    EXPECT_EQ(report.considered, 0);
    // The twenty photos and newest.jpg are over the one-byte limit and count as skipped. The
    // outside file and the repeated path are again not counted.
    EXPECT_EQ(report.skipped, 21);
}

TEST_F(PhotoPrintTest, NothingToScan) {
    std::vector<SimilarPhotoProgress> progress;
    auto report = SimilarPhotoScanner::scan(
        {photo("Elsewhere/x.png", png)}, roots(), {},
        [&](const SimilarPhotoProgress& p) { progress.push_back(p); }, {},
        inProcessPhotoDecoding());
    // A record outside the roots leaves no trace in the counts, so the report equals an empty one.
    // The comparing phase is still announced, with a total of zero.
    EXPECT_EQ(report, SimilarPhotoReport{});
    EXPECT_EQ(progress, (std::vector<SimilarPhotoProgress>{{0, 0, "Comparing photos"}}));
}

TEST_F(PhotoPrintTest, EqualDatesAreOrderedByPath) {
    vips::VImage original = scene(4, 600, 400);
    // The same picture in two formats has two digests, so the files may be paired. The later path
    // is listed first, so keeping the input order would give the wrong result.
    std::vector<FileRecord> files = {
        photo("Photos/b.jpg", encoded(original, ".jpg"), 1000),
        photo("Photos/a.png", encoded(original, ".png"), 1000),
    };
    auto report = SimilarPhotoScanner::scan(files, roots(), {}, {}, {}, inProcessPhotoDecoding());
    EXPECT_EQ(groupPaths(report), (std::vector<std::vector<std::string>>{
                                      {dir / "Photos/a.png", dir / "Photos/b.jpg"}}));
}

TEST_F(PhotoPrintTest, CancelledCallerGetsNoReport) {
    std::vector<FileRecord> files = {photo("Photos/a.png", png, 1), photo("Photos/b.png", png, 2)};
    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(
        similarPhotos(files, roots(), {}, {}, before.get_token(), inProcessPhotoDecoding()),
        Cancelled);

    std::stop_source during;
    // The stop is requested from inside the first progress report, when the scan is already under
    // way.
    auto cancelOnFirst = [&](const SimilarPhotoProgress&) { during.request_stop(); };
    EXPECT_THROW(similarPhotos(files, roots(), {}, cancelOnFirst, during.get_token(),
                               inProcessPhotoDecoding()),
                 Cancelled);

    // A default stop token can't be stopped, so the same files now give a report, and the
    // exceptions above came from the cancellation alone.
    auto report = similarPhotos(files, roots(), {}, {}, {}, inProcessPhotoDecoding());
    EXPECT_EQ(report.analyzed, 2);
    EXPECT_TRUE(report.groups.empty()); // byte-identical
}

#ifdef TAMREL_PARSER_WORKER_PATH
TEST_F(PhotoPrintTest, PrintsAreMadeInTheParserWorker) {
    FileRecord record = photo("Photos/p.png", png);
    auto inWorker =
        SimilarPhotoScanner::makePrint(record, roots(), kMaximumBytes, workerPhotoDecoding());
    auto inProcess =
        SimilarPhotoScanner::makePrint(record, roots(), kMaximumBytes, inProcessPhotoDecoding());
    ASSERT_TRUE(inWorker);
    ASSERT_TRUE(inProcess);
    // The features must be equal value for value, with no tolerance: passing through the worker
    // may not change the decoded picture.
    EXPECT_EQ(inWorker->feature, inProcess->feature);
    EXPECT_EQ(inWorker->differenceHash, inProcess->differenceHash);
    // A file the worker can't decode gives an empty result, just as it does in process, and no
    // exception.
    FileRecord fake = photo("Photos/fake.jpg", "not a photo");
    EXPECT_FALSE(
        SimilarPhotoScanner::makePrint(fake, roots(), kMaximumBytes, workerPhotoDecoding()));
}
#endif
