/*
 * Joins a fixed list of categories with the latest library figures, one row per entry of
 * HomeCategory::all(). update() keeps its own copy of the per-kind summaries, and data() looks a
 * row's figures up by the category's kind when a view asks. A kind with no entry falls back to the
 * empty summary, so the rows stay the same whatever the library holds, and a refresh signals
 * changed data rather than a model reset.
 */
#include "library/HomeCategoryCards.h"

#include "library/HomeCategory.h"
#include "shell/DisplayFormat.h"

namespace tamrel {

void HomeCategoryCards::update(const LibrarySummary* summary) {
    auto categories = summary ? summary->categories : std::map<FileKind, LibraryCategorySummary>{};
    // Equal figures end here, so views are not asked to redraw for nothing.
    if (categories == categories_)
        return;
    categories_ = std::move(categories);
    // Without a role list the signal covers every role of the rows.
    emit dataChanged(index(0), index(rowCount() - 1));
}

int HomeCategoryCards::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(HomeCategory::all().size());
}

QVariant HomeCategoryCards::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeCategory& category = HomeCategory::all()[static_cast<std::size_t>(index.row())];
    const auto found = categories_.find(category.kind);
    const LibraryCategorySummary& summary =
        found == categories_.end() ? LibraryCategorySummary::empty() : found->second;
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return category.title;
    case SymbolRole:
        return category.symbol;
    case DecorativeIndexRole:
        return HomeCategory::decorativeIndex(category.title);
    case SizeTextRole:
        // The count decides, not the bytes: files that add up to zero bytes still get a formatted
        // size.
        return summary.count == 0 ? QStringLiteral("—") : DisplayFormat::byteCount(summary.bytes);
    case CountTextRole:
        return DisplayFormat::integer(summary.count) + QStringLiteral(" files");
    case AccessibleLabelRole:
        return category.title + QStringLiteral(", ") + QString::number(summary.count) +
               QStringLiteral(" files, ") + DisplayFormat::byteCount(summary.bytes);
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeCategoryCards::roleNames() const {
    return {{TitleRole, "title"},
            {SymbolRole, "symbol"},
            {DecorativeIndexRole, "decorativeIndex"},
            {SizeTextRole, "sizeText"},
            {CountTextRole, "countText"},
            {AccessibleLabelRole, "accessibleLabel"}};
}

} // namespace tamrel
