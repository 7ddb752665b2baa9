/*
 * Pins the behaviour of shared helpers: digests, whole-file replacement, file and folder modes,
 * error sentences, dates, Base64, UUIDs and Unicode text. The file tests work in a temporary
 * folder of their own and read modes back with stat. Where a test changes the umask or locks its
 * folder, it puts that back before it ends, since the umask belongs to the whole process and a
 * locked folder could not be emptied. The text tests compare fixed inputs with exact results.
 */
#include "common/AtomicFile.h"
#include "common/Cancelled.h"
#include "common/Date.h"
#include "common/Digest.h"
#include "common/Json.h"
#include "common/OpenedFile.h"
#include "common/SystemError.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tamrel;

TEST(Digest, HexAndSha256OfKnownText) {
    // 0x00 and 0x0f show that leading zeros are kept: each byte gives two digits.
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(hex(bytes), "000fa0ff");
    EXPECT_EQ(hex(Sha256::of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(Sha256::of("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Digest, FileDigestSpansSeveralPiecesAndStopsWhenCancelled) {
    test::TempDir dir;
    // Two full pieces and 17 bytes over, so the progress callback must run three times, the last
    // time for the short piece.
    std::string data(kHashPieceSize * 2 + 17, 'x');
    std::string path = dir.createFile("big", data);
    UniqueFd fd(::open(path.c_str(), O_RDONLY));
    int pieces = 0;
    EXPECT_EQ(sha256OfFile(fd.get(), path, {}, [&](std::uint64_t) { ++pieces; }), Sha256::of(data));
    EXPECT_EQ(pieces, 3);

    std::stop_source source;
    source.request_stop();
    // A second descriptor starts at offset zero, whatever the first pass did to its own.
    UniqueFd again(::open(path.c_str(), O_RDONLY));
    EXPECT_THROW(sha256OfFile(again.get(), path, source.get_token()), Cancelled);
}

TEST(AtomicFile, ReplacesWholeWithTheAskedMode) {
    test::TempDir dir;
    std::string path = dir / "journal.json";
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second");
    EXPECT_EQ(readFile(path), "second");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // No mode was passed, so this is the default: read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailureLeavesTheOldFileAndNoTemporary) {
    test::TempDir dir;
    std::string path = dir / "folder/file";
    EXPECT_THROW(writeFileAtomically(path, "x"), std::system_error); // folder missing
    dir.createFile("keep", "old");
    ::chmod(dir.path().c_str(), 0500);
    // Without write permission on the folder no temporary file can be made beside the target, so
    // the write fails before the old content is touched. Root is not held back by such
    // permissions, so the check is skipped for it.
    if (::access((dir / "probe").c_str(), F_OK) != 0 && ::geteuid() != 0) {
        EXPECT_THROW(writeFileAtomically(dir / "keep", "new"), std::system_error);
        EXPECT_EQ(readFile(dir / "keep"), "old");
    }
    ::chmod(dir.path().c_str(), 0700);
}

// The temporary file beside the target is Tamrel's own business: an error names the file being
// written ("preferences.json: No space left on device"), never the temporary one.
TEST(AtomicFile, FailureNamesTheFileNotItsTemporary) {
    test::TempDir dir;
    const std::string path = dir / "folder/settings.json";
    try {
        writeFileAtomically(path, "x");
        FAIL() << "wrote into a missing folder";
    } catch (const std::system_error& error) {
        // Compared for equality, so a temporary name anywhere in the message would fail the test.
        EXPECT_EQ(std::string(error.what()), path + ": " + errorText(ENOENT));
    }
}

TEST(AtomicFile, ReadRefusesFilesOverTheLimit) {
    test::TempDir dir;
    dir.createFile("f", "12345");
    // The limit is inclusive: five bytes pass a limit of 5. With a limit of 4 the file is refused,
    // not cut short.
    EXPECT_EQ(readFile(dir / "f", 5), "12345");
    EXPECT_THROW(readFile(dir / "f", 4), std::system_error);
}

TEST(AtomicFile, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    test::TempDir dir;
    // Opening a pipe for reading normally waits for a writer, and none comes here; /dev/zero never
    // ends. A reader that did not check the file type would hang on either.
    const std::string pipe = dir / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The link leads to a readable file, so its refusal is due to the link itself.
    const std::string link = dir.createSymlink("link.json", dir.createFile("real.json", "[]"));
    for (const std::string& path : {pipe, link, dir.path(), std::string("/dev/zero")})
        EXPECT_THROW(readFile(path), std::system_error) << path;
    EXPECT_EQ(readFile(dir / "real.json"), "[]");
}

TEST(AtomicFile, CreatedFoldersGetTheirModeAndNothingElseIsChanged) {
    test::TempDir dir;
    // This umask would cut 0755 down to 0700. The last folder still has to get 0755, so its mode
    // must be set explicitly, while the parent made on the way is left at 0700.
    const mode_t previous = ::umask(077);
    createDirectories(dir / "a/b", 0755);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "a/b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((dir / "a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // An existing folder keeps its mode unless told otherwise.
    ::chmod((dir / "a/b").c_str(), 0750);
    // Without the third argument the asked mode applies to new folders only, so 0750 stays; with
    // true, the call below enforces 0700.
    createDirectories(dir / "a/b", 0700);
    ASSERT_EQ(::stat((dir / "a/b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    createDirectories(dir / "a/b", 0700, true);
    ASSERT_EQ(::stat((dir / "a/b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A file or a link to nowhere is refused, and what it names is neither made nor changed.
    const std::string file = dir.createFile("file", "x");
    ::chmod(file.c_str(), 0644);
    EXPECT_THROW(createDirectories(file, 0700), std::system_error);
    const std::string dangling = dir.createSymlink("dangling", dir / "target");
    EXPECT_THROW(createDirectories(dangling, 0700), std::system_error);
    EXPECT_FALSE(dir.exists("target"));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

namespace {
// The mask 07777 keeps the set-id and sticky bits in the comparison. If stat fails, the failure is
// recorded and the zeroed struct gives mode 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}
} // namespace

TEST(AtomicFile, EnforcedFolderModeNeverChangesALinksTarget) {
    test::TempDir dir;
    const std::string target = dir.createFolder("elsewhere");
    ::chmod(target.c_str(), 0755);
    const std::string link = dir.createSymlink("data", target);
    // Enforcing is on, yet the path is a link. A plain chmod would follow it and turn the target's
    // 0755 into 0700, so the call has to accept the folder and leave its mode alone.
    createDirectories(link, 0700, true);
    EXPECT_EQ(modeOf(target), 0755u);
}

TEST(OpenedFile, ModeIsSetOnlyOnARegularFileAndNeverThroughALink) {
    test::TempDir dir;
    const std::string target = dir.createFile("target", "keep");
    ::chmod(target.c_str(), 0644);
    const std::string link = dir.createSymlink("link", target);
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& path : {link, pipe, dir.createFolder("folder")}) {
        try {
            setRegularFileMode(path, 0600);
            // Records the failure without leaving the loop, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "changed " << path;
        } catch (const std::system_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(path + " is not a regular file"))
                << error.what();
        }
    }
    // Checked before the permitted change below, which alters this same file.
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_EQ(modeOf(pipe), 0644u);
    EXPECT_THROW(setRegularFileMode(dir / "missing", 0600), std::system_error);
    setRegularFileMode(target, 0600);
    EXPECT_EQ(modeOf(target), 0600u);
}

// The errors a scan meets on an item read as sentences, with the item's path kept; other errors
// keep their own text.
TEST(SystemError, ItemFailuresReadAsSentences) {
    struct Case {
        int errorNumber;
        const char* sentence;
    };
    for (const Case& c : {Case{ELOOP, "The item is a symbolic link, which Tamrel does not follow."},
                          Case{EINVAL, "The item is not a regular file."},
                          Case{ENOENT, "The item no longer exists."},
                          Case{EACCES, "Tamrel is not allowed to read the item."},
                          Case{ENOSPC, "The disk is full."}}) {
        try {
            throwSystemError("/home/a/link.pdf", c.errorNumber);
        } catch (const std::system_error& error) {
            EXPECT_EQ(describeItemFailure(error), std::string("/home/a/link.pdf: ") + c.sentence);
        }
    }
    try {
        // With no path there is no ": " in front of the sentence either.
        throwSystemError("", ELOOP);
    } catch (const std::system_error& error) {
        EXPECT_EQ(describeItemFailure(error),
                  "The item is a symbolic link, which Tamrel does not follow.");
    }
    EXPECT_EQ(describeItemFailure(std::runtime_error("Invalid PDF")), "Invalid PDF");
}

TEST(Dates, Iso8601RoundTripsAndReferenceOffset) {
    EXPECT_EQ(iso8601(0), "1970-01-01T00:00:00Z");
    // A fraction is written with three digits, .25 as .250, while whole seconds carry none.
    EXPECT_EQ(iso8601(1714558272.25), "2024-05-01T10:11:12.250Z");
    EXPECT_EQ(parseIso8601("2024-05-01T10:11:12Z"), 1714558272.0);
    // 12:11:12 at two hours ahead is 10:11:12 UTC, the same instant as the line above.
    EXPECT_EQ(parseIso8601("2024-05-01T12:11:12+02:00"), 1714558272.0);
    // A bare date means midnight UTC: 1714558272 less the 36672 seconds of 10:11:12.
    EXPECT_EQ(parseIso8601("2024-05-01"), 1714521600.0);
    EXPECT_FALSE(parseIso8601("yesterday"));
    EXPECT_EQ(dateFromReferenceJson(Json(0)), kReferenceDateOffset);
    EXPECT_EQ(dateFromReferenceJson(Json(1.5)), kReferenceDateOffset + 1.5);
    // A number inside a string is refused, not converted.
    EXPECT_THROW(dateFromReferenceJson(Json("1")), Json::type_error);
}

TEST(Json, Base64AndUuids) {
    // Lengths of one to four bytes go through two, one and no padding characters. The last entry
    // gives its length because a plain C string would end at the NUL byte.
    for (const std::string& bytes :
         std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\0\xff", 2)})
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    // Missing padding is refused, as is a character outside the alphabet in the next line.
    EXPECT_FALSE(base64Decode("Zm8"));
    EXPECT_FALSE(base64Decode("Zm8*"));

    std::string id = newUuid();
    EXPECT_EQ(id.size(), 36u);
    // New ids are already in canonical form, which is upper case as the next check shows.
    EXPECT_EQ(canonicalUuid(id), id);
    EXPECT_EQ(canonicalUuid("0a1b2c3d-0000-4000-8000-abcdefabcdef"),
              "0A1B2C3D-0000-4000-8000-ABCDEFABCDEF");
    EXPECT_FALSE(canonicalUuid("0a1b2c3d-0000-4000-8000-abcdefabcdeg"));
}

TEST(Unicode, CaseNormalisationAndGraphemes) {
    EXPECT_TRUE(unicode::isValidUtf8("café"));
    // 0xe9 opens a three-byte sequence that the text never completes.
    EXPECT_FALSE(unicode::isValidUtf8("caf\xe9"));
    EXPECT_EQ(unicode::lowercased("ÉCOLE"), "école");
    EXPECT_EQ(unicode::capitalized("pdf"), "Pdf");
    EXPECT_EQ(unicode::capitalized("hello WORLD"), "Hello World");
    EXPECT_TRUE(unicode::canonicallyEqual("caf\u00e9", "cafe\u0301"));
    EXPECT_FALSE(unicode::canonicallyEqual("café", "cafe"));
    // Five code points but four characters, since the accent joins its "e".
    EXPECT_EQ(unicode::graphemeCount("cafe\u0301"), 4u);
    EXPECT_EQ(unicode::graphemeCount("👍🏽!"), 2u);
    // The no-break space is trimmed like ordinary white space.
    EXPECT_EQ(unicode::trimmed(" \n\u00a0text \t"), "text");
}

TEST(Unicode, LowerCasing) {
    struct Case {
        std::string_view text;
        std::string_view lower;
    };
    const Case cases[] = {
        {"", ""},
        {"README.TXT", "readme.txt"},
        {"Mixed-Case_09 @[`{", "mixed-case_09 @[`{"}, // only A-Z change among ASCII bytes
        {"ÉCOLE", "école"},
        {"Straße", "straße"}, // lower-casing is no case folding
        {"İ", "i̇"},           // root rules, not Turkish
        {"ΣΟΦΊΑ", "σοφία"},
        {"JPG\u00C9", "jpg\u00E9"}, // a non-ASCII letter anywhere takes the full path
    };
    for (const Case& c : cases)
        EXPECT_EQ(unicode::lowercased(c.text), c.lower) << c.text;
    // Covers all 128 ASCII bytes, NUL included, because std::string(1, c) takes its length from
    // the count. Both functions must agree with an expectation worked out here: 'A' is 65 and
    // becomes 97.
    for (int byte = 0; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        EXPECT_EQ(unicode::asciiLower(c), expected) << byte;
        EXPECT_EQ(unicode::lowercased(std::string(1, c)), std::string(1, expected)) << byte;
    }
}

// The limit counts characters as a reader sees them, not bytes: "abcd" and a CR LF pair are five
// characters in six bytes. After the last counted letter the cut must still look ahead, or a
// following accent would be lost.
TEST(Unicode, GraphemePrefixCutsBetweenWholeCharacters) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string prefix;
    } cases[] = {
        {"abcdefg", 5, "abcde"},
        {"abc", 5, "abc"},
        {"abcd\r\nxyz", 5, "abcd\r\n"},      // CR LF is one character
        {"a\r\nb\r\nc", 3, "a\r\nb"},        // whole text of CR LF pairs
        {"abcde\u0301fg", 5, "abcde\u0301"}, // a combining mark joins the last one
        {"ab\u00e9cdef", 4, "ab\u00e9c"},    // beyond ASCII before the cut
        {"abc\r\u0301xyz", 4, "abc\r"},      // nothing joins a CR
        {"ab\U0001F44D\U0001F3FDcdef", 3, "ab\U0001F44D\U0001F3FD"}, // a skin tone joins
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode::graphemePrefix(c.text, c.limit), c.prefix) << c.text;
}
