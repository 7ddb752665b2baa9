/*
 * Turns a folder's ignore file into rules and tests a path against one rule at a time. Loading
 * reads the file under a size limit, checks its encoding, then splits it into trimmed patterns,
 * each stored with its folder. Matching keeps no state: it takes that folder and pattern as plain
 * strings, makes the path relative to the folder and leaves wildcards to `fnmatch`. A file that
 * can't be read gives an empty list, not an error.
 */
#include "index/GitIgnore.h"

#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "index/IndexingPolicy.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

// Reads the whole ignore file, or nothing when it is not a small ordinary file.
std::optional<std::string> readIgnoreFile(const std::string& file) {
    // Asked before opening, so a file reported as not available locally is never opened.
    if (!IndexingPolicy::isAvailableLocally(file))
        return std::nullopt;
    // O_NONBLOCK so that a FIFO planted under the name cannot stall the scan.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return std::nullopt;
    struct stat info {};
    // Type and size come from the open descriptor, not the path, so they describe the very file
    // that is read below.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size >= kMaxIgnoreFileSize)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // A read may return fewer bytes than asked, so it repeats until the buffer is full or the file
    // ends early. Bytes appended after the size was taken are not read.
    while (done < text.size()) {
        ssize_t got = ::read(fd.get(), text.data() + done, text.size() - done);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    // Drops the unfilled zero bytes if the file shrank: 300 bytes read of an expected 500 leave a
    // text of 300.
    text.resize(done);
    return text;
}

// Length of the newline character at `at`, or 0: LF, VT, FF, CR, NEL, LINE and PARAGRAPH
// SEPARATOR. A CR LF pair counts as two newlines, leaving an empty line between them.
std::size_t newlineLength(std::string_view text, std::size_t at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x0A && c <= 0x0D)
        return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[at + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[at + 2]) == 0xA9))
        return 3;
    return 0;
}

std::string_view trimSpacesAndTabs(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::vector<IgnoreRule> loadIgnoreRules(const std::string& folder) {
    std::vector<IgnoreRule> rules;
    const auto text = readIgnoreFile(folder == "/" ? "/.gitignore" : folder + "/.gitignore");
    // The whole text is checked at once, so a single invalid byte discards every rule in the file.
    if (!text || !unicode::isValidUtf8(*text))
        return rules;
    auto addLine = [&](std::string_view line) {
        line = trimSpacesAndTabs(line);
        if (line.empty() || line.front() == '#' || line.front() == '!')
            return;
        // Copies the line, because the view points into `text`, which ends with this function.
        rules.push_back({folder, std::string(line)});
    };
    std::string_view all = *text;
    std::size_t start = 0;
    // Stepping byte by byte can't split a character: in valid UTF-8, continuation bytes never look
    // like the first byte of a newline.
    for (std::size_t i = 0; i < all.size();) {
        if (std::size_t length = newlineLength(all, i)) {
            addLine(all.substr(start, i - start));
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    // The last line may have no newline after it; if it has one, this piece is empty and is
    // dropped.
    addLine(all.substr(start));
    return rules;
}

bool ignoreMatch(std::string_view path, std::string_view base, std::string_view pattern) {
    // The slash check keeps base "/a/b" from claiming "/a/bc"; the length check comes first so
    // that index is in range.
    if (path.size() <= base.size() + 1 || path.substr(0, base.size()) != base ||
        path[base.size()] != '/')
        return false;
    const std::string relative(path.substr(base.size() + 1));
    while (!pattern.empty() && pattern.front() == '/')
        pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == '/')
        pattern.remove_suffix(1);
    const std::string stripped(pattern);

    if (stripped.find('/') != std::string::npos) {
        if (::fnmatch(stripped.c_str(), relative.c_str(), FNM_PATHNAME) == 0)
            return true;
        // This prefix is compared literally, without wildcards: "docs/out" covers "docs/out/a.txt"
        // but not "docs/output".
        return relative.size() > stripped.size() && relative.starts_with(stripped) &&
               relative[stripped.size()] == '/';
    }
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start) {
            const std::string component = relative.substr(start, end - start);
            // With no flags, a leading dot is not special, so "*" also matches ".env".
            if (::fnmatch(stripped.c_str(), component.c_str(), 0) == 0)
                return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace tamrel
