/*
 * Builds libraries for the bench under a given root: a "Documents" folder for the files and a
 * "data" directory for index.sqlite and preferences.json. Each maker starts with prepare, which
 * creates both directories, and ends by writing the preferences that name the connected folders.
 * In between, makeFixtureLibrary writes real files and scans them, makeSyntheticLibrary puts
 * records straight into the index store, and makeEmptyLibrary does neither. connectFolders works
 * on a library that is already made and replaces its preferences.
 */
#include "FixtureLibrary.h"

#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/FileIndexer.h"
#include "index/IndexStore.h"
#include "model/PosixFolderAccess.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <array>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace tamrel::bench {

namespace {

constexpr double kDay = 86400;

// Sets both times of `path` to `age` seconds before now.
void age(const std::string& path, double seconds) {
    const double when = static_cast<double>(std::time(nullptr)) - seconds;
    // utimensat reads the access time from the first entry and the modification time from the
    // second.
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void writeText(const std::string& path, const std::string& text, double ageSeconds) {
    writeFileAtomically(path, text, 0644);
    // Writing gives the file a fresh modification time, so the age has to be set after it.
    age(path, ageSeconds);
}

// Records where a download came from, as browsers do; a file system without user attributes
// leaves the file without a source.
void markDownloaded(const std::string& path, const std::string& address) {
    ::setxattr(path.c_str(), "user.xdg.origin.url", address.data(), address.size(), 0);
}

void writeImage(const std::string& path, QColor colour, double ageSeconds) {
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.lighter(150));
    painter.setPen(Qt::NoPen);
    // The circle sits in the middle of the 640 by 400 picture: 180 + 140 = 320 across and 60 + 140
    // = 200 down.
    painter.drawEllipse(QRect(180, 60, 280, 280));
    // Painting must end before the image is saved, so that the file holds the finished drawing.
    painter.end();
    image.save(QString::fromStdString(path));
    age(path, ageSeconds);
}

// Settings with `roots` as the connected folders.
void writePreferences(const FixtureLibrary& library, const Json& roots) {
    const Json json{{"roots", roots},
                    {"spaces", Json::array()},
                    {"searches", Json::array()},
                    {"exclusions", ""},
                    {"appearance", "light"},
                    {"developerMode", false},
                    {"shortcutChoice", "disabled"},
                    // The home folder offer is not part of any picture.
                    {"homeAccessOffered", true}};
    // The whole file is replaced, so the roots of an earlier call are gone. connectFolders relies
    // on this when it follows connectFolder.
    writeFileAtomically(paths::join(library.dataDirectory, "preferences.json"), json.dump(), 0600);
}

void connectFolder(const FixtureLibrary& library) {
    PosixFolderAccess access;
    // The bookmark is stored as base64, which fits in a JSON string whatever bytes it holds.
    const Json grant{{"path", library.folder},
                     {"available", true},
                     {"bookmark", base64Encode(access.makeBookmark(library.folder))}};
    writePreferences(library, Json::array({grant}));
}

// Creates the directories only. Nothing counts as connected until a caller writes the preferences.
FixtureLibrary prepare(const std::string& root) {
    FixtureLibrary library{paths::join(root, "Documents"), paths::join(root, "data")};
    createDirectories(library.folder, 0755);
    createDirectories(library.dataDirectory, 0700);
    return library;
}

} // namespace

// The order matters: files are written and aged, then given their sources, and only then scanned,
// so the index sees them in their final state.
FixtureLibrary makeFixtureLibrary(const std::string& root) {
    FixtureLibrary library = prepare(root);
    const std::string& base = library.folder;
    for (const char* folder : {"Projects", "Photos", "Screenshots", "Downloads", "Notes"})
        createDirectories(paths::join(base, folder), 0755);

    const std::vector<std::pair<std::string, std::string>> notes = {
        {"Notes/Quarterly plan.md", "# Quarterly plan\nShip the index, then cleanup and vault."},
        {"Notes/Tax return 2025.txt", "Tax return checklist: receipts, invoices, bank letters."},
        {"Notes/Reading list.txt", "Books to read this winter: three novels and a field guide."},
        {"Projects/Budget.csv", "month,income,spent\nJanuary,3200,2875\nFebruary,3200,2990\n"},
        {"Projects/Meeting notes.md", "Agreed: weekly review on Mondays, design freeze in May."},
        {"Projects/Contract draft.txt", "This agreement is made between the two parties below."},
        {"Projects/Kitchen renovation.txt",
         "Quotes from three builders; start after the holidays."},
        {"Projects/Garden plan.txt", "Tomatoes by the south wall, herbs near the kitchen door."},
    };
    // The first note is two hours old and each later one three days older, so the eighth is 21
    // days and two hours old.
    double ageSeconds = 2 * 3600;
    for (const auto& [name, text] : notes) {
        writeText(paths::join(base, name), text + "\n", ageSeconds);
        ageSeconds += 3 * kDay;
    }
    const std::array<QColor, 6> colours = {QColor(0x5d8fe3), QColor(0xd99ab7), QColor(0x87b7aa),
                                           QColor(0xd2b481), QColor(0x7895c8), QColor(0xb58ccc)};
    // Holiday 1 is 5 days old, Holiday 2 is 10, and so on to 30 days for Holiday 6.
    for (std::size_t i = 0; i < colours.size(); ++i)
        writeImage(paths::join(base, "Photos/Holiday " + std::to_string(i + 1) + ".png"),
                   colours[i], static_cast<double>(i + 1) * 5 * kDay);
    writeImage(paths::join(base, "Screenshots/Screenshot from 2026-05-01 10-11-12.png"),
               QColor(0x8392b2), 2 * kDay);
    // Two identical copies, so duplicates have something to show.
    for (const char* name : {"Downloads/invoice-0423.txt", "Notes/invoice-0423 copy.txt"})
        writeText(paths::join(base, name), "Invoice 0423: 3 hours of consulting.\n", 40 * kDay);
    // The installer and the archive are filler bytes with a fitting extension, not real packages.
    writeText(paths::join(base, "Downloads/tool-installer.deb"), std::string(4096, 'x'), 60 * kDay);
    writeText(paths::join(base, "Downloads/photos-backup.zip"), std::string(8192, 'z'), 45 * kDay);
    writeImage(paths::join(base, "Downloads/Poster draft.png"), QColor(0xd99ab7), 9 * kDay);
    writeText(paths::join(base, "Downloads/Chat summary.txt"),
              "Summary of the planning chat: three options for the kitchen.\n", 12 * kDay);
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"Downloads/invoice-0423.txt", "https://mail.google.com/mail/u/0/#inbox"},
        {"Downloads/tool-installer.deb", "https://github.com/example/tool/releases"},
        {"Downloads/photos-backup.zip", "https://drive.google.com/file/d/1"},
        {"Downloads/Poster draft.png", "https://www.canva.com/design/poster"},
        {"Downloads/Chat summary.txt", "https://chatgpt.com/c/planning"},
    };
    // These names must match files written above, since an attribute can only be set on a file
    // that exists. Setting it leaves the modification time alone, so the ages stay as they were.
    for (const auto& [name, address] : sources)
        markDownloaded(paths::join(base, name), address);

    IndexStore store(paths::join(library.dataDirectory, "index.sqlite"));
    const FileIndexerOptions options;
    FileIndexer indexer(options);
    const ScanReport report =
        indexer.scan(library.folder, store, {}, false, [](std::int64_t, const std::string&) {});
    // A scan that indexed nothing ends here with an exception, before any preferences are written.
    if (report.indexed == 0)
        throw std::runtime_error("the fixture library could not be indexed");
    connectFolder(library);
    return library;
}

// With a count of 3 the roots are the library's own folder, folder-1 and folder-2. A count of 1 or
// less leaves just the library's own.
void connectFolders(const FixtureLibrary& library, std::int64_t count) {
    PosixFolderAccess access;
    Json grants = Json::array();
    const auto grant = [&](const std::string& folder) {
        grants.push_back({{"path", folder},
                          {"available", true},
                          {"bookmark", base64Encode(access.makeBookmark(folder))}});
    };
    grant(library.folder);
    // The extra folders go under the root's "Folders", next to "Documents", so no connected folder
    // lies inside another.
    const std::string beside = paths::join(paths::parent(library.folder), "Folders");
    for (std::int64_t i = 1; i < count; ++i) {
        const std::string folder = paths::join(beside, "folder-" + std::to_string(i));
        createDirectories(folder, 0755);
        grant(folder);
    }
    // Written once, after the loop, so the file names all the folders together.
    writePreferences(library, grants);
}

FixtureLibrary makeEmptyLibrary(const std::string& root) {
    FixtureLibrary library = prepare(root);
    writePreferences(library, Json::array());
    return library;
}

FixtureLibrary makeSyntheticLibrary(const std::string& root, std::int64_t count) {
    FixtureLibrary library = prepare(root);
    IndexStore store(paths::join(library.dataDirectory, "index.sqlite"));
    const double now = static_cast<double>(std::time(nullptr));
    constexpr std::array<const char*, 6> kExtensions = {"txt", "pdf", "png", "md", "zip", "jpg"};
    // Paired with kExtensions by position: both are read with the same variant, so a change to one
    // needs the same change to the other. File 8 has variant 2, a png of kind image.
    constexpr std::array<FileKind, 6> kKinds = {FileKind::document, FileKind::document,
                                                FileKind::image,    FileKind::document,
                                                FileKind::archive,  FileKind::image};
    std::vector<FileRecord> batch;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::size_t variant = static_cast<std::size_t>(i) % kExtensions.size();
        FileRecord record;
        record.name = "file-" + std::to_string(i) + "." + kExtensions[variant];
        // Each folder holds 500 files, so file 1234 is in folder-2. The path exists in the index
        // only.
        record.path =
            paths::join(library.folder, "folder-" + std::to_string(i / 500) + "/" + record.name);
        record.kind = kKinds[variant];
        // Sizes run from 1,000 to 5,000,999 bytes and are the same on each run: file 1 has 8,919
        // and file 1000 has 2,920,000.
        record.size = 1000 + (i * 7919) % 5'000'000;
        // Ages grow by a tenth of a day per file and start again after 1000 files: file 10 is one
        // day old, file 999 is 99.9 days old and file 1000 is new again.
        record.modifiedAt = record.createdAt = now - static_cast<double>(i % 1000) * kDay / 10;
        record.indexedAt = now;
        // Just the txt files, one in six, carry text that a search could match.
        record.content = variant == 0 ? "generated text of file " + std::to_string(i) : "";
        record.contentStatus = "Indexed";
        record.rootPath = library.folder;
        batch.push_back(std::move(record));
        // Records go to the store in groups of 5000, which keeps memory use level however large
        // the count is.
        if (batch.size() == 5000) {
            store.upsert(batch);
            batch.clear();
        }
    }
    // Stores what the last full group left over: with 12,000 files, two groups go in above and
    // 2,000 records here. For an exact multiple of 5000 this batch is empty.
    store.upsert(batch);
    connectFolder(library);
    return library;
}

} // namespace tamrel::bench
