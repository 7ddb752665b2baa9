/*
 * Builds the category cards of the cleanup page, one row for each entry of cleanupCategoryFaces()
 * and in that order. CleanupController::toggleCategory() takes a card's index and looks it up in
 * the same list, so rows must not be sorted or left out here.
 */
#include "screens/cleanup/CleanupCategoryRows.h"

#include "model/CleanupModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"

namespace tamrel {

namespace {

enum CleanupCategoryRole {
    categoryKeyRole = Qt::UserRole + 1,
    categoryTitleRole,
    categorySymbolRole,
    categoryValueRole,
    categoryCaptionRole,
    categoryDecorationRole,
    categorySelectedRole,
};

// A string_view need not end in a zero byte, so its length is passed along.
QString categoryText(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

CleanupCategoryRows::CleanupCategoryRows(QObject* parent)
    : RowListModel(
          RowTable<Row>{
              {
                  {categoryKeyRole, "category", [](const Row& row) { return row.category; }},
                  {categoryTitleRole, "title", [](const Row& row) { return row.title; }},
                  {categorySymbolRole, "symbol", [](const Row& row) { return row.symbol; }},
                  {categoryValueRole, "value", [](const Row& row) { return row.value; }},
                  {categoryCaptionRole, "caption", [](const Row& row) { return row.caption; }},
                  {categoryDecorationRole, "decorativeIndex",
                   [](const Row& row) { return row.decorativeIndex; }},
                  {categorySelectedRole, "selected", [](const Row& row) { return row.selected; }},
              },
              categoryTitleRole,
              [](const Row& row) { return row.category; },
          },
          parent) {}

void CleanupCategoryRows::read(const CleanupModel* cleanup, bool hasFigures) {
    std::vector<Row> rows;
    int position = 0;
    for (const CleanupCategoryFace& face : cleanupCategoryFaces()) {
        // Without a workspace the card is built from an empty summary, so it still appears.
        const CleanupCardFigures figures = cleanupCardFigures(
            face, cleanup ? cleanup->summary(face.category) : std::nullopt, hasFigures);
        // The decorative index runs from 0 to 5 and then starts again, so a seventh card would get
        // 0. With no category selected the optional is empty and equals no face, which leaves
        // every card unselected.
        rows.push_back({categoryText(rawValue(face.category)), categoryText(title(face.category)),
                        QString::fromUtf8(face.symbol), figures.value, figures.caption,
                        position++ % 6, cleanup && cleanup->selectedCategory() == face.category});
    }
    update(std::move(rows));
}

} // namespace tamrel

#include "moc_CleanupCategoryRows.cpp"
