/*
 * Turns projects, a selection and the library's records into a project or id to show, finished
 * sentences, and lists of indexes into the library. Nothing is remembered between calls, so a
 * caller passes the current lists each time. Both library scans call throwIfCancelled as they go,
 * so a stopped scan ends without a partial result. For the picker, the filter text passes through
 * cleanedName and case folding, and the files that match are ordered by pickerBefore on keys from
 * NameCollation.
 */
#include "screens/projects/ProjectRules.h"

#include "common/Cancelled.h"
#include "common/IcuText.h"
#include "common/NameCollator.h"
#include "common/Unicode.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unicode/coll.h>
#include <unicode/uchar.h>

namespace tamrel::projectrules {

namespace {

const QString kOpenQuote = QStringLiteral("\u201c");
const QString kCloseQuote = QStringLiteral("\u201d");

QString quotedName(const std::string& name) {
    return kOpenQuote + QString::fromStdString(name) + kCloseQuote;
}

// Ids are stored in upper case; one read in lower case still names its sheet in upper case.
QString upperUuid(const std::string& id) {
    return QString::fromStdString(id).toUpper();
}

} // namespace

// Rename and add-files identities carry the project's id, so the same kind of sheet for another
// project counts as a different sheet; creating has no project and ignores `projectId`.
QString sheetIdentity(SheetKind kind, const std::string& projectId) {
    switch (kind) {
    case SheetKind::rename:
        return QStringLiteral("rename-") + upperUuid(projectId);
    case SheetKind::addFiles:
        return QStringLiteral("files-") + upperUuid(projectId);
    case SheetKind::create:
        return QStringLiteral("create");
    case SheetKind::none:
        break;
    }
    return {};
}

// The result points into `spaces` and holds only until that vector changes. A selection that names
// no project falls through to the first one, just as no selection does.
const ProjectSpace* shownProject(const std::vector<ProjectSpace>& spaces,
                                 const std::optional<std::string>& selected) {
    if (selected)
        for (const ProjectSpace& space : spaces)
            if (space.id == *selected)
                return &space;
    return spaces.empty() ? nullptr : &spaces.front();
}

std::optional<std::string> selectionAfterChange(const std::vector<ProjectSpace>& spaces,
                                                const std::optional<std::string>& selected) {
    if (selected && std::any_of(spaces.begin(), spaces.end(),
                                [&](const ProjectSpace& space) { return space.id == *selected; }))
        return selected;
    if (spaces.empty())
        return std::nullopt;
    return spaces.front().id;
}

// Needs the list from before the removal, since the neighbours are found from the deleted
// project's place in it. With A, B, C and the deleted one selected, deleting B gives C and
// deleting C gives B. An empty selection never equals `deleted`, so it stays empty.
std::optional<std::string> selectionAfterDelete(const std::vector<ProjectSpace>& spacesBefore,
                                                const std::optional<std::string>& selected,
                                                const std::string& deleted) {
    if (selected != deleted)
        return selected;
    const auto at = std::find_if(spacesBefore.begin(), spacesBefore.end(),
                                 [&](const ProjectSpace& space) { return space.id == deleted; });
    // The deleted id is not in the list, so it has no neighbours; the first project stands in.
    if (at == spacesBefore.end())
        return spacesBefore.empty() ? std::nullopt : std::optional(spacesBefore.front().id);
    if (std::next(at) != spacesBefore.end())
        return std::next(at)->id;
    if (at != spacesBefore.begin())
        return std::prev(at)->id;
    return std::nullopt;
}

QString linkCount(std::size_t count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" linked file") : QStringLiteral(" linked files"));
}

QString deleteMessage(const ProjectSpace& space) {
    return quotedName(space.name) + QStringLiteral(" and its ") +
           QString::number(space.paths.size()) +
           QStringLiteral(" file links will be removed. Your original files will stay untouched.");
}

QString shownDeleteMessage(const ProjectSpace& space, int nameLimit) {
    const QString name = QString::fromStdString(space.name);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int counted = 0;
    qsizetype cut = -1;
    // Counts graphemes, so that a cut never splits an accented letter or a joined emoji, and stops
    // one past the limit, which is enough to know the name is too long. With a limit of 5,
    // "Holiday" sets `cut` after "Holi" at the fourth boundary and breaks at the sixth; the result
    // is "Holi…", five graphemes with the ellipsis.
    while (graphemes.toNextBoundary() >= 0) {
        ++counted;
        if (counted == nameLimit - 1)
            cut = graphemes.position();
        if (counted > nameLimit)
            break;
    }
    if (counted <= nameLimit || cut < 0)
        return deleteMessage(space);
    // Only the name is shortened in the copy; its paths stay, so the message still counts every
    // link.
    ProjectSpace shown = space;
    shown.name = (name.left(cut) + QStringLiteral("\u2026")).toStdString();
    return deleteMessage(shown);
}

QString deleteButton(const std::string& name) {
    return QStringLiteral("Delete ") + quotedName(name);
}

QString deletedNotice(const std::string& name) {
    return QStringLiteral("Deleted ") + quotedName(name);
}

QString restoreLabel(const std::string& name) {
    return QStringLiteral("Restore ") + quotedName(name);
}

QString renameSubtitle(const std::string& name) {
    return QStringLiteral("Choose a new name for ") + quotedName(name) + QStringLiteral(".");
}

QString pickerHeading(const std::string& name) {
    return QStringLiteral("Add files to ") + quotedName(name);
}

QString missingNote(std::size_t missing) {
    return QString::number(missing) +
           QStringLiteral(" linked files are outside your current library.");
}

QString addButton(std::size_t count) {
    return QStringLiteral("Add ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString renamedTo(const QString& name) {
    return QStringLiteral("Renamed to \u201c") + name + QStringLiteral("\u201d");
}

QString filesAdded(std::size_t count) {
    return QStringLiteral("Added ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

// On the UTF-16 text itself: a trip through UTF-8 would lose a leading U+FEFF, which is no
// white space and stays.
QString cleanedName(const QString& name) {
    const auto isSpace = [](char32_t character) {
        return u_hasBinaryProperty(static_cast<UChar32>(character), UCHAR_WHITE_SPACE) != 0;
    };
    // Code points rather than UTF-16 units, so the property test also sees characters outside the
    // basic plane whole. For two spaces, "Goa trip" and one space, `start` is 2 and `end` is 10 of
    // 11, leaving 8 characters. In a name of white space alone `start` runs up to `end`, and the
    // result is empty.
    const QList<uint> characters = name.toUcs4();
    qsizetype start = 0;
    qsizetype end = characters.size();
    while (start < end && isSpace(characters[start]))
        ++start;
    while (end > start && isSpace(characters[end - 1]))
        --end;
    if (start == 0 && end == characters.size())
        return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()) + start,
                             end - start);
}

namespace {

// A cheap first test before the hashed lookup: a bit per (length, last bytes) of every linked
// path. Most library paths are not linked, and this rules them out without hashing the whole
// path.
class LinkedPathFilter {
public:
    explicit LinkedPathFilter(const std::vector<std::string>& paths) : bits_(kBits / 64) {
        for (const std::string& path : paths) {
            // The slot number splits into a word and a bit within it: slot 130 is bit 2 of word 2.
            const std::size_t bit = slot(path);
            bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }
    // False is certain, as equal paths share a slot. True only means perhaps, since different
    // paths can share one too, so the caller still has to look the path up.
    bool mayHold(std::string_view path) const {
        const std::size_t bit = slot(path);
        return (bits_[bit / 64] >> (bit % 64)) & 1;
    }

private:
    static constexpr std::size_t kBits = std::size_t{1} << 20;
    // Reads the length and at most the last eight bytes, whatever the path's length.
    // "/music/cover.jpg" and "/video/cover.jpg" are both 16 bytes long and end in "over.jpg", so
    // they share a slot, and the set lookup tells them apart.
    static std::size_t slot(std::string_view path) {
        std::uint64_t tail = 0;
        const std::size_t take = std::min<std::size_t>(path.size(), sizeof tail);
        std::memcpy(&tail, path.data() + path.size() - take, take);
        std::uint64_t mixed =
            (tail ^ (path.size() * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        // Brings high bits down into the low ones, the only bits the mask keeps. The mask works as
        // a remainder because kBits is a power of two.
        mixed ^= mixed >> 31;
        return static_cast<std::size_t>(mixed & (kBits - 1));
    }
    std::vector<std::uint64_t> bits_;
};

} // namespace

std::vector<std::size_t> linkedFiles(const LibraryList& library,
                                     const std::vector<std::string>& paths, std::stop_token stop) {
    std::vector<std::size_t> found;
    if (paths.empty())
        return found;
    const LinkedPathFilter filter(paths);
    // The set holds views into `paths`, not copies, so `paths` must stay unchanged during the
    // scan. A path given twice counts once.
    const std::unordered_set<std::string_view> linked(paths.begin(), paths.end());
    std::size_t index = 0;
    for (const auto& chunk : library.chunks()) {
        // Cancellation is checked once per chunk, which keeps the loop over records free of it.
        throwIfCancelled(stop);
        for (const LibraryRecord& record : *chunk) {
            if (filter.mayHold(record.path) && linked.contains(record.path))
                found.push_back(index);
            // Counts every record, linked or not, so the index is the position in the whole
            // library and not within the chunk.
            ++index;
        }
    }
    return found;
}

// Letter case ignored, accents kept.
NameCollation::NameCollation() : collator_(makeNameCollator(icu::Collator::SECONDARY)) {}

NameCollation::~NameCollation() = default;

std::string NameCollation::key(std::string_view name) const {
    const icu::UnicodeString text = icutext::fromUtf8(name);
    // A first guess at the size: "Trip", four UTF-16 units, gets 32 bytes. getSortKey returns the
    // length the key needs even when the buffer is too small, so the loop then grows to exactly
    // that length and asks again. A length of 0 gives an empty key.
    std::string key(text.length() * 4 + 16, '\0');
    for (;;) {
        const int32_t length = collator_->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                                     static_cast<int32_t>(key.size()));
        if (length <= static_cast<int32_t>(key.size())) {
            key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0); // without the NUL
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

std::string NameCollation::folded(std::string_view text) {
    return unicode::caseFolded(text);
}

// Names that differ only in letter case can have equal keys; the composed name then decides, so
// "Trip" comes before "trip" as T is the lower code point.
bool pickerBefore(const PickerEntry& a, const PickerEntry& b) {
    if (a.key != b.key)
        return a.key < b.key;
    if (a.composed != b.composed)
        return a.composed < b.composed; // UTF-8 byte order is code point order
    return a.path < b.path;
}

std::vector<std::size_t> pickerMatches(const LibraryList& files,
                                       const std::unordered_set<std::string>& linked,
                                       const QString& filter, std::stop_token stop) {
    const std::string needle = NameCollation::folded(cleanedName(filter).toStdString());
    const NameCollation collation;
    std::vector<PickerEntry> kept;
    std::size_t index = 0;
    for (const LibraryRecord& record : files) {
        // Checked at records 0, 256, 512 and so on, before any skip, so a long run of linked files
        // can't delay a cancellation.
        if ((index & 0xff) == 0)
            throwIfCancelled(stop);
        // Taken before the filters, so that skipped files still advance the index and `at` stays
        // the position in `files`.
        const std::size_t at = index++;
        if (linked.contains(record.path))
            continue;
        // The needle and both texts are folded the same way, or the byte search would miss
        // matches. An empty needle skips the folding altogether.
        if (!needle.empty() &&
            NameCollation::folded(record.name).find(needle) == std::string::npos &&
            NameCollation::folded(record.path).find(needle) == std::string::npos)
            continue;
        // The entry's path is a view of the record's own string, so the records must outlive the
        // sort.
        kept.push_back({collation.key(record.name), unicode::nfc(record.name), record.path, at});
    }
    // The last chance to stop, as the sort is not interrupted.
    throwIfCancelled(stop);
    std::sort(kept.begin(), kept.end(), pickerBefore);
    std::vector<std::size_t> order;
    order.reserve(kept.size());
    for (const PickerEntry& entry : kept)
        order.push_back(entry.index);
    return order;
}

} // namespace tamrel::projectrules
