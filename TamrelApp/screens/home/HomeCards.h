#pragma once

#include "scaffold/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// What one Home card shows: its title and symbol, the theme colour at `decorativeIndex`, a large
// figure and the line below it.
struct HomeCardFace {
    QString title;
    QString symbol;
    int decorativeIndex = 0;
    QString value;  // a size, "—", "All clear", "Not connected"
    QString detail; // a file count, "2 items to review", "Nothing to review"
    QString accessibleLabel;

    bool operator==(const HomeCardFace&) const = default;
};

// A fixed row of Home cards (the library folders, the cleanup categories), keyed by title: new
// figures redraw the cards in place.
class HomeCards : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Home screen's controller owns its cards.")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SymbolRole,
        DecorativeIndexRole,
        ValueRole,
        DetailRole,
        AccessibleLabelRole,
    };

    explicit HomeCards(QObject* parent = nullptr);

    void update(std::vector<HomeCardFace> faces);
    const std::vector<HomeCardFace>& faces() const { return rows<HomeCardFace>(); }
};

} // namespace tamrel
