/*
 * Checks that a row model, handed a whole new list, works out the edits that lead there from the
 * old one and tells its views just those. A small model of id and text rows is filled from short
 * strings, and a recorder writes down each signal as a line of text. Each case fills the model,
 * attaches the recorder, sets the second list and compares the recorded lines, the return value
 * and the final rows. A last test reads the rows through their roles.
 */
#include "scaffold/RowListModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tamrel::test {
namespace {

// A row known by `id`; `text` is what changes in place.
struct Item {
    QString id;
    QString text;
    bool operator==(const Item&) const = default;
};

class Items final : public RowListModel {
public:
    static constexpr int TextRole = Qt::UserRole + 1;
    static constexpr int IdRole = Qt::UserRole + 2;

    // The identity decides which old row a new one continues, while the text may differ: going
    // from "b" to "b'" keeps id "b" and is reported as a change, not as a removal and an
    // insertion.
    Items()
        : RowListModel(RowTable<Item>{
              .roles = {{TextRole, "text", [](const Item& i) { return QVariant(i.text); }},
                        {IdRole, "id", [](const Item& i) { return QVariant(i.id); }}},
              .displayRole = TextRole,
              .identity = [](const Item& i) { return i.id; }}) {}

    // Returns whether the new rows led to any edit; setting an equal list gives false.
    bool set(std::vector<Item> items) { return setRows(std::move(items)); }
    const std::vector<Item>& items() const { return rows<Item>(); }
};

// "a b' c": rows a, b and c; a mark after the id gives the row other text than its id.
std::vector<Item> parse(const char* text) {
    std::vector<Item> items;
    // "b'" becomes id "b" with text "b'". Skipping empty parts makes "" an empty list instead of
    // one blank row.
    for (const QString& word : QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts))
        items.push_back({word.left(1), word});
    return items;
}

// What the model told its views, one line per signal.
struct Recorder {
    std::vector<std::string> lines;

    // The lambdas hold a pointer to this recorder and stay connected as long as the model lives,
    // so the model must not change after the recorder is gone. Signals sent before construction
    // are not recorded.
    explicit Recorder(Items& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             lines.push_back(
                                 QStringLiteral("remove %1-%2").arg(first).arg(last).toStdString());
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             lines.push_back(
                                 QStringLiteral("insert %1-%2").arg(first).arg(last).toStdString());
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                // Qt gives the destination as the row to insert before, counted before the move.
                // In a list of two, "move 0-0 to 2" therefore puts the first row at the end.
                lines.push_back(QStringLiteral("move %1-%2 to %3")
                                    .arg(first)
                                    .arg(last)
                                    .arg(destination)
                                    .toStdString());
            });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& from, const QModelIndex& to) {
                lines.push_back(
                    QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()).toStdString());
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { lines.push_back("reset"); });
        QObject::connect(&model, &RowListModel::countChanged, [this] { lines.push_back("count"); });
    }
};

struct Case {
    const char* before;
    const char* after;
    // Compared as a whole, so the order of the signals matters as much as their content.
    std::vector<const char*> edits;
};

// In these cases removals come first and from the back, so that the rows still to be removed keep
// their numbers. Moves and insertions follow, then changes in the numbering of the finished list,
// and "count" comes last and only when the size differs.
TEST(RowListModel, AppliesEachUpdateAsTheFewestEditsAndNeverResets) {
    // The longest mix, "a b c d e" to "e' x b d", runs like this: removing 2 and then 0 leaves "b
    // d e", moving 2 to 0 gives "e b d", inserting at 1 gives "e x b d", and changing 0 turns e
    // into e'. Five rows became four, so "count" follows.
    const std::vector<Case> cases = {
        {"", "a b c", {"insert 0-2", "count"}},
        {"a b c", "", {"remove 0-2", "count"}},
        {"a b c", "a b c", {}},
        {"a b c", "a b' c", {"change 1-1"}},
        {"a b c d", "a b' c' d", {"change 1-2"}},
        {"a b c d", "a' b c d'", {"change 0-0", "change 3-3"}},
        {"a b c d", "a d", {"remove 1-2", "count"}},
        {"a d", "a b c d", {"insert 1-2", "count"}},
        {"a b c d e", "b d", {"remove 4-4", "remove 2-2", "remove 0-0", "count"}},
        {"a b c", "c a b", {"move 2-2 to 0"}},
        {"a b c d", "b c d a", {"move 0-0 to 4"}},
        {"a b", "b a", {"move 0-0 to 2"}},
        {"a b c d e",
         "e d c b a",
         {"move 3-3 to 5", "move 2-2 to 5", "move 1-1 to 5", "move 0-0 to 5"}},
        {"a b c d e",
         "e' x b d",
         {"remove 2-2", "remove 0-0", "move 2-2 to 0", "insert 1-1", "change 0-0", "count"}},
        // Rows with one identity are told apart by their order.
        {"a a' b", "a b a'", {"move 1-1 to 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        Items model;
        // Filled before the recorder is attached, so the first insertions do not show up among the
        // expected edits.
        model.set(parse(c.before));
        // Follows the model's signals and ends the process at once if they contradict its rows,
        // which the recorded lines alone would not reveal.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        Recorder recorder(model);
        EXPECT_EQ(model.set(parse(c.after)), !c.edits.empty());
        EXPECT_EQ(recorder.lines, std::vector<std::string>(c.edits.begin(), c.edits.end()));
        EXPECT_EQ(model.items(), parse(c.after));
        EXPECT_EQ(model.count(), static_cast<int>(parse(c.after).size()));
    }
}

TEST(RowListModel, AnswersItsRolesByNameAndTheDisplayRole) {
    Items model;
    model.set(parse("a b'"));
    EXPECT_EQ(model.roleNames().value(Items::TextRole), "text");
    EXPECT_EQ(model.roleNames().value(Items::IdRole), "id");
    EXPECT_EQ(model.index(1).data(Items::TextRole).toString(), "b'");
    EXPECT_EQ(model.index(1).data(Items::IdRole).toString(), "b");
    EXPECT_EQ(model.index(1).data(Qt::DisplayRole).toString(), "b'");
    // A role that the table does not list gives an invalid value, and so does row 2 below, one
    // past the last of the two rows.
    EXPECT_FALSE(model.index(1).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.index(2).data(Items::TextRole).isValid());
}

} // namespace
} // namespace tamrel::test
