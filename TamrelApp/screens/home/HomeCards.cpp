/*
 * Describes a Home card to RowListModel as a table of roles, each pairing a QML name with a
 * function that reads one field of HomeCardFace; update then only hands over new rows.
 */
#include "screens/home/HomeCards.h"

namespace tamrel {

namespace {

// The title serves as both display role and identity, so titles must be unique within one model. A
// card whose value or detail changes keeps its identity.
RowTable<HomeCardFace> cardTable() {
    using Face = const HomeCardFace&;
    return {.roles = {{HomeCards::TitleRole, "title", [](Face f) { return QVariant(f.title); }},
                      {HomeCards::SymbolRole, "symbol", [](Face f) { return QVariant(f.symbol); }},
                      {HomeCards::DecorativeIndexRole, "decorativeIndex",
                       [](Face f) { return QVariant(f.decorativeIndex); }},
                      {HomeCards::ValueRole, "value", [](Face f) { return QVariant(f.value); }},
                      {HomeCards::DetailRole, "detail", [](Face f) { return QVariant(f.detail); }},
                      {HomeCards::AccessibleLabelRole, "accessibleLabel",
                       [](Face f) { return QVariant(f.accessibleLabel); }}},
            .displayRole = HomeCards::TitleRole,
            .identity = [](Face f) { return f.title; }};
}

} // namespace

HomeCards::HomeCards(QObject* parent) : RowListModel(cardTable(), parent) {}

void HomeCards::update(std::vector<HomeCardFace> faces) {
    setRows(std::move(faces));
}

} // namespace tamrel

#include "moc_HomeCards.cpp"
