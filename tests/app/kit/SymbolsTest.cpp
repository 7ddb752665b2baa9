/*
 * Checks that the symbol table, the icon font in the resources and the symbol names used elsewhere
 * agree. The first two tests cover the table and the lookup by themselves: order, font coverage,
 * and an empty result for an unknown name. The other two gather names from their users, by
 * scanning the QML sources in the resources and by calling the C++ code that picks symbols, and
 * pass each through `hasEntry`. That helper relies on the empty result the second test pins down.
 */
#include "kit/Symbols.h"

#include "index/DownloadOrigin.h"
#include "index/FileKind.h"
#include "window/SidebarRows.h"

#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace tamrel::test {
namespace {

bool hasEntry(const QString& name) {
    return !Symbols::glyph(name.toStdString()).isEmpty();
}

TEST(SymbolsTest, TableIsOrderedAndEveryGlyphIsInTheBundledFont) {
    QFile file(QStringLiteral(":/Tamrel/fonts/MaterialIcons-Regular.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the symbol font is not in the resources";
    const QRawFont font(file.readAll(), 24);
    ASSERT_TRUE(font.isValid());

    const auto table = Symbols::table();
    ASSERT_FALSE(table.empty());
    // Comparing neighbours with a strict less-than is enough for the whole table: a name that
    // appears twice fails just as a misplaced one does.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(table[i - 1].name, table[i].name)
                << "out of order or twice: " << table[i].name;
        }
        EXPECT_TRUE(font.supportsCharacter(QChar(table[i].glyph)))
            << table[i].name << " has no glyph in the font";
    }
}

TEST(SymbolsTest, FontLoadsUnderItsFamilyAndUnknownNamesDrawNothing) {
    EXPECT_EQ(Symbols::loadFont(), QStringLiteral("Material Icons"));
    EXPECT_EQ(Symbols::glyph("house").size(), 1);
    EXPECT_TRUE(Symbols::glyph("no.such.symbol").isEmpty());
    EXPECT_TRUE(Symbols::glyph("").isEmpty());
}

// Every quoted text on a line that sets a symbol (`symbol: …`) or asks for a glyph must be a
// symbol name of the table.
TEST(SymbolsTest, EverySymbolAViewNamesHasAnEntry) {
    // The word boundary belongs to the first alternative only: `symbol: "x"` matches and
    // `mySymbol: "x"` does not.
    const QRegularExpression symbolLine(QStringLiteral(R"(\bsymbol\s*:|glyphFor\s*\()"));
    // The `re` delimiter is needed because the pattern itself contains `)"`, which would end a
    // plain raw string early.
    const QRegularExpression quoted(QStringLiteral(R"re("([^"]*)")re"));
    // Counted so that a scan that finds no QML at all fails instead of passing with nothing
    // missing.
    int files = 0;
    std::set<std::string> missing;
    QDirIterator it(QStringLiteral(":/Tamrel"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (!symbolLine.match(line).hasMatch())
                continue;
            // Takes each quoted text on the line, so both branches of `symbol: open ? "a" : "b"`
            // are checked. An empty `""` counts as missing too. Names are collected rather than
            // asserted, so one run reports them all.
            for (auto match = quoted.globalMatch(line); match.hasNext();) {
                const QString name = match.next().captured(1);
                if (!hasEntry(name))
                    missing.insert(file.fileName().toStdString() + ": " + name.toStdString());
            }
        }
    }
    EXPECT_GT(files, 0) << "no QML files found in the resources";
    EXPECT_TRUE(missing.empty()) << "symbols without an entry: "
                                 << ::testing::PrintToString(missing);
}

TEST(SymbolsTest, EverySymbolAModelNamesHasAnEntry) {
    for (FileKind kind : kAllFileKinds)
        EXPECT_TRUE(hasEntry(QString::fromUtf8(symbol(kind)))) << symbol(kind);

    // One address per known download service, and an unknown site.
    for (const char* address :
         {"https://mail.google.com/x", "https://slack.com/x", "https://chatgpt.com/x",
          "https://drive.google.com/x", "https://canva.com/x", "https://claude.ai/x",
          "https://instagram.com/x", "https://figma.com/x", "https://github.com/x",
          "https://notion.so/x", "https://dropbox.com/x", "https://x.com/x",
          "https://whatsapp.com/x", "https://pinterest.com/x", "https://example.org/x"}) {
        const auto origin = DownloadOrigin::from(std::string(address));
        ASSERT_TRUE(origin) << address;
        EXPECT_TRUE(hasEntry(QString::fromStdString(origin->symbol))) << origin->symbol;
    }

    // Rows are built with `advancedExpanded` true and then false and checked together, so a symbol
    // that shows in only one of the two states is still covered.
    SidebarInput input;
    input.advancedExpanded = true;
    input.connectionMessage = QStringLiteral("Connecting…");
    input.folders = {{"/home/ada/Work", false}};
    input.savedSearches = {{"A", "Taxes", "tax"}};
    std::vector<SidebarRow> rows = sidebarRows(input);
    const std::vector<SidebarRow> footer = sidebarFooterRows(input);
    rows.insert(rows.end(), footer.begin(), footer.end());
    input.advancedExpanded = false;
    const std::vector<SidebarRow> collapsed = sidebarRows(input);
    rows.insert(rows.end(), collapsed.begin(), collapsed.end());
    // A row may go without a symbol; only a name that is set must be in the table.
    for (const SidebarRow& row : rows)
        if (!row.symbol.isEmpty()) {
            EXPECT_TRUE(hasEntry(row.symbol)) << row.symbol.toStdString();
        }
}

} // namespace
} // namespace tamrel::test
