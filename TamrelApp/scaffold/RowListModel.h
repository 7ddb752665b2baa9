#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tamrel {

// How a row list shows rows of type `Row`: one entry per role (its number, the name QML reads
// and the value of a row), the role that answers Qt::DisplayRole, and the identity that tells a
// row apart across updates (a path, a host, a key).
template <class Row> struct RowTable {
    struct Role {
        int role = 0;
        QByteArray name;
        std::function<QVariant(const Row&)> value;
    };
    std::vector<Role> roles;
    int displayRole = 0;
    std::function<QString(const Row&)> identity;
};

// A list of rows for views, described by a role table. A new list is applied as the edit it is:
// rows whose identity left are removed, rows that came are inserted, rows that changed place are
// moved (as few as keep the others in order) and rows that changed report their new data, so
// views keep their place, selection and delegates. `count` follows the rows.
//
// A screen's list derives from it with its role table and sets rows through `setRows`:
//   class SourceRows : public tamrel::RowListModel {
//       SourceRows(QObject* parent) : RowListModel(RowTable<Source>{...}, parent) {}
//       void update(std::vector<Source> sources) { setRows(std::move(sources)); }
//   };
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    ~RowListModel() override;

    int count() const { return rowCount(); }

    int rowCount(const QModelIndex& parent = {}) const final;
    QVariant data(const QModelIndex& index, int role) const final;
    QHash<int, QByteArray> roleNames() const final;

signals:
    void countChanged();

protected:
    template <class Row>
    explicit RowListModel(RowTable<Row> table, QObject* parent = nullptr)
        : QAbstractListModel(parent), store_(std::make_unique<Store<Row>>(std::move(table))) {}

    // The rows shown, in order. `Row` is the type of the role table.
    template <class Row> const std::vector<Row>& rows() const { return typed<Row>().rows; }

    // Puts `next` in place of the rows by the edits above; false when nothing changed. The rows
    // kept are the new ones even where they equal the old (a row may point into the data it
    // shows, which the caller then replaces), assigned in place.
    template <class Row> bool setRows(std::vector<Row> next) {
        Store<Row>& store = typed<Row>();
        if (next == store.rows) {
            std::move(next.begin(), next.end(), store.rows.begin());
            return false;
        }
        std::vector<QString> before;
        before.reserve(store.rows.size());
        for (const Row& row : store.rows)
            before.push_back(store.table.identity(row));
        std::vector<QString> after;
        after.reserve(next.size());
        for (const Row& row : next)
            after.push_back(store.table.identity(row));
        store.incoming = std::move(next);
        applyEdits(before, after);
        store.incoming.clear();
        return true;
    }

private:
    // The rows behind the model, whatever their type: the edits work on positions.
    struct AnyStore {
        virtual ~AnyStore() = default;
        virtual int size() const = 0;
        virtual QVariant value(int row, int role) const = 0;
        virtual QHash<int, QByteArray> roleNames() const = 0;
        virtual void remove(int first, int count) = 0;
        virtual void move(int from, int to) = 0;
        // Inserts `count` incoming rows from `incomingFirst` at `at`.
        virtual void insert(int at, int incomingFirst, int count) = 0;
        // Takes the incoming row at `row`; false when it equals the current one.
        virtual bool refresh(int row) = 0;
    };

    template <class Row> struct Store final : AnyStore {
        explicit Store(RowTable<Row> rowTable) : table(std::move(rowTable)) {}

        int size() const override { return static_cast<int>(rows.size()); }
        QVariant value(int row, int role) const override {
            if (role == Qt::DisplayRole)
                role = table.displayRole;
            for (const auto& entry : table.roles)
                if (entry.role == role)
                    return entry.value(rows[static_cast<std::size_t>(row)]);
            return {};
        }
        QHash<int, QByteArray> roleNames() const override {
            QHash<int, QByteArray> names;
            for (const auto& entry : table.roles)
                names.insert(entry.role, entry.name);
            return names;
        }
        void remove(int first, int count) override {
            rows.erase(rows.begin() + first, rows.begin() + first + count);
        }
        void move(int from, int to) override {
            Row row = std::move(rows[static_cast<std::size_t>(from)]);
            rows.erase(rows.begin() + from);
            rows.insert(rows.begin() + to, std::move(row));
        }
        void insert(int at, int incomingFirst, int count) override {
            rows.insert(rows.begin() + at, incoming.begin() + incomingFirst,
                        incoming.begin() + incomingFirst + count);
        }
        bool refresh(int row) override {
            const auto at = static_cast<std::size_t>(row);
            const bool changed = !(rows[at] == incoming[at]);
            rows[at] = incoming[at];
            return changed;
        }

        RowTable<Row> table;
        std::vector<Row> rows;
        std::vector<Row> incoming;
    };

    template <class Row> Store<Row>& typed() const {
        auto* store = dynamic_cast<Store<Row>*>(store_.get());
        Q_ASSERT(store);
        return *store;
    }

    // Turns the rows identified by `before` into those identified by `after` (the incoming rows).
    void applyEdits(std::vector<QString> before, const std::vector<QString>& after);

    std::unique_ptr<AnyStore> store_;
};

} // namespace tamrel
