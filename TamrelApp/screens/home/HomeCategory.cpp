/*
 * Defines the fixed list of library categories and turns a library summary into one card face for
 * each of them. The list's order matters in three places: it is the order of the cards, it gives
 * each category its colour index, and HomeController::openCategory uses it to map a clicked row
 * back to a file kind.
 */
#include "screens/home/HomeCategory.h"

#include "kit/DisplayFormat.h"

#include <algorithm>

namespace tamrel {

// Built on the first call and shared from then on. Moving an entry moves its card and changes its
// colour index as well.
const std::vector<HomeCategory>& HomeCategory::all() {
    static const std::vector<HomeCategory> categories{
        {QStringLiteral("Images"), FileKind::image, QStringLiteral("photo"),
         QColor::fromRgbF(0.6f, 0.53f, 0.89f)},
        {QStringLiteral("Videos"), FileKind::video, QStringLiteral("play.rectangle"),
         QColor::fromRgbF(0.39f, 0.63f, 0.91f)},
        {QStringLiteral("Music"), FileKind::audio, QStringLiteral("music.note"),
         QColor::fromRgbF(0.93f, 0.58f, 0.42f)},
        {QStringLiteral("Documents"), FileKind::document, QStringLiteral("doc.text"),
         QColor::fromRgbF(0.3f, 0.68f, 0.55f)},
        {QStringLiteral("Archives"), FileKind::archive, QStringLiteral("archivebox"),
         QColor::fromRgbF(0.86f, 0.65f, 0.28f)},
        {QStringLiteral("Apps"), FileKind::application, QStringLiteral("square.grid.2x2"),
         QColor::fromRgbF(0.85f, 0.45f, 0.61f)},
    };
    return categories;
}

int HomeCategory::decorativeIndex(const QString& title) {
    const auto& categories = all();
    const auto found =
        std::find_if(categories.begin(), categories.end(),
                     [&](const HomeCategory& category) { return category.title == title; });
    // "Documents" is the fourth entry and gives 3. An unknown title gives 0, the same index as
    // "Images".
    return found == categories.end() ? 0 : static_cast<int>(found - categories.begin());
}

std::vector<HomeCardFace> homeCategoryFaces(const LibrarySummary* summary) {
    std::vector<HomeCardFace> faces;
    for (const HomeCategory& category : HomeCategory::all()) {
        // Starting from empty figures makes a null summary and a kind the summary does not list
        // come out as the same card.
        LibraryCategorySummary figures = LibraryCategorySummary::empty();
        if (summary)
            if (const auto found = summary->categories.find(category.kind);
                found != summary->categories.end())
                figures = found->second;
        // With no files the large figure is a dash, but the spoken label still names the count and
        // the size.
        faces.push_back({
            .title = category.title,
            .symbol = category.symbol,
            .decorativeIndex = HomeCategory::decorativeIndex(category.title),
            .value =
                figures.count == 0 ? QStringLiteral("—") : DisplayFormat::byteCount(figures.bytes),
            .detail = DisplayFormat::countOf(figures.count, QStringLiteral("file"),
                                             QStringLiteral("files")),
            // Spoken, so the count goes without digit grouping.
            .accessibleLabel =
                category.title + QStringLiteral(", ") + QString::number(figures.count) +
                (figures.count == 1 ? QStringLiteral(" file, ") : QStringLiteral(" files, ")) +
                DisplayFormat::byteCount(figures.bytes),
        });
    }
    return faces;
}

} // namespace tamrel
