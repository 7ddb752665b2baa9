/*
 * Turns mount table text into entries and picks the entry that holds a folder. Lines and fields
 * are first cut as views into the caller's text and unescaped only afterwards, so an escaped space
 * cannot split a field. The lookup relies on the entries keeping the order of the text, and the
 * pointer it returns points into the caller's vector, so it lasts only while that vector is
 * unchanged.
 */
#include "platform/MountInfo.h"

#include <charconv>

namespace tamrel {

namespace {

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The fields of one line, separated by single spaces (the kernel escapes the ones inside a field).
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t end = line.find(' ');
        // An empty field, from a leading or doubled space, is dropped and does not shift the
        // fields after it.
        if (end != 0)
            fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 1);
    }
    return fields;
}

// The whole text must be digits that fit: "8" passes, while "", "8x" and an overflowing number
// fail.
bool parseNumber(std::string_view text, unsigned& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Whether `path` is `folder` or lies below it.
bool liesAtOrBelow(std::string_view path, std::string_view folder) {
    // The root already ends in a slash, so the test below would look at the "h" of "/home" and
    // fail.
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    // The slash after the prefix keeps "/mnt/ab" from counting as below "/mnt/a".
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte; "\040" gives 0 * 64 + 4 * 8 +
        // 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' &&
            isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2]) &&
            isOctalDigit(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            // Skipping the digits means decoded output is not read again: "\134040" becomes the
            // text "\040".
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A line: id, parent id, major:minor, root, mount point, options, optional fields ending with a
// lone "-", then type, source and the file system's own options.
std::vector<MountInfoEntry> parseMountInfo(std::string_view text) {
    std::vector<MountInfoEntry> mounts;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::vector<std::string_view> fields = fieldsOf(line);
        // The search starts past the six fixed fields, so a "-" among them is not taken for the
        // separator.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // Also rejects a line without a separator, where the index has reached the field count.
        if (separator + 2 >= fields.size())
            continue;
        const std::string_view device = fields[2];
        const std::size_t colon = device.find(':');
        MountInfoEntry entry;
        if (colon == std::string_view::npos || !parseNumber(device.substr(0, colon), entry.major) ||
            !parseNumber(device.substr(colon + 1), entry.minor))
            continue;
        entry.root = unescapeMountField(fields[3]);
        entry.mountPoint = unescapeMountField(fields[4]);
        entry.type = unescapeMountField(fields[separator + 1]);
        entry.source = unescapeMountField(fields[separator + 2]);
        if (entry.mountPoint.empty() || entry.mountPoint.front() != '/')
            continue;
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

const MountInfoEntry* mountHolding(const std::vector<MountInfoEntry>& mounts, unsigned major,
                                   unsigned minor, std::string_view folder) {
    const MountInfoEntry* first = nullptr;
    // Candidates are all prefixes of the same folder, so the longest mount point is the deepest.
    const MountInfoEntry* deepest = nullptr;
    for (const MountInfoEntry& mount : mounts) {
        if (mount.major != major || mount.minor != minor)
            continue;
        if (!first)
            first = &mount;
        // Of two mounts on one folder the later, listed after, is the one on top.
        if (liesAtOrBelow(folder, mount.mountPoint) &&
            (!deepest || mount.mountPoint.size() >= deepest->mountPoint.size()))
            deepest = &mount;
    }
    return deepest ? deepest : first;
}

} // namespace tamrel
