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
    std::unordered_map<std::string, std::size_t> slots;
    auto slotFor = [&](const std::string& id) -> DownloadGroup& {
        auto [found, added] = slots.try_emplace(id, groups.size());
        if (added)
            groups.push_back({.id = id});
        return groups[found->second];
    };
    std::size_t position = 0;
    for (const LibraryRecord& record : library) {
        checkDownloadStop(position, stop);
        const auto index = static_cast<std::uint32_t>(position++);
        if (record.kind == FileKind::folder)
            continue;
        if (const auto& address = record.sourceURL()) {
            if (auto origin = DownloadOrigin::from(address)) {
                DownloadGroup& group = slotFor(origin->id);
                group.name = std::move(origin->name);
                group.symbol = std::move(origin->symbol);
                group.files.push_back(index);
                continue;
            }
        }
        if (!countsWithoutOrigin(record))
            continue;
        DownloadGroup& group = slotFor(kUnknownId);
        group.name = "Other downloads";
        group.symbol = "arrow.down.circle";
        group.files.push_back(index);
    }
    for (DownloadGroup& group : groups) {
        std::stable_sort(group.files.begin(), group.files.end(),
                         [&](std::uint32_t a, std::uint32_t b) {
                             return newerDownload(library[a], library[b]);
                         });
    }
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
    std::stable_sort(all.begin(), all.end(), [&](std::uint32_t a, std::uint32_t b) {
        return newerDownload(library[a], library[b]);
    });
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
            if (auto origin = DownloadOrigin::from(record.sourceURL()))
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
