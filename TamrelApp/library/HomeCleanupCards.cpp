/*
 * Pairs the static card table with texts computed ahead of time. update() builds a value and a
 * detail for each card through cleanupCardText() and stores them by row; data() then takes titles
 * and symbols from the table and the two texts from texts_. Both sides rely on texts_ having the
 * same order and length as HomeCleanupCard::all().
 */
#include "library/HomeCleanupCards.h"

#include "cleanup/CleanupOverview.h"
#include "library/HomeCleanupCard.h"

namespace tamrel {

void HomeCleanupCards::update(const CleanupOverview* overview) {
    std::vector<std::pair<QString, QString>> texts;
    for (const auto& card : HomeCleanupCard::all()) {
        const CleanupCardText text =
            overview ? cleanupCardText(overview->summary(card.category), overview->hasReport(),
                                       overview->isScanning())
                     : cleanupCardText(std::nullopt, false, false);
        texts.emplace_back(text.value, text.detail);
    }
    // The finished texts are compared, not the figures, so a change too small to alter the wording
    // causes no signal.
    if (texts == texts_)
        return;
    texts_ = std::move(texts);
    emit dataChanged(index(0), index(rowCount() - 1), {ValueRole, DetailRole});
}

int HomeCleanupCards::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(HomeCleanupCard::all().size());
}

QVariant HomeCleanupCards::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const HomeCleanupCard& card = HomeCleanupCard::all()[row];
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return card.title;
    case SymbolRole:
        return card.symbol;
    case DecorativeIndexRole:
        return card.decorativeIndex;
    case ValueRole:
        // The row is within texts_ even before the first update(), because the vector starts with
        // four pairs of empty strings.
        return texts_[row].first;
    case DetailRole:
        return texts_[row].second;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeCleanupCards::roleNames() const {
    return {{TitleRole, "title"},
            {SymbolRole, "symbol"},
            {DecorativeIndexRole, "decorativeIndex"},
            {ValueRole, "value"},
            {DetailRole, "detail"}};
}

} // namespace tamrel
