/*
 * Checks which media category categoryForExtension gives for an extension, from three sources of
 * rules. MimeFixture writes a small database into a temporary folder and passes that folder along;
 * the second test passes an empty folder, and the third passes none and relies on the machine's
 * database. Only the category is compared, so the fixture's rows are chosen to make a misread rule
 * show up as a different category.
 */
#include "platform/FileTypes.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using tamrel::filetypes::categoryForExtension;
using tamrel::filetypes::MediaCategory;

namespace {

// A miniature shared-mime-info database.
struct MimeFixture {
    tamrel::test::TempDir dir;
    MimeFixture() {
        // A line reads weight:type:glob, with an optional flag after a further colon. The lighter
        // line for "both" comes after the heavier one, so a reader that let the last line win
        // would answer video instead of text.
        dir.createFile("globs2", "# generated\n"
                                 "80:text/x-heavy:*.both\n"
                                 "50:image/png:*.png\n"
                                 "50:image/png:*.PNGX\n"
                                 "50:video/x-light:*.both\n"
                                 "50:application/x-old-movie:*.oldmov\n"
                                 "50:text/x-cs-upper:*.Cs:cs\n"
                                 "50:text/x-cs-lower:*.cl:cs\n"
                                 "50:application/x-notes:*.notes\n"
                                 "50:application/x-deep:*.deep\n"
                                 "50:application/x-blob:*.blob\n"
                                 "50:image/x-gz-pic:*.pic.gz\n"
                                 "50:audio/x-wild:*.w[0-9]\n"
                                 "50:text/x-name:makefile\n");
        // The alias comes first and its canonical type second.
        dir.createFile("aliases", "application/x-old-movie video/quicktime\n");
        // Each line gives a type and then its parent, so "deep" reaches text/plain in two steps:
        // application/x-deep, application/x-notes, text/plain.
        dir.createFile("subclasses", "application/x-notes text/plain\n"
                                     "application/x-deep application/x-notes\n"
                                     "application/x-blob application/octet-stream\n");
    }
    MediaCategory lookUp(const char* ext) const { return categoryForExtension(ext, dir.path()); }
};

} // namespace

TEST(FileTypes, readsTheDatabaseRules) {
    MimeFixture fixture;
    struct Case {
        const char* ext;
        MediaCategory expected;
    } cases[] = {
        {"png", MediaCategory::image},
        {"pngx", MediaCategory::image},   // globs match without regard to case unless marked
        {"both", MediaCategory::text},    // the heavier glob wins
        {"oldmov", MediaCategory::video}, // an alias stands for its canonical type
        {"cs", MediaCategory::none},      // a case-sensitive upper-case glob never matches
        {"cl", MediaCategory::text},
        {"notes", MediaCategory::text}, // subclass of text/plain
        {"deep", MediaCategory::text},  // ... transitively
        {"blob", MediaCategory::none},
        {"gz", MediaCategory::none}, // "*.pic.gz" is not an extension glob
        {"w1", MediaCategory::none}, // nor is a wildcard
        {"makefile", MediaCategory::none},
        {"unknown", MediaCategory::none},
        {"", MediaCategory::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixture.lookUp(c.ext), c.expected) << c.ext;
}

TEST(FileTypes, builtInTableServesWithoutDatabase) {
    // With no globs2 in the folder, these answers cannot come from a database file.
    tamrel::test::TempDir empty;
    EXPECT_EQ(categoryForExtension("jpg", empty.path()), MediaCategory::image);
    EXPECT_EQ(categoryForExtension("mov", empty.path()), MediaCategory::video);
    EXPECT_EQ(categoryForExtension("mp3", empty.path()), MediaCategory::audio);
    EXPECT_EQ(categoryForExtension("txt", empty.path()), MediaCategory::text);
    EXPECT_EQ(categoryForExtension("qqq", empty.path()), MediaCategory::none);
}

TEST(FileTypes, systemDatabaseKnowsCommonTypes) {
    if (!std::filesystem::exists("/usr/share/mime/globs2"))
        GTEST_SKIP() << "this machine lacks shared-mime-info";
    EXPECT_EQ(categoryForExtension("jpg"), MediaCategory::image);
    EXPECT_EQ(categoryForExtension("heic"), MediaCategory::image);
    EXPECT_EQ(categoryForExtension("mp4"), MediaCategory::video);
    EXPECT_EQ(categoryForExtension("m4a"), MediaCategory::audio);
    EXPECT_EQ(categoryForExtension("txt"), MediaCategory::text);
    EXPECT_EQ(categoryForExtension("rtf"), MediaCategory::text);
    // A well-known type can still give none, the same answer as an unknown extension.
    EXPECT_EQ(categoryForExtension("pdf"), MediaCategory::none);
    EXPECT_EQ(categoryForExtension("zzzunknown"), MediaCategory::none);
}
