#pragma once

#include "index/LibraryList.h"
#include "model/ValueListModel.h"

namespace tamrel {

// The published library as a list model, one row per record, with the record roles. A new
// library is applied as the change it is (rows kept at both ends, the rest removed and inserted
// or changed in place), found chunk by chunk, so publishing a library of a million records with
// one change costs the changed chunk, not a million comparisons.
class LibraryFilesModel final : public ValueListModel {
    Q_OBJECT

public:
    explicit LibraryFilesModel(QObject* parent = nullptr);

    int count() const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setLibrary(SharedLibrary library);
    // Holds `library`, which equals the one held, in its place; views hear nothing.
    void replaceWithEqual(SharedLibrary library) {
        if (library)
            library_ = std::move(library);
    }
    const SharedLibrary& library() const { return library_; }

private:
    const LibraryRecord& row(int row) const;

    SharedLibrary library_;
    // While rows are being swapped: the count views are told, and the rows from `gapAt` on are
    // read `gapLength` rows further down the new library.
    int shownCount_ = -1;
    std::size_t gapAt_ = 0;
    std::size_t gapLength_ = 0;
};

} // namespace tamrel
