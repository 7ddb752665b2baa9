/*
 * Checks how file kinds turn into stored strings and back, and how a kind is chosen from a path.
 * The first test sends each listed kind through its raw value and back, then tries strings that
 * must not decode. The second runs a table of paths through the classifier, with the directory
 * flag supplied by the table.
 */
#include "index/FileKind.h"

#include <gtest/gtest.h>

using namespace tamrel;

TEST(FileKind, rawValuesTitlesAndSymbols) {
    ASSERT_EQ(kAllFileKinds.size(), 10u);
    for (FileKind kind : kAllFileKinds)
        EXPECT_EQ(fileKindFromRawValue(rawValue(kind)), kind);
    // Decoding is exact: letter case and a trailing space count, and a failure gives nullopt
    // rather than FileKind::other.
    EXPECT_EQ(fileKindFromRawValue("PDF"), std::nullopt);
    EXPECT_EQ(fileKindFromRawValue(""), std::nullopt);
    EXPECT_EQ(fileKindFromRawValue("pdf "), std::nullopt);
    EXPECT_EQ(title(FileKind::pdf), "Pdf");
    EXPECT_EQ(title(FileKind::application), "Application");
    EXPECT_EQ(symbol(FileKind::code), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(symbol(FileKind::other), "doc");
}

TEST(FileKind, classifiesByName) {
    // Extensions match in either letter case ("Report.PDF" is a pdf), but the bare name README
    // does not: "readme" falls to other. The flag matters too: "Tool.APP" as a directory is an
    // application, while "x.app" as a plain file is other.
    struct Case {
        const char* path;
        bool isDirectory;
        FileKind expected;
    } cases[] = {
        {"/a/README", false, FileKind::code},
        {"/a/readme", false, FileKind::other},
        {"/a/README.md", false, FileKind::document},
        {"/a/Makefile", false, FileKind::code},
        {"/a/Report.PDF", false, FileKind::pdf},
        {"/a/photo.JPG", false, FileKind::image},
        {"/a/clip.ts", false, FileKind::code},
        {"/a/page.html", false, FileKind::code},
        {"/a/data.json", false, FileKind::code},
        {"/a/notes.txt", false, FileKind::document},
        {"/a/table.csv", false, FileKind::document},
        {"/a/slides.pptx", false, FileKind::document},
        {"/a/backup.tar", false, FileKind::archive},
        {"/a/backup.tar.gz", false, FileKind::archive},
        {"/a/movie.mp4", false, FileKind::video},
        {"/a/song.mp3", false, FileKind::audio},
        {"/a/Tool.APP", true, FileKind::application},
        {"/a/Some.bundle", true, FileKind::folder},
        {"/a/Music", true, FileKind::folder},
        {"/a/x.app", false, FileKind::other},
        {"/a/noextension", false, FileKind::other},
        {"/a/file.zzqqunknown", false, FileKind::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify(c.path, c.isDirectory), c.expected) << c.path;
}
