/*
 * Recognises applications in the user's Applications folder, either single AppImage files or
 * folders with a desktop entry, and judges whether they may be offered for cleanup. Eligibility
 * checks yield an identity, which the candidate builder compares with the one found by a measuring
 * walk. The same walk in hashing mode produces the digest for a snapshot. Measuring records most
 * obstacles as a review-only reason, while hashing throws for them. Identities are read at the
 * start and again at the end, so a change in between is noticed and refused.
 */
#include "cleanup/CleanupApplicationBundle.h"

#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupPolicy.h"
#include "cleanup/FileContentSnapshot.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "index/IndexingPolicy.h"
#include "platform/DirectoryWalker.h"
#include "platform/RunningPrograms.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <limits>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace tamrel::CleanupApplicationBundle {

namespace {

// One item met inside an application folder.
struct Entry {
    std::string path;
    // Taken from the walk's own stat, and the reference against which the hashing pass checks
    // later readings.
    CleanupFileIdentity identity;
    bool directory = false;
    std::uint32_t mode = 0; // permission bits (mode & 07777)
};

constexpr std::string_view kDesktopSuffix = ".desktop";
// Bounds the work spent on a folder that holds a great many desktop files.
constexpr std::size_t kMostDescriptorsTried = 16;

[[noreturn]] void fail(const char* sentence) {
    throw CleanupActionError::invalid(sentence);
}

// True when resolving symbolic links leaves the path equal to its standardized form. Containment
// tests compare path text, so a link that leads elsewhere would make them speak about the wrong
// place.
bool noLinkOnTheWay(const std::string& path) {
    return paths::standardize(path) == paths::resolveSymlinks(path);
}

std::string trimmedAscii(std::string_view text) {
    // The carriage return is included because lines are split at the newline alone, which leaves
    // one at the end of each line in files with CRLF endings.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The value escapes of desktop entry files: \s \n \t \r \\.
std::string unescapeValue(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        // Covers the escaped backslash and any other character: the backslash goes and the
        // character stays, so \x gives x.
        default:
            result += value[i];
            break;
        }
    }
    return result;
}

// The program of an Exec= command line: the first argument, quoted or bare.
std::string programOf(std::string_view command) {
    std::string program;
    std::size_t i = command.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return {};
    // For "bin/my app" %U in quotes as shown, the result is bin/my app; the bare form bin/app %U
    // gives bin/app. Inside quotes a backslash makes the next character literal, so an escaped
    // quote does not end the name.
    if (command[i] == '"') {
        for (++i; i < command.size() && command[i] != '"'; ++i) {
            if (command[i] == '\\' && i + 1 < command.size())
                ++i;
            program += command[i];
        }
        // Without a closing quote the result is empty, which the caller rejects.
        return i < command.size() ? program : std::string();
    }
    for (; i < command.size() && command[i] != ' '; ++i)
        program += command[i];
    return program;
}

// A key that is missing leaves its string empty; the caller's checks on type and program then
// refuse the entry.
struct DesktopEntry {
    std::string type;
    std::string exec;
};

// The keys Type and Exec of the [Desktop Entry] group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view data) {
    if (!unicode::isValidUtf8(data))
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    bool sawGroup = false;
    std::size_t start = 0;
    while (start < data.size()) {
        // The last line may lack a newline; it then runs to the end of the data, and the next
        // start lies beyond it and ends the loop.
        std::size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        const std::string line = trimmedAscii(data.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other header switches reading off again, so the Exec of a group such as [Desktop
            // Action New] cannot replace the main one. A key repeated within the group takes its
            // last value.
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmedAscii(std::string_view(line).substr(0, equals));
        const std::string value = trimmedAscii(std::string_view(line).substr(equals + 1));
        if (key == "Type")
            entry.type = unescapeValue(value);
        else if (key == "Exec")
            entry.exec = unescapeValue(value);
    }
    if (!sawGroup)
        return std::nullopt;
    return entry;
}

// Accepts a desktop file only if it describes a program that lives inside the same folder. Every
// refusal, including a thrown error, becomes an empty result, so the caller can go on to the next
// name.
std::optional<Descriptor> descriptorFrom(const std::string& folder, const std::string& name) {
    const std::string file = paths::join(folder, name);
    try {
        if (!noLinkOnTheWay(file))
            return std::nullopt;
        const CleanupFileIdentity identity = CleanupFileIdentity::read(file);
        // The size is checked before reading, which keeps the data held in memory bounded.
        if (identity.size > kDescriptorSizeLimit || !IndexingPolicy::isAvailableLocally(file))
            return std::nullopt;
        const auto entry = parseDesktopEntry(boundedDescriptorData(file, identity));
        if (!entry || entry->type != "Application")
            return std::nullopt;
        const std::string program = programOf(entry->exec);
        // An absolute path names a program by its place in the system, not as part of this folder.
        // A bare name is taken relative to the folder and is not searched for in PATH.
        if (program.empty() || program.front() == '/')
            return std::nullopt;
        const std::string executable = paths::standardize(paths::join(folder, program));
        // Tested on the standardized path, so a program written with parent steps is judged by
        // where it leads.
        if (!paths::isInside(executable, folder) || !noLinkOnTheWay(executable))
            return std::nullopt;
        // The value is dropped on purpose: the call matters because a failure throws and so
        // rejects the descriptor.
        CleanupFileIdentity::read(executable);
        // Read once more, so that what was parsed still belongs to the file now at this path.
        if (CleanupFileIdentity::read(file) != identity)
            return std::nullopt;
        // The identifier is the file name without its suffix: org.example.Editor.desktop gives
        // org.example.Editor.
        return Descriptor{name.substr(0, name.size() - kDesktopSuffix.size()), executable};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isElfProgram(const std::string& path) {
    try {
        const CleanupFileIdentity identity = CleanupFileIdentity::read(path);
        UniqueFd fd(openWithoutTouching(path));
        // Ties the opened file to the one just examined by path; if it was swapped in between, the
        // bytes would belong to something else.
        if (!fd || descriptorIdentity(fd.get()) != identity)
            return false;
        char magic[4] = {};
        // Compares the first four bytes with the ELF signature. A shorter file returns fewer than
        // four and fails.
        return ::pread(fd.get(), magic, sizeof magic, 0) == 4 && magic[0] == 0x7f &&
               magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
    } catch (const std::exception&) {
        return false;
    }
}

bool hasProtectedPackageAbove(const std::string& path) {
    // Starts at the parent, so the item's own extension is not tested. The path must be absolute,
    // because reaching "/" is what ends the climb.
    std::string folder = paths::parent(path);
    while (folder != "/") {
        if (CleanupPolicy::isProtectedPackageExtension(
                CleanupPolicy::lowercasedExtension(paths::lastComponent(folder))))
            return true;
        folder = paths::parent(folder);
    }
    return false;
}

std::string listingLine(const std::string& relative, std::int64_t size, std::uint32_t mode,
                        const std::string& digestOrDirectory) {
    // The length in front keeps names containing colons or newlines from being mistaken for other
    // fields. A 10-byte bin/app with mode 0755 gives 7:bin/app:10:493: followed by its digest, the
    // mode being written in decimal.
    return std::to_string(relative.size()) + ":" + relative + ":" + std::to_string(size) + ":" +
           std::to_string(mode) + ":" + digestOrDirectory + "\n";
}

// The measuring or hashing walk over one AppImage file.
TreeResult inspectFile(const std::string& path, bool hashContents, std::stop_token stop) {
    TreeResult result;
    result.identity = applicationIdentity(path);
    result.size = result.identity.size;
    if (result.size > kReviewSizeLimit)
        result.reviewOnlyReason = text::reasonOver5GB;
    if (hashContents) {
        // The size reason recorded above is enough for a measuring run, but a file over the limit
        // is not hashed.
        if (result.reviewOnlyReason)
            fail(result.reviewOnlyReason->c_str());
        const CleanupContentSnapshot content = fileContentSnapshot(path, stop);
        // The digest counts only if it was computed from the same file that was measured.
        if (content.identity != result.identity)
            fail(text::changedDuringReview);
        result.digest = content.sha256;
    }
    if (applicationIdentity(path) != result.identity)
        fail(text::changedWhileChecked);
    return result;
}

// The measuring or hashing walk over one application folder.
TreeResult inspectFolder(const std::string& bundle, bool hashContents,
                         const std::vector<std::string>& excludedPaths,
                         std::int64_t inspectionLimit, std::stop_token stop) {
    TreeResult result;
    // Read before the walk and compared again at the very end, in both modes.
    result.identity = directoryIdentity(bundle);
    // The caller can lower the limit but not raise it above the fixed one. A negative value
    // becomes 0, and then the first entry already counts as too many.
    const std::int64_t limit =
        std::max<std::int64_t>(std::min(inspectionLimit, kInspectionLimit), 0);
    std::vector<std::string> excluded;
    for (const std::string& path : excludedPaths)
        excluded.push_back(paths::resolveSymlinks(path));

    std::vector<Entry> entries;
    std::int64_t counted = 0;
    std::optional<std::int64_t> visited;
    bool readError = false;
    // The one place where the modes part for most obstacles: hashing stops with an error, while
    // measuring notes the reason and lets the callback decide how to go on. A later reason
    // replaces an earlier one.
    auto setReason = [&](const char* reason) {
        if (hashContents)
            fail(reason);
        result.reviewOnlyReason = reason;
    };

    auto onEntry = [&](const WalkEntry& item) -> WalkAction {
        throwIfCancelled(stop);
        if (readError)
            return WalkAction::stop;
        // Tested before counting, so a folder with exactly the limit passes. With a limit of 3,
        // the fourth entry sets the reason and 3 are reported as visited.
        if (counted >= limit) {
            result.reviewOnlyReason = text::reasonTooMany;
            visited = limit;
            if (hashContents)
                fail(text::reasonTooMany);
            return WalkAction::stop;
        }
        ++counted;
        // Drops the folder and the slash after it, so the folder path must be passed without a
        // trailing slash.
        const std::string relative = item.path.substr(bundle.size() + 1);
        const bool excludedItem =
            std::any_of(excluded.begin(), excluded.end(), [&](const std::string& folder) {
                return CleanupPolicy::protectedContains(item.path, folder);
            });
        // The private-name test sees the part below the application folder; eligibility has
        // already judged the components above. Skipped items add nothing to the size, so the total
        // then covers just the rest.
        if (CleanupPolicy::hasPrivateComponent("/" + relative) || excludedItem) {
            setReason(text::reasonProtected);
            return WalkAction::skipChildren;
        }
        if (!item.nameIsValidUtf8) {
            setReason(text::reasonUnavailableParts);
            return WalkAction::skipChildren;
        }
        // The link is not added to the entries. In measuring mode the walk carries on, so the size
        // of the remaining items is still collected.
        if (item.isSymlink()) {
            setReason(text::reasonLinked);
            return WalkAction::proceed;
        }
        if (!item.isDirectory() && !item.isRegularFile()) {
            setReason(text::reasonUnavailableParts);
            return WalkAction::proceed;
        }
        // A different device means something else is mounted inside the folder, which is not part
        // of the application.
        if (item.info.st_dev != result.identity.device || !noLinkOnTheWay(item.path) ||
            !IndexingPolicy::isAvailableLocally(item.path)) {
            setReason(text::reasonUnavailableParts);
            return WalkAction::skipChildren;
        }
        if (item.isRegularFile()) {
            const std::int64_t size = item.info.st_size;
            // The room left is compared by subtraction, because adding first could already
            // overflow the signed total.
            if (size < 0 || result.size > std::numeric_limits<std::int64_t>::max() - size)
                fail(text::sizeUnreadable);
            result.size += size;
        }
        entries.push_back(Entry{item.path, CleanupFileIdentity::fromStat(item.info),
                                item.isDirectory(),
                                static_cast<std::uint32_t>(item.info.st_mode & 07777)});
        // A total exactly at the limit passes. Once it is exceeded the answer is settled, so
        // walking further would gain nothing.
        if (result.size > kReviewSizeLimit) {
            setReason(text::reasonOver5GB);
            return WalkAction::stop;
        }
        return WalkAction::proceed;
    };
    // Just sets a flag; the next entry stops the walk, and the check after the walk catches a
    // problem that no entry followed.
    auto onProblem = [&](const std::string&) { readError = true; };

    try {
        WalkOptions options;
        options.sameFileSystem = true;
        walkDirectory(bundle, options, onEntry, onProblem, stop);
    } catch (const std::system_error&) {
        // Errors thrown by the callbacks are not system errors, so they pass this handler with
        // their own sentences.
        fail(text::noWalk);
    }
    // Set last, so an incomplete reading takes precedence over any reason noted during the walk.
    if (readError) {
        if (hashContents)
            fail(text::reasonRead);
        result.reviewOnlyReason = text::reasonRead;
    }
    result.visited = visited.value_or(counted);

    if (hashContents) {
        // Directory order depends on the file system. Sorting by path makes an unchanged folder
        // give the same digest each time, and the pointers stay valid because the entries no
        // longer change.
        std::vector<const Entry*> sorted;
        for (const Entry& entry : entries)
            sorted.push_back(&entry);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Entry* a, const Entry* b) { return a->path < b->path; });
        Sha256 hasher;
        for (const Entry* entry : sorted) {
            throwIfCancelled(stop);
            const std::string relative = entry->path.substr(bundle.size() + 1);
            if (entry->directory) {
                // Folders contribute their name and mode, so an added empty folder or changed
                // permissions also alter the digest.
                hasher.update(listingLine(relative, 0, entry->mode, "directory"));
                continue;
            }
            const CleanupContentSnapshot content = fileContentSnapshot(entry->path, stop);
            // Compared with the identity from the walk, so a file replaced between listing and
            // hashing is refused.
            if (content.identity != entry->identity)
                fail(text::changedDuringReview);
            hasher.update(listingLine(relative, entry->identity.size, entry->mode, content.sha256));
        }
        // A second pass over everything, because a file hashed early may change while later ones
        // are still being read.
        for (const Entry& entry : entries) {
            throwIfCancelled(stop);
            const CleanupFileIdentity now = entry.directory ? directoryIdentity(entry.path)
                                                            : CleanupFileIdentity::read(entry.path);
            if (now != entry.identity)
                fail(text::changedDuringReview);
        }
        result.digest = hex(hasher.finish());
    }
    if (directoryIdentity(bundle) != result.identity)
        fail(text::changedWhileChecked);
    return result;
}

} // namespace

bool isAppImageName(std::string_view name) {
    return CleanupPolicy::lowercasedExtension(name) == "appimage";
}

bool isApplication(const std::string& path, const struct stat& info,
                   const std::string& applicationsFolder) {
    if (!paths::isInside(path, applicationsFolder))
        return false;
    // A file is judged by name alone here; its ELF signature is checked when its identifier is
    // requested.
    if (S_ISREG(info.st_mode))
        return isAppImageName(paths::lastComponent(path));
    return S_ISDIR(info.st_mode) && applicationDescriptor(path).has_value();
}

std::optional<Descriptor> applicationDescriptor(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        // The name must be longer than the suffix, or the identifier cut from it would be empty.
        if (name.size() > kDesktopSuffix.size() && name.ends_with(kDesktopSuffix) &&
            name.front() != '.' && unicode::isValidUtf8(name))
            names.emplace_back(name);
    }
    // Directory listings come in no fixed order. Sorting before the cut means the same names are
    // tried each time, and the first valid one in name order describes the application.
    std::sort(names.begin(), names.end());
    if (names.size() > kMostDescriptorsTried)
        names.resize(kMostDescriptorsTried);
    for (const std::string& name : names) {
        if (auto descriptor = descriptorFrom(folder, name))
            return descriptor;
    }
    return std::nullopt;
}

std::optional<std::string> applicationIdentifier(const std::string& path) {
    struct stat info {};
    // Does not follow a link at the path itself, so a link is neither a folder nor a regular file
    // below and gets no identifier.
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode)) {
        if (auto descriptor = applicationDescriptor(path))
            return descriptor->identifier;
        return std::nullopt;
    }
    const std::string name = paths::lastComponent(path);
    if (!S_ISREG(info.st_mode) || !isAppImageName(name) || !isElfProgram(path))
        return std::nullopt;
    // Cuts nine characters. The extension was matched without regard to case, which leaves its
    // length the same, so Editor.appimage and Editor.AppImage both give Editor.
    std::string identifier = name.substr(0, name.size() - std::string_view(".AppImage").size());
    if (identifier.empty())
        return std::nullopt;
    return identifier;
}

CleanupFileIdentity directoryIdentity(const std::string& path) {
    struct stat info {};
    // Relative paths are refused along with links and non-folders, so the result does not depend
    // on the working directory.
    if (path.empty() || path.front() != '/' || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || !IndexingPolicy::isAvailableLocally(path))
        fail(text::notAvailable);
    return CleanupFileIdentity::fromStat(info);
}

CleanupFileIdentity applicationIdentity(const std::string& path) {
    struct stat info {};
    if (path.empty() || path.front() != '/' || ::lstat(path.c_str(), &info) != 0)
        fail(text::notAvailable);
    // Folders go through the directory check; of the rest, regular files alone are accepted.
    if (S_ISDIR(info.st_mode))
        return directoryIdentity(path);
    if (!S_ISREG(info.st_mode) || info.st_size < 0 || !IndexingPolicy::isAvailableLocally(path))
        fail(text::notAvailable);
    return CleanupFileIdentity::fromStat(info);
}

std::string boundedDescriptorData(const std::string& path, const CleanupFileIdentity& expected) {
    UniqueFd fd(openWithoutTouching(path));
    if (!fd)
        throwSystemError(path, errno);
    // Checked on the open descriptor before reading, because the path may have been given another
    // file since the caller looked.
    if (descriptorIdentity(fd.get()) != expected)
        fail(text::changedWhileChecked);
    // One byte more than allowed, so a file that has grown past the limit shows up as too long
    // instead of being cut off unnoticed.
    std::string data(static_cast<std::size_t>(kDescriptorSizeLimit) + 1, '\0');
    ssize_t count;
    // A read interrupted by a signal before any data arrived is simply repeated.
    do {
        count = ::read(fd.get(), data.data(), data.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        throwSystemError(path, errno);
    // A single read has to deliver the whole file. An empty, short or longer result is treated as
    // a change.
    if (count == 0 || count > kDescriptorSizeLimit || count != expected.size)
        fail(text::changedWhileChecked);
    data.resize(static_cast<std::size_t>(count));
    // Both are needed: the descriptor shows a change to the opened file, the path shows that
    // another file has taken its place.
    if (descriptorIdentity(fd.get()) != expected || CleanupFileIdentity::read(path) != expected)
        fail(text::changedWhileChecked);
    return data;
}

bool isRunning(const std::string& path) {
    const std::vector<std::string> programs = runningProgramPaths();
    // Any program started from within the path counts, so a helper running inside an application
    // folder marks the whole folder as running.
    return std::any_of(programs.begin(), programs.end(), [&](const std::string& program) {
        return CleanupPolicy::liesWithin(program, path);
    });
}

// Goes from tests on the path to those that read files and list running programs, so the costlier
// ones are reached last. A refusal returns nothing, but an item whose identity cannot be read
// throws.
std::optional<CleanupFileIdentity>
eligibleIdentity(const std::string& path, const std::string& root, const std::string& home,
                 const std::vector<std::string>& excludedPaths, Date now,
                 const CleanupDiscoveryMetadata& metadata) {
    const std::string standardized = paths::standardize(path);
    const std::string resolved = paths::resolveSymlinks(path);
    struct stat info {};
    // A failed lstat counts as not a folder; such a path goes on only with an AppImage name and
    // then fails at the identity.
    const bool isFolder = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!isFolder && !isAppImageName(paths::lastComponent(standardized)))
        return std::nullopt;
    if (standardized != resolved)
        return std::nullopt;
    if (!CleanupPolicy::liesWithin(resolved, paths::resolveSymlinks(root)))
        return std::nullopt;
    if (CleanupPolicy::hasPrivateComponent(standardized))
        return std::nullopt;
    for (const std::string& excluded : excludedPaths) {
        if (CleanupPolicy::protectedContains(resolved, paths::resolveSymlinks(excluded)))
            return std::nullopt;
    }
    // The home folder is resolved because it is compared with a resolved path.
    const std::string applications = paths::join(paths::resolveSymlinks(home), "Applications");
    if (!paths::isInside(resolved, applications) || CleanupPolicy::isInSystemFolder(resolved))
        return std::nullopt;
    if (hasProtectedPackageAbove(resolved))
        return std::nullopt;
    // An unknown last use does not mean unused: a missing, non-finite, zero or negative date
    // refuses the item. A use exactly as long ago as the limit is old enough.
    if (!metadata.lastUsedAt || !std::isfinite(*metadata.lastUsedAt) || *metadata.lastUsedAt <= 0 ||
        *metadata.lastUsedAt > now - kUnusedAge)
        return std::nullopt;
    const CleanupFileIdentity identity = applicationIdentity(resolved);
    // Separate from the last use: an application that was recently installed or updated is left
    // out even if it has not been opened for long.
    if (identity.modifiedAt() > now - kUnmodifiedAge)
        return std::nullopt;
    const auto identifier = applicationIdentifier(resolved);
    if (!identifier)
        return std::nullopt;
    if (isRunning(resolved))
        return std::nullopt;
    return identity;
}

TreeResult inspect(const std::string& path, bool hashContents,
                   const std::vector<std::string>& excludedPaths, std::int64_t inspectionLimit,
                   std::stop_token stop) {
    throwIfCancelled(stop);
    struct stat info {};
    // Everything else goes to the folder walk, where a missing path or a link is refused by its
    // first identity check.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return inspectFile(path, hashContents, stop);
    return inspectFolder(path, hashContents, excludedPaths, inspectionLimit, stop);
}

CleanupContentSnapshot snapshot(const std::string& path, std::stop_token stop) {
    // No excluded paths are passed, so exclusions have to be applied before a snapshot is
    // requested.
    const TreeResult result = inspect(path, true, {}, kInspectionLimit, stop);
    if (result.reviewOnlyReason)
        fail(result.reviewOnlyReason->c_str());
    // Guards the dereference below: no snapshot is built without a digest.
    if (!result.digest)
        fail(text::needsReview);
    return CleanupContentSnapshot{result.identity, *result.digest};
}

std::optional<CleanupCandidate>
applicationCandidate(const std::string& path, const std::string& root, const std::string& home,
                     const std::vector<std::string>& excludedPaths, Date now,
                     const CleanupDiscoveryMetadata& metadata, std::stop_token stop) {
    const auto identity = eligibleIdentity(path, root, home, excludedPaths, now, metadata);
    if (!identity)
        return std::nullopt;
    const std::string resolved = paths::resolveSymlinks(path);
    // Measures without hashing, which keeps discovery from reading every file's contents.
    const TreeResult result = inspect(resolved, false, excludedPaths, kInspectionLimit, stop);
    // Joins the two steps: a different identity means the item changed between the eligibility
    // checks and the measuring. An item without any bytes has nothing to free. One with a
    // review-only reason is still returned and carries that reason along.
    if (result.size <= 0 || result.identity != *identity)
        return std::nullopt;
    return CleanupCandidate::make(resolved, std::nullopt, result.size, identity->modifiedAt(),
                                  CleanupCategory::unusedApps, *identity, metadata.lastUsedAt,
                                  result.reviewOnlyReason);
}

} // namespace tamrel::CleanupApplicationBundle
