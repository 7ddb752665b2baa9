/*
 * Sorts file extensions into image, video, audio, text or none. A MimeTable reads a
 * shared-mime-info folder once, in its constructor, into three maps; its lookups then go from
 * extension to type, through aliases and parent types, to a category. A built-in table answers
 * instead when the folder has no readable globs2 file. Callers must pass extensions already in
 * lower case, since neither table folds case at lookup.
 */
#include "platform/FileTypes.h"

#include "common/Unicode.h"

#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace tamrel::filetypes {

namespace {

constexpr const char* kSystemMimeDirectory = "/usr/share/mime";

// What a lower-case extension means when no shared-mime-info database is installed.
const std::unordered_map<std::string, MediaCategory>& builtInTable() {
    static const std::unordered_map<std::string, MediaCategory> table = [] {
        std::unordered_map<std::string, MediaCategory> entries;
        for (const char* ext :
             {"jpg",  "jpeg", "jpe", "png", "gif", "bmp", "tif", "tiff", "webp", "heic", "heif",
              "avif", "svg",  "ico", "jxl", "raw", "cr2", "nef", "dng",  "arw",  "psd",  "xcf"})
            entries[ext] = MediaCategory::image;
        for (const char* ext : {"mp4", "m4v", "mov", "avi", "mkv", "webm", "mpg", "mpeg", "wmv",
                                "flv", "3gp", "ogv", "mts", "m2ts"})
            entries[ext] = MediaCategory::video;
        for (const char* ext : {"mp3", "m4a", "aac", "wav", "flac", "ogg", "oga", "opus", "aif",
                                "aiff", "wma", "mid", "midi", "m4b"})
            entries[ext] = MediaCategory::audio;
        for (const char* ext : {"txt", "text", "md", "markdown", "csv", "tsv", "rtf", "log", "ini",
                                "cfg", "conf", "tex", "srt", "vtt", "ics", "vcf"})
            entries[ext] = MediaCategory::text;
        return entries;
    }();
    return table;
}

std::vector<std::string> splitColons(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    // An empty field between two colons is kept, so the positions stay right; "50:image/png:*.png"
    // gives three fields.
    while (std::getline(stream, field, ':'))
        fields.push_back(field);
    return fields;
}

// The extension a glob of the form "*.ext" stands for, or empty when the glob is of any other form
// (a fixed name, a wildcard in the extension, an extension of several parts such as "tar.gz").
std::string simpleExtension(const std::string& glob) {
    // Three characters is the shortest match, as in "*.c".
    if (glob.size() < 3 || glob[0] != '*' || glob[1] != '.')
        return {};
    std::string ext = glob.substr(2);
    // A dot here means several parts: "*.tar.gz" leaves "tar.gz" and is refused.
    if (ext.find_first_of("*?[]./\\") != std::string::npos)
        return {};
    return ext;
}

// One reading of a shared-mime-info database: the preferred type of every simple extension, the
// alias map and the parent types of each type.
class MimeTable {
public:
    // Reads the database under `directory`; `loaded()` is false when it has no globs2 file.
    explicit MimeTable(const std::string& directory) {
        std::ifstream globs(directory + "/globs2");
        if (!globs)
            return;
        loaded_ = true;
        // Needed only while reading, to settle which line wins an extension.
        std::unordered_map<std::string, int> weights;
        std::string line;
        while (std::getline(globs, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            auto fields = splitColons(line);
            if (fields.size() < 3)
                continue;
            // The optional fourth field holds flags; "cs" marks a case-sensitive glob, so "*.C"
            // with it is dropped below instead of claiming "c".
            bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            std::string ext = simpleExtension(fields[2]);
            if (ext.empty())
                continue;
            if (caseSensitive) {
                // A case-sensitive glob only ever matches the letters it spells; the lookups
                // here are of lower-case extensions.
                if (unicode::lowercased(ext) != ext)
                    continue;
            } else {
                ext = unicode::lowercased(ext);
            }
            // Stays at 50 when the first field is not a number, because stoi then throws and the
            // line is still used.
            int weight = 50;
            try {
                weight = std::stoi(fields[0]);
            } catch (...) {
            }
            // Highest weight wins; among equal weights the earlier line (the file lists heavier
            // globs first) is kept.
            auto known = weights.find(ext);
            // With lines of weight 50, 60 and 60 for one extension, the second replaces the first
            // and the third is skipped.
            if (known != weights.end() && known->second >= weight)
                continue;
            weights[ext] = weight;
            // Stored as globs2 spells it; ancestorsOf resolves aliases at lookup, so globs2 can be
            // read before the aliases file.
            typeByExtension_[ext] = fields[1];
        }
        readPairs(directory + "/aliases", [this](const std::string& alias, const std::string& to) {
            aliases_[alias] = to;
        });
        // A type may be listed with several parents, so they are collected, while a repeated alias
        // keeps its last target.
        readPairs(directory + "/subclasses",
                  [this](const std::string& type, const std::string& parent) {
                      parents_[type].push_back(parent);
                  });
    }

    bool loaded() const { return loaded_; }

    // An extension the database does not know, and a type with no ancestor in the four families,
    // both give none.
    MediaCategory category(const std::string& ext) const {
        auto found = typeByExtension_.find(ext);
        if (found == typeByExtension_.end())
            return MediaCategory::none;
        auto ancestors = ancestorsOf(found->second);
        auto anyWithPrefix = [&](const std::string& prefix) {
            for (const auto& type : ancestors)
                if (type.compare(0, prefix.size(), prefix) == 0)
                    return true;
            return false;
        };
        // The order decides when ancestors span several families: if image/svg+xml descends from
        // text/plain through application/xml, it is still an image, since text is tried last.
        if (anyWithPrefix("image/"))
            return MediaCategory::image;
        if (anyWithPrefix("video/"))
            return MediaCategory::video;
        if (anyWithPrefix("audio/"))
            return MediaCategory::audio;
        if (anyWithPrefix("text/"))
            return MediaCategory::text;
        return MediaCategory::none;
    }

private:
    template <typename Handler> static void readPairs(const std::string& file, Handler handler) {
        std::ifstream stream(file);
        std::string line;
        while (std::getline(stream, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // Splits at the first space; a line without one is skipped.
            auto space = line.find(' ');
            if (space == std::string::npos)
                continue;
            handler(line.substr(0, space), line.substr(space + 1));
        }
    }

    // Follows one alias step; a type that is no alias comes back unchanged.
    std::string canonical(const std::string& type) const {
        auto alias = aliases_.find(type);
        return alias == aliases_.end() ? type : alias->second;
    }

    // The type itself and every type it is a subclass of, transitively.
    std::set<std::string> ancestorsOf(const std::string& type) const {
        // Doubles as the visited set: a type reached by two paths or in a loop is expanded once,
        // so the walk ends.
        std::set<std::string> seen;
        std::vector<std::string> pending{canonical(type)};
        while (!pending.empty()) {
            std::string next = pending.back();
            pending.pop_back();
            if (!seen.insert(next).second)
                continue;
            auto parents = parents_.find(next);
            if (parents == parents_.end())
                continue;
            for (const auto& parent : parents->second)
                pending.push_back(canonical(parent));
        }
        return seen;
    }

    bool loaded_ = false;
    std::unordered_map<std::string, std::string> typeByExtension_;
    std::unordered_map<std::string, std::string> aliases_;
    std::unordered_map<std::string, std::vector<std::string>> parents_;
};

// A loaded database is the sole authority: an extension it lacks gives none, even if the built-in
// table has it.
MediaCategory lookUp(const MimeTable& table, std::string_view lowercaseExtension) {
    if (lowercaseExtension.empty())
        return MediaCategory::none;
    std::string ext(lowercaseExtension);
    if (table.loaded())
        return table.category(ext);
    auto found = builtInTable().find(ext);
    return found == builtInTable().end() ? MediaCategory::none : found->second;
}

} // namespace

// The system database is read on the first call and kept for the life of the process, so later
// changes to it go unseen.
MediaCategory categoryForExtension(std::string_view lowercaseExtension) {
    static const MimeTable systemTable(kSystemMimeDirectory); // initialised once, thread-safely
    return lookUp(systemTable, lowercaseExtension);
}

// Builds a fresh table on every call, so each lookup rereads the database files.
MediaCategory categoryForExtension(std::string_view lowercaseExtension,
                                   const std::string& mimeDirectory) {
    return lookUp(MimeTable(mimeDirectory), lowercaseExtension);
}

} // namespace tamrel::filetypes
