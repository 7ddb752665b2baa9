#include "model/DownloadGroups.h"

#include "common/Cancelled.h"
#include "common/IcuText.h"
#include "index/DownloadOrigin.h"

#include <algorithm>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unordered_map>

namespace tamrel {

namespace {

constexpr std::size_t kDownloadCancelStride = 256;

void checkDownloadStop(std::size_t position, const std::stop_token& stop) {
    if (position % kDownloadCancelStride == 0 && stop.stop_requested())
        throw Cancelled();
}

// The origins of the addresses of one run. An origin depends only on the scheme and host, the
// beginning of an address up to its path, so a library's many addresses come from a few dozen
// origins, each derived once.
class DownloadOriginCache {
public:
    const std::optional<DownloadOrigin>& of(const std::optional<std::string>& address) {
        static const std::optional<DownloadOrigin> none;
        if (!address)
            return none;
        const std::string_view text = *address;
        std::size_t end = text.size();
        if (const std::size_t slashes = text.find("//"); slashes != std::string_view::npos)
            end = std::min(end, text.find_first_of("/?#", slashes + 2));
        key_.assign(text.substr(0, end));
        if (const auto found = origins_.find(key_); found != origins_.end())
            return found->second;
        return origins_.emplace(key_, DownloadOrigin::from(key_)).first->second;
    }

private:
    std::unordered_map<std::string, std::optional<DownloadOrigin>> origins_;
    std::string key_;
};

// Sorts `files` newest download first. The dates are read once into a compact table, so the sort
// compares numbers in order and reaches into the records only for equal dates.
void sortNewestFirst(const LibraryList& library, LibraryIndices& files) {
    std::vector<std::pair<Date, std::uint32_t>> keyed;
    keyed.reserve(files.size());
    for (const std::uint32_t index : files)
        keyed.emplace_back(downloads::downloadDate(library[index]), index);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return library[a.second].path < library[b.second].path;
    });
    for (std::size_t at = 0; at < keyed.size(); ++at)
        files[at] = keyed[at].second;
}

bool countsWithoutOrigin(const LibraryRecord& record) {
    return downloads::liesInDownloadsFolder(record.path) || record.sourceURL().has_value() ||
           record.downloadedAt().has_value();
}

} // namespace

const DownloadGroup* DownloadGrouping::group(std::string_view id) const {
    for (const DownloadGroup& group : groups)
        if (group.id == id)
            return &group;
    return nullptr;
}

namespace downloads {

Date downloadDate(const LibraryRecord& record) {
    const auto& downloaded = record.downloadedAt();
    return downloaded ? *downloaded : record.createdAt;
}

bool liesInDownloadsFolder(std::string_view path) {
    constexpr std::string_view component = "Downloads";
    for (std::size_t at = path.find(component); at != std::string_view::npos;
         at = path.find(component, at + 1)) {
        const std::size_t end = at + component.size();
        if ((at == 0 || path[at - 1] == '/') && (end == path.size() || path[end] == '/'))
            return true;
    }
    return false;
}

bool newerDownload(const LibraryRecord& a, const LibraryRecord& b) {
    const Date dateA = downloadDate(a);
    const Date dateB = downloadDate(b);
    if (dateA != dateB)
        return dateA > dateB;
    return a.path < b.path; // UTF-8 byte order is code point order
}

std::vector<DownloadGroup> makeGroups(const LibraryList& library, std::stop_token stop) {
    std::vector<DownloadGroup> groups;
    std::unordered_map<std::string, std::size_t> groupSlots;
    auto slotFor = [&](const std::string& id) -> DownloadGroup& {
        auto [found, added] = groupSlots.try_emplace(id, groups.size());
        if (added)
            groups.push_back({.id = id});
        return groups[found->second];
    };
    DownloadOriginCache origins;
    std::size_t position = 0;
    for (const LibraryRecord& record : library) {
        checkDownloadStop(position, stop);
        const auto index = static_cast<std::uint32_t>(position++);
        if (record.kind == FileKind::folder)
            continue;
        if (const auto& origin = origins.of(record.sourceURL())) {
            DownloadGroup& group = slotFor(origin->id);
            group.name = origin->name;
            group.symbol = origin->symbol;
            group.files.push_back(index);
            continue;
        }
        if (!countsWithoutOrigin(record))
            continue;
        DownloadGroup& group = slotFor(kUnknownId);
        group.name = "Other downloads";
        group.symbol = "arrow.down.circle";
        group.files.push_back(index);
    }
    for (DownloadGroup& group : groups)
        sortNewestFirst(library, group.files);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DownloadGroup& a, const DownloadGroup& b) {
                         const bool unknownA = a.id == kUnknownId;
                         const bool unknownB = b.id == kUnknownId;
                         if (unknownA != unknownB)
                             return unknownB;
                         if (a.files.size() != b.files.size())
                             return a.files.size() > b.files.size();
                         return a.name < b.name;
                     });
    return groups;
}

LibraryIndices allDownloads(const LibraryList& library, const std::vector<DownloadGroup>& groups,
                            std::stop_token stop) {
    LibraryIndices all;
    std::size_t total = 0;
    for (const DownloadGroup& group : groups)
        total += group.files.size();
    all.reserve(total);
    for (const DownloadGroup& group : groups)
        all.insert(all.end(), group.files.begin(), group.files.end());
    if (stop.stop_requested())
        throw Cancelled();
    sortNewestFirst(library, all);
    return all;
}

std::vector<std::string> searchWords(std::string_view text) {
    std::vector<std::string> words;
    const icu::UnicodeString unicodeText = icutext::fromUtf8(text);
    icu::UnicodeString word;
    for (int32_t at = 0; at < unicodeText.length();) {
        const UChar32 character = unicodeText.char32At(at);
        at += U16_LENGTH(character);
        if (u_isUWhiteSpace(character)) {
            if (!word.isEmpty())
                words.push_back(icutext::toUtf8(word));
            word.remove();
        } else {
            word.append(character);
        }
    }
    if (!word.isEmpty())
        words.push_back(icutext::toUtf8(word));
    return words;
}

LibraryIndices filter(const LibraryList& library, std::span<const std::uint32_t> files,
                      std::string_view search, std::optional<FileKind> kind, std::stop_token stop) {
    std::vector<std::u16string> words;
    for (const std::string& word : searchWords(search))
        words.push_back(LooseText::of(word));
    LibraryIndices kept;
    DownloadOriginCache origins;
    std::size_t position = 0;
    for (const std::uint32_t index : files) {
        checkDownloadStop(position++, stop);
        const LibraryRecord& record = library[index];
        if (kind && record.kind != *kind &&
            !(*kind == FileKind::document && record.kind == FileKind::pdf))
            continue;
        if (!words.empty()) {
            std::string text = record.name;
            text += ' ';
            if (const auto& origin = origins.of(record.sourceURL()))
                text += origin->name;
            const std::u16string loose = LooseText::of(text);
            if (!std::all_of(words.begin(), words.end(), [&](const std::u16string& word) {
                    return LooseText::contains(loose, word);
                }))
                continue;
        }
        kept.push_back(index);
    }
    return kept;
}

LibraryIndices latest(const LibraryList& library, const std::set<std::string>& approvedRoots,
                      std::int64_t limit, std::stop_token stop) {
    LibraryIndices result;
    if (limit < 1)
        return result;
    const auto cap = static_cast<std::size_t>(limit);
    result.reserve(std::min<std::size_t>(cap, 10));
    std::size_t position = 0;
    for (const LibraryRecord& record : library) {
        checkDownloadStop(position, stop);
        const auto index = static_cast<std::uint32_t>(position++);
        if (approvedRoots.empty() || !approvedRoots.contains(record.rootPath.str()))
            continue;
        if (record.kind == FileKind::folder || record.kind == FileKind::application)
            continue;
        if (!countsWithoutOrigin(record))
            continue;
        const auto place = std::find_if(result.begin(), result.end(), [&](std::uint32_t held) {
            return newerDownload(record, library[held]);
        });
        const auto at = static_cast<std::size_t>(place - result.begin());
        if (at >= cap)
            continue;
        result.insert(place, index);
        if (result.size() > cap)
            result.pop_back();
    }
    return result;
}

} // namespace downloads

std::u16string LooseText::of(std::string_view text) {
    // Most names are ASCII: they need only lower case, without ICU.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::u16string loose(text.size(), u'\0');
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            loose[at] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return loose;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString source = icutext::fromUtf8(text);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status))
        decomposed = source;
    icu::UnicodeString stripped;
    for (int32_t at = 0; at < decomposed.length();) {
        const UChar32 character = decomposed.char32At(at);
        if (u_charType(character) != U_NON_SPACING_MARK)
            stripped.append(character);
        at += U16_LENGTH(character);
    }
    // Full case folding: "ß" folds to "ss".
    stripped.foldCase();
    return {stripped.getBuffer(), static_cast<std::size_t>(stripped.length())};
}

bool LooseText::contains(const std::u16string& looseText, const std::u16string& looseWord) {
    return looseText.find(looseWord) != std::u16string::npos;
}

} // namespace tamrel
