#include "screens/home/HomeCards.h"

namespace tamrel {

void HomeCards::update(std::vector<HomeCardFace> faces) {
    if (faces == faces_)
        return;
    if (faces.size() != faces_.size()) {
        beginResetModel();
        faces_ = std::move(faces);
        endResetModel();
        return;
    }
    faces_ = std::move(faces);
    emit dataChanged(index(0), index(rowCount() - 1));
}

int HomeCards::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(faces_.size());
}

QVariant HomeCards::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeCardFace& face = faces_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return face.title;
    case SymbolRole:
        return face.symbol;
    case DecorativeIndexRole:
        return face.decorativeIndex;
    case ValueRole:
        return face.value;
    case DetailRole:
        return face.detail;
    case AccessibleLabelRole:
        return face.accessibleLabel;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeCards::roleNames() const {
    return {{TitleRole, "title"}, {SymbolRole, "symbol"}, {DecorativeIndexRole, "decorativeIndex"},
            {ValueRole, "value"}, {DetailRole, "detail"}, {AccessibleLabelRole, "accessibleLabel"}};
}

} // namespace tamrel

#include "moc_HomeCards.cpp"
