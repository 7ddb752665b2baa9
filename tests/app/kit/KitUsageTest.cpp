// Scans every QML file of the application for what the design kit alone may hold: font sizes,
// colours, named scroll bars, the focus indicator of a focusable control, and text shown as
// written rather than read as markup.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tamrel::test {
namespace {

// The tests also build this by hand from literal lines, so the scanning functions work without the
// resources. An entry of `lines` holds no newline, and index n stands for line n + 1 of the file.
struct QmlFile {
    QString name; // the file name, "Kit.qml"
    QString path; // the resource path, for messages
    QStringList lines;
};

// Walks the resource tree and loads what it finds. A file that cannot be opened is skipped without
// a failure, and a missing folder gives an empty list, so the tests that scan the result first
// assert that more than 20 files came back. Without that check an empty scan would pass.
std::vector<QmlFile> applicationQml() {
    std::vector<QmlFile> files;
    QDirIterator it(QStringLiteral(":/Tamrel"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Inline test hosts are not the application's.
        if (path.contains(QStringLiteral("/tests/")))
            continue;
        files.push_back({QFileInfo(path).fileName(), path,
                         QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))});
    }
    return files;
}

// The line without its `//` comment (quoted text, which may hold "//", is kept).
QString code(const QString& line) {
    // The quoting state starts afresh with the line, as the function sees one line at a time.
    bool quoted = false;
    // The loop ends one short of the last character because it looks at pairs. A line of one
    // character or none cannot hold `//` and comes back whole.
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        // A quote after a backslash does not end the text: in `"a \" // b"` the slashes are still
        // quoted, so the line is kept whole.
        if (line[i] == QLatin1Char('"') && (i == 0 || line[i - 1] != QLatin1Char('\\')))
            quoted = !quoted;
        // `color: Kit.red // not "#fff"` is cut to `color: Kit.red `, so the hex colour in the
        // remark is not taken for a real one.
        if (!quoted && line[i] == QLatin1Char('/') && line[i + 1] == QLatin1Char('/'))
            return line.left(i);
    }
    return line;
}

// `what` goes into the message word for word, and the tests of the rules compare those messages,
// so rewording it means changing their expected strings too. `pattern` is matched against a single
// line, so it cannot find something that spans two.
struct Rule {
    const char* what;
    QRegularExpression pattern;
};

// Lines outside the kit that break `rules`, as "file:line: text".
std::set<std::string> violations(const std::vector<QmlFile>& files,
                                 const std::vector<Rule>& rules) {
    // A set merges equal messages. Two rules with the same `what` that both match a line therefore
    // give one entry, while rules with different `what` give one entry apiece.
    std::set<std::string> found;
    for (const QmlFile& file : files) {
        // The exemption goes by file name, whatever the folder. The kit's other files are still
        // checked here unless the caller has removed them with `outsideTheKit`.
        if (file.name == QStringLiteral("Kit.qml"))
            continue;
        for (qsizetype n = 0; n < file.lines.size(); ++n) {
            // The rules see the line without its comment, and the message quotes that same
            // shortened text, trimmed. The tests that build expected messages trim their samples
            // for this reason.
            const QString line = code(file.lines[n]);
            for (const Rule& rule : rules)
                if (rule.pattern.match(line).hasMatch())
                    found.insert(file.path.toStdString() + ":" + std::to_string(n + 1) + ": " +
                                 rule.what + ": " + line.trimmed().toStdString());
        }
    }
    return found;
}

// A font size counts as literal when the number is followed by the end of the line, `;` or `}`, so
// `13` and `9.5 }` match but `Kit.body * 1.15` does not. A hex colour needs its `#` straight after
// the opening quote, which lets `"Issue #12"` through.
const std::vector<Rule>& kitOnlyRules() {
    static const std::vector<Rule> rules{
        {"literal font size",
         QRegularExpression(QStringLiteral(R"((pixelSize|pointSize)\s*:\s*[\d.]+\s*($|;|\}))"))},
        {"hex colour", QRegularExpression(QStringLiteral(R"re("#[0-9a-fA-F]{3,8}")re"))},
        {"hand-written Kit.alpha", QRegularExpression(QStringLiteral(R"(\bQt\.rgba\s*\()"))},
    };
    return rules;
}

// The first four sample lines break a rule and the other four come close without breaking one. The
// Kit.qml sample holds a hex colour to show that this file is exempt.
TEST(KitUsageTest, TheRulesCatchWhatTheyAreFor) {
    const std::vector<QmlFile> samples{
        {QStringLiteral("Sample.qml"),
         QStringLiteral("Sample.qml"),
         {QStringLiteral("    font.pixelSize: 13"), QStringLiteral("font.pointSize: 9.5 }"),
          QStringLiteral("color: \"#ff3b30\""), QStringLiteral("color: Qt.rgba(1, 1, 1, 0.4)"),
          QStringLiteral("font.pixelSize: Kit.body"),
          QStringLiteral("color: Kit.red // not \"#fff\""), QStringLiteral("text: \"Issue #12\""),
          QStringLiteral("font.pixelSize: Kit.body * 1.15")}},
        {QStringLiteral("Kit.qml"),
         QStringLiteral("Kit.qml"),
         {QStringLiteral("color: \"#ffffff\"")}},
    };
    const auto found = violations(samples, kitOnlyRules());
    EXPECT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
    // `rfind` with position 0 can match at the start only, so this is a "starts with" test: the
    // message must come from Sample.qml and not from the exempt Kit.qml.
    for (const std::string& line : found)
        EXPECT_EQ(line.rfind("Sample.qml:", 0), 0u) << line;
}

TEST(KitUsageTest, FontSizesAndColoursComeFromTheKit) {
    const std::vector<QmlFile> files = applicationQml();
    // An assertion rather than an expectation, since with no files to scan the check below would
    // hold for nothing.
    ASSERT_GT(files.size(), 20u) << "the application's QML files are not in the resources";
    const auto found = violations(files, kitOnlyRules());
    EXPECT_TRUE(found.empty()) << "name these in the design kit instead:\n"
                               << ::testing::PrintToString(found);
}

// Spacings, paddings, margins and corner radii: a number other than 0 or 1, alone or as either
// branch of a condition, belongs in the kit's named steps.
const std::vector<Rule>& kitSpacingRules() {
    // The name must follow the start of the line, a space, `;` or `{`, so `"spacing: 8"` inside
    // quotes is passed over, as is `spacingHint`, whose name runs on before the colon.
    // `[a-z]+Radius` takes in names such as `cornerRadius`.
    static const QString property = QStringLiteral(
        R"((?:^|[\s;{])(?:(?:anchors|Layout)\.)?(?:spacing|rowSpacing|columnSpacing|)"
        R"((?:left|right|top|bottom|horizontal|vertical)?[pP]adding|)"
        R"((?:left|right|top|bottom)?[mM]argins?|radius|[a-z]+Radius)\s*:\s*)");
    // The lookahead turns away 0 and 1, also written as 0.0 or 1.0 and with a minus sign. Its
    // inner `(?![\d.])` makes sure the number ends there, so 10, 1.5 and 0.5 are still caught.
    static const QString number = QStringLiteral(R"(-?(?!(?:0|1)(?:\.0+)?(?![\d.]))\d+(?:\.\d+)?)");
    // Used for the other branch of a condition: in `rounded ? 18 : 0` the 18 breaks the rule
    // although the 0 alone would be allowed.
    static const QString anyNumber = QStringLiteral(R"(-?\d+(?:\.\d+)?)");
    // The value has to end after the number, so a longer expression that merely begins with one
    // does not match.
    static const QString end = QStringLiteral(R"(\s*(?:$|;|\}))");
    // Both rules share one text, so a line matching both is reported once. The second wants a
    // number in both branches, at least one of them other than 0 or 1: `? 5 : 6` is caught, `?
    // Kit.radiusList : 0` is not. `[^;{}]*` keeps the condition within one statement, so a `?` in
    // a later statement is not tied to this property.
    static const std::vector<Rule> rules{
        {"literal spacing or radius", QRegularExpression(property + number + end)},
        {"literal spacing or radius",
         QRegularExpression(property + QStringLiteral(R"([^;{}]*\?\s*(?:)") + number +
                            QStringLiteral(R"(\s*:\s*)") + anyNumber + QStringLiteral("|") +
                            anyNumber + QStringLiteral(R"(\s*:\s*)") + number +
                            QStringLiteral(")") + end)},
    };
    return rules;
}

// The application's QML files outside the design kit's own folder.
std::vector<QmlFile> outsideTheKit(const std::vector<QmlFile>& files) {
    // Goes by the `/kit/` folder in the path, which is wider than the single file name
    // `violations` exempts: the kit's own controls may hold literal spacings and plain scroll
    // bars.
    std::vector<QmlFile> outside;
    for (const QmlFile& file : files)
        if (!file.path.contains(QStringLiteral("/kit/")))
            outside.push_back(file);
    return outside;
}

TEST(KitUsageTest, TheSpacingRuleCatchesLiteralSpacingsAndRadii) {
    const QStringList rejected{
        QStringLiteral("    spacing: 8"),
        QStringLiteral("    anchors.leftMargin: 13"),
        QStringLiteral("    Layout.topMargin: 6"),
        QStringLiteral("    anchors.margins: -3"),
        QStringLiteral("    leftPadding: 10.5"),
        QStringLiteral("    padding: 24; spacing: Kit.spacingSmall"),
        QStringLiteral("    Item { radius: 12 }"),
        QStringLiteral("    cornerRadius: 5"),
        QStringLiteral("    columnSpacing: 24"),
        QStringLiteral("    spacing: row.kind === \"keep\" ? 5 : 6"),
        QStringLiteral("    radius: rounded ? 18 : 0"),
    };
    const QStringList accepted{
        QStringLiteral("    spacing: 0"),
        QStringLiteral("    anchors.margins: 1"),
        QStringLiteral("    radius: -1"),
        QStringLiteral("    spacing: Kit.spacingCompact"),
        QStringLiteral("    radius: height / 2"),
        QStringLiteral("    anchors.leftMargin: -Kit.spacingFine"),
        QStringLiteral("    radius: rounded ? Kit.radiusList : 0"),
        QStringLiteral("    implicitWidth: 240"),
        QStringLiteral("    spacingHint: 8"),
        QStringLiteral("    text: \"spacing: 8\""),
    };
    QStringList lines = rejected;
    lines.append(accepted);
    const std::vector<QmlFile> samples{
        {QStringLiteral("Sample.qml"), QStringLiteral("Sample.qml"), lines}};
    const auto found = violations(samples, kitSpacingRules());
    std::set<std::string> expected;
    for (qsizetype n = 0; n < rejected.size(); ++n)
        expected.insert("Sample.qml:" + std::to_string(n + 1) +
                        ": literal spacing or radius: " + rejected[n].trimmed().toStdString());
    // Comparing whole sets fails both on a rejected line that was missed and on an accepted line
    // that was reported.
    EXPECT_EQ(found, expected);
}

TEST(KitUsageTest, SpacingsAndRadiiComeFromTheKit) {
    const std::vector<QmlFile> files = outsideTheKit(applicationQml());
    // Counted after the kit's files are taken out, so the kit alone cannot satisfy it.
    ASSERT_GT(files.size(), 20u);
    const auto found = violations(files, kitSpacingRules());
    EXPECT_TRUE(found.empty()) << "name these with the kit's spacings and radii instead:\n"
                               << ::testing::PrintToString(found);
}

// A scroll bar outside the kit is the kit's, which a screen reader reads by what it scrolls.
const std::vector<Rule>& kitScrollBarRules() {
    // The type after the colon must be exactly `ScrollBar`, which is why `KitScrollBar {` passes.
    // `policy: ScrollBar.AlwaysOn` passes as well, since the pattern starts from the attached
    // `vertical` or `horizontal` property.
    static const std::vector<Rule> rules{
        {"scroll bar without a name",
         QRegularExpression(
             QStringLiteral(R"(\bScrollBar\.(vertical|horizontal)\s*:\s*ScrollBar\s*\{)"))},
    };
    return rules;
}

// The third rejected line has no spaces around the colon and brace and follows another statement,
// to show that neither hides it. The last accepted line passes because `violations` removes
// comments before matching.
TEST(KitUsageTest, TheScrollBarRuleCatchesAPlainScrollBar) {
    const QStringList rejected{
        QStringLiteral("    ScrollBar.vertical: ScrollBar {}"),
        QStringLiteral("    ScrollBar.horizontal: ScrollBar {"),
        QStringLiteral(
            "    clip: true; ScrollBar.vertical:ScrollBar{ policy: ScrollBar.AlwaysOn }"),
    };
    const QStringList accepted{
        QStringLiteral("    ScrollBar.vertical: KitScrollBar { label: \"Files\" }"),
        QStringLiteral("    ScrollBar.horizontal: KitScrollBar {"),
        QStringLiteral("    policy: ScrollBar.AlwaysOn"),
        QStringLiteral("    // ScrollBar.vertical: ScrollBar {} in a comment"),
    };
    QStringList lines = rejected;
    lines.append(accepted);
    const std::vector<QmlFile> samples{
        {QStringLiteral("Sample.qml"), QStringLiteral("Sample.qml"), lines}};
    std::set<std::string> expected;
    for (qsizetype n = 0; n < rejected.size(); ++n)
        expected.insert("Sample.qml:" + std::to_string(n + 1) +
                        ": scroll bar without a name: " + rejected[n].trimmed().toStdString());
    EXPECT_EQ(violations(samples, kitScrollBarRules()), expected);
}

TEST(KitUsageTest, ScrollBarsOutsideTheKitAreNamed) {
    const std::vector<QmlFile> files = outsideTheKit(applicationQml());
    // Guards against a scan of too few files, which would leave `found` empty for the wrong
    // reason.
    ASSERT_GT(files.size(), 20u);
    const auto found = violations(files, kitScrollBarRules());
    EXPECT_TRUE(found.empty()) << "use KitScrollBar with a label instead:\n"
                               << ::testing::PrintToString(found);
}

// A file is a focusable control when its root is one of the control templates or when it turns
// keyboard focus on for one of its items; such a file must draw the kit's focus ring itself. (A
// file that only places kit controls gets theirs with them.)
std::set<std::string> withoutFocusRing(const std::vector<QmlFile>& files) {
    // The templates draw nothing of their own, nor does the plain AbstractButton of the controls.
    const QRegularExpression templateRoot(QStringLiteral(
        R"(^\s*(T\.(AbstractButton|Button|Control|ItemDelegate|TextField|CheckBox|Switch)|AbstractButton)\s*\{)"));
    // A highlighted control's own focus border is drawn in the colour it is filled with.
    const QRegularExpression turnsFocusOn(QStringLiteral(
        R"(activeFocusOnTab\s*:\s*true|focusPolicy\s*:\s*Qt\.(Tab|Strong|Wheel)Focus|)"
        R"(highlighted\s*:\s*true)"));
    // Anchored to the start of the line, so the ring has to open on a line of its own, with
    // nothing but indentation before it.
    const QRegularExpression drawsRing(QStringLiteral(R"(^\s*FocusRing\s*\{)"));
    std::set<std::string> bare;
    // The verdict is per file: the two flags are gathered over its lines in whatever order they
    // come, and are compared after the last one.
    for (const QmlFile& file : files) {
        bool focusable = false;
        bool ring = false;
        for (const QString& raw : file.lines) {
            const QString line = code(raw);
            // The existing value comes first in the `||`, so a flag once set stays set and later
            // lines are not matched again for it.
            focusable = focusable || templateRoot.match(line).hasMatch() ||
                        turnsFocusOn.match(line).hasMatch();
            ring = ring || drawsRing.match(line).hasMatch();
        }
        if (focusable && !ring)
            bare.insert(file.path.toStdString());
    }
    return bare;
}

// Plain.qml shows that an indented `AbstractButton` counts as well as one at the root. In
// BareList.qml the ring stands in a comment and must not help. Page.qml passes because it merely
// places a `PressButton` and turns focus off, and Ringed.qml because it has both the focus and the
// ring.
TEST(KitUsageTest, TheFocusRuleFindsAFocusableControlWithoutARing) {
    const std::vector<QmlFile> samples{
        {QStringLiteral("Bare.qml"),
         QStringLiteral("Bare.qml"),
         {QStringLiteral("T.AbstractButton {"), QStringLiteral("}")}},
        {QStringLiteral("Plain.qml"),
         QStringLiteral("Plain.qml"),
         {QStringLiteral("Item {"), QStringLiteral("    AbstractButton {"), QStringLiteral("    }"),
          QStringLiteral("}")}},
        {QStringLiteral("BareList.qml"),
         QStringLiteral("BareList.qml"),
         {QStringLiteral("ListView {"), QStringLiteral("    activeFocusOnTab: true"),
          QStringLiteral("    // FocusRing {} in a comment draws nothing"), QStringLiteral("}")}},
        {QStringLiteral("Ringed.qml"),
         QStringLiteral("Ringed.qml"),
         {QStringLiteral("T.Button {"), QStringLiteral("    focusPolicy: Qt.TabFocus"),
          QStringLiteral("    FocusRing {"), QStringLiteral("    }"), QStringLiteral("}")}},
        {QStringLiteral("Prominent.qml"),
         QStringLiteral("Prominent.qml"),
         {QStringLiteral("Item {"), QStringLiteral("    Button {"),
          QStringLiteral("        highlighted: true"), QStringLiteral("    }"),
          QStringLiteral("}")}},
        {QStringLiteral("Page.qml"),
         QStringLiteral("Page.qml"),
         {QStringLiteral("Item {"), QStringLiteral("    PressButton {"),
          QStringLiteral("        focusPolicy: Qt.NoFocus"), QStringLiteral("    }"),
          QStringLiteral("}")}},
    };
    EXPECT_EQ(withoutFocusRing(samples),
              (std::set<std::string>{"Bare.qml", "BareList.qml", "Plain.qml", "Prominent.qml"}));
}

// Scans the kit's own files too, unlike the spacing and scroll bar checks, as these are where
// focusable controls are built.
TEST(KitUsageTest, EveryFocusableKitControlDrawsAFocusRing) {
    const std::vector<QmlFile> files = applicationQml();
    ASSERT_GT(files.size(), 20u);
    const auto bare = withoutFocusRing(files);
    EXPECT_TRUE(bare.empty()) << "focusable without a focus ring:\n"
                              << ::testing::PrintToString(bare);
}

// ---- Text shown as written ------------------------------------------------------------------

// The file with its comments blanked out (quoted text, which may hold "//", is kept), so that
// offsets and line numbers stay those of the file.
QString withoutComments(const QString& text) {
    // Characters are replaced in place and the length stays the same, so an offset into the result
    // is also an offset into the file.
    QString out = text;
    // A null character means outside quotes. Otherwise it holds the mark that opened the text, so
    // an apostrophe within double quotes does not close it.
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (!quote.isNull()) {
            // Steps over the character after a backslash, so an escaped quote does not end the
            // text and an escaped backslash does not escape what follows it.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool line = out.mid(i, 2) == QStringLiteral("//");
        const bool block = out.mid(i, 2) == QStringLiteral("/*");
        if (!line && !block)
            continue;
        const qsizetype end =
            line ? out.indexOf(QLatin1Char('\n'), i) : out.indexOf(QStringLiteral("*/"), i + 2) + 2;
        // Tells "not found" from a real end: below 0 for a line comment, below 2 for a block,
        // whose real end is at least 4. An unclosed comment is blanked to the end of the text.
        const qsizetype stop = end < (line ? 0 : 2) ? out.size() : end;
        // Newlines inside a block comment are kept, because `markupShown` works out line numbers
        // by counting them.
        for (qsizetype j = i; j < stop; ++j)
            if (out[j] != QLatin1Char('\n'))
                out[j] = QLatin1Char(' ');
        // The loop's own `++i` then goes on at `stop`, the first character after what was blanked.
        i = stop - 1;
    }
    return out;
}

// Walks `text` from `from`, skipping quoted text, and calls `step(at, c, depth)` for every other
// character, with the depth of brackets of any kind before it; stops when `step` returns false.
template <typename Step> void walkCode(const QString& text, qsizetype from, Step step) {
    // Depth counts from `from`, not from the start of the text. Started just after an opening
    // brace, the walk therefore sees the brace that closes that block at depth -1.
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // A closing bracket lowers the depth before `step` and an opening one raises it
        // afterwards, so both ends of a pair are seen at the same depth. In `(a)` the brackets
        // come at 0 and the `a` at 1.
        if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        if (!step(i, c, depth))
            return;
        if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
    }
}

// A value that only ever shows text written in the file: a quoted text (translated or joined to
// others), or a condition choosing between such values.
bool writtenText(const QString& value) {
    // Takes either kind of quote and steps over escapes, so `"a \" b"` is one text.
    static const QString quoted = QStringLiteral(R"re(("([^"\\]|\\.)*"|'([^'\\]|\\.)*'))re");
    // The whole value must fit: `qsTr("Open")` and `"Copy " + "text"` do, while `"Restore " +
    // project.name` does not, because a name is joined on. A translated text with a call after it
    // fails too, since something is left over before the end.
    static const QRegularExpression literal(QStringLiteral(R"(^\s*(qsTr\(\s*)?)") + quoted +
                                            QStringLiteral(R"((\s*\+\s*)") + quoted +
                                            QStringLiteral(R"()*\s*\)?\s*$)"));
    if (literal.match(value).hasMatch())
        return true;
    // Finds the first `?` outside brackets and quotes and the first `:` after it, then stops the
    // walk. In `busy ? "Copying" : "Copy"` that leaves the two quoted texts as branches.
    qsizetype question = -1;
    qsizetype colon = -1;
    walkCode(value, 0, [&](qsizetype at, QChar c, int depth) {
        if (depth == 0 && c == QLatin1Char('?') && question < 0)
            question = at;
        else if (depth == 0 && c == QLatin1Char(':') && question >= 0)
            colon = at;
        return colon < 0;
    });
    // Both branches are checked by the same function, so a further condition in the second one is
    // followed as well. A branch is shorter than the value it came from, so the recursion ends.
    // The condition itself is not looked at, as it is not shown.
    return question >= 0 && colon > question &&
           writtenText(value.mid(question + 1, colon - question - 1)) &&
           writtenText(value.mid(colon + 1));
}

// How a stock control shows its text as written, when it can.
enum class PlainBy { textFormat, contentItem, header };

// `type` is both the name looked for in the QML and the first half of the reported text, as in
// `Label.text`.
struct StockText {
    const char* type;
    const char* property; // the text it shows
    PlainBy plainBy;
};

// The stock types whose text the toolkit reads as markup when it looks like markup: a text and
// a label by default, a control through its content item, a dialog's title through its header.
const std::vector<StockText>& stockTexts() {
    // To cover another stock type, add a row here: `markupShown` builds its search pattern from
    // this list and uses the position of a name to get back to its row.
    static const std::vector<StockText> types{
        {"Text", "text", PlainBy::textFormat},
        {"Label", "text", PlainBy::textFormat},
        {"MenuItem", "text", PlainBy::contentItem},
        {"ToolTip", "text", PlainBy::contentItem},
        {"Button", "text", PlainBy::contentItem},
        {"CheckBox", "text", PlainBy::contentItem},
        {"RadioButton", "text", PlainBy::contentItem},
        {"Switch", "text", PlainBy::contentItem},
        {"ItemDelegate", "text", PlainBy::contentItem},
        {"TabButton", "text", PlainBy::contentItem},
        {"ToolButton", "text", PlainBy::contentItem},
        {"RoundButton", "text", PlainBy::contentItem},
        {"MenuBarItem", "text", PlainBy::contentItem},
        {"Dialog", "title", PlainBy::header},
        {"Menu", "title", PlainBy::contentItem}, // shown by the entry that opens it
    };
    return types;
}

// Stock controls that show a value other than written text without reading it as plain text,
// as "file:line: what: value".
std::set<std::string> markupShown(const std::vector<QmlFile>& files) {
    // Kept in the same order as `stockTexts()`, since an index into one is used for the other.
    QStringList names;
    for (const StockText& stock : stockTexts())
        names << QString::fromUtf8(stock.type);
    // The lookbehind refuses a name that follows a letter, digit, underscore or dot, so `KitText
    // {`, `PlainToolTip {` and `T.Button {` are not taken for stock types. The brace required
    // after the name keeps `Menu` from matching the beginning of `MenuItem {`.
    const QRegularExpression opens(QStringLiteral(R"((?<![\w.])()") + names.join(QLatin1Char('|')) +
                                   QStringLiteral(R"()\s*\{)"));
    // The dot also matches newlines here because a value such as `contentItem: Text { ... }` can
    // run over several lines and is one statement.
    const QRegularExpression property(QStringLiteral(R"(^\s*([\w.]+)\s*:\s*(.*)$)"),
                                      QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression attachedTip(
        QStringLiteral(R"((?<![\w.])ToolTip\.text\s*:\s*([^;}\n]*))"));
    std::set<std::string> found;
    for (const QmlFile& file : files) {
        const QString text = withoutComments(file.lines.join(QLatin1Char('\n')));
        // The line number is one more than the newlines before `at`, which holds because blanking
        // the comments moved nothing.
        const auto report = [&](qsizetype at, const QString& what, const QString& value) {
            const auto line = text.left(at).count(QLatin1Char('\n')) + 1;
            found.insert(file.path.toStdString() + ":" + std::to_string(line) + ": " +
                         what.toStdString() + ": " + value.simplified().toStdString());
        };
        // The pattern takes in just the type and its opening brace, so the search carries on
        // inside the block, and a stock control nested in another gets its own turn.
        for (auto match = opens.globalMatch(text); match.hasNext();) {
            const auto opened = match.next();
            const StockText& stock =
                stockTexts()[static_cast<std::size_t>(names.indexOf(opened.captured(1)))];
            // The block's own properties: its statements outside nested blocks and brackets.
            std::vector<std::pair<qsizetype, QString>> statements;
            qsizetype start = opened.capturedEnd();
            // Cuts the block at newlines and semicolons on its own level. A nested block is passed
            // at a greater depth and stays in one piece, for example `Text { text: name;
            // textFormat: Text.PlainText }`. Such a piece has no colon after its first word, so
            // `property` does not match it and its inner settings are not credited to the parent.
            walkCode(text, opened.capturedEnd(), [&](qsizetype at, QChar c, int depth) {
                const bool ends =
                    depth < 0 || (depth == 0 && (c == QLatin1Char('\n') || c == QLatin1Char(';')));
                if (ends) {
                    statements.emplace_back(start, text.mid(start, at - start));
                    start = at + 1;
                }
                // Depth -1 is this block's closing brace: the last statement has just been stored,
                // and the walk ends there.
                return depth >= 0;
            });
            // Values are collected first and judged after the loop, since `textFormat` or
            // `contentItem` may come after the text it applies to.
            std::vector<std::pair<qsizetype, QString>> shown;
            bool plain = false;
            for (const auto& [at, statement] : statements) {
                const auto assigned = property.match(statement);
                if (!assigned.hasMatch())
                    continue;
                const QString name = assigned.captured(1);
                const QString value = assigned.captured(2);
                // The full dotted name is compared, so an attached `ToolTip.text` inside a
                // `Button` is not mistaken for the button's own `text`.
                if (name == QLatin1String(stock.property) && !writtenText(value))
                    shown.emplace_back(at + assigned.capturedStart(1), value);
                // What counts depends on the type: a `textFormat` on a `Button` or a `header` on a
                // `Label` does not excuse it. For a content item or header it is enough that one
                // is assigned; a stock text inside it is examined on its own when the search
                // reaches it.
                plain =
                    plain ||
                    (stock.plainBy == PlainBy::textFormat && name == QStringLiteral("textFormat") &&
                     value.contains(QStringLiteral("PlainText"))) ||
                    (stock.plainBy == PlainBy::contentItem &&
                     name == QStringLiteral("contentItem")) ||
                    (stock.plainBy == PlainBy::header && name == QStringLiteral("header"));
            }
            if (!plain)
                for (const auto& [at, value] : shown)
                    report(at,
                           QString::fromUtf8(stock.type) + QLatin1Char('.') +
                               QString::fromUtf8(stock.property),
                           value);
        }
        // The attached tooltip is the stock one.
        for (auto match = attachedTip.globalMatch(text); match.hasNext();) {
            // Judged by its value alone, with no property of the surrounding item that could
            // excuse it.
            const auto tip = match.next();
            if (!writtenText(tip.captured(1)))
                report(tip.capturedStart(), QStringLiteral("ToolTip.text"), tip.captured(1));
        }
    }
    return found;
}

// The cases run from one stock type bound to data, through a long sample that must report nothing,
// to a `Label` whose nested plain `Text` must not excuse it.
TEST(KitUsageTest, TheMarkupRuleCatchesStockTextBoundToData) {
    struct MarkupCase {
        const char* what;
        QStringList lines;
        std::set<std::string> expected; // line numbers and what, of Sample.qml
    };
    const std::vector<MarkupCase> cases{
        {"a label bound to a name",
         {QStringLiteral("Label {"), QStringLiteral("    text: row.name"), QStringLiteral("}")},
         {"Sample.qml:2: Label.text: row.name"}},
        {"a text bound to a path, on one line",
         {QStringLiteral("Text { text: file.path; elide: Text.ElideMiddle }")},
         {"Sample.qml:1: Text.text: file.path"}},
        {"a stock menu entry with a name in it",
         {QStringLiteral("Menu {"), QStringLiteral("    MenuItem {"),
          QStringLiteral("        text: \"Restore \" + project.name"), QStringLiteral("    }"),
          QStringLiteral("}")},
         {"Sample.qml:3: MenuItem.text: \"Restore \" + project.name"}},
        {"a delegate entry",
         {QStringLiteral("delegate: MenuItem {"), QStringLiteral("    text: modelData"),
          QStringLiteral("}")},
         {"Sample.qml:2: MenuItem.text: modelData"}},
        {"a stock tooltip and an attached one",
         {QStringLiteral("ToolTip {"), QStringLiteral("    text: error.message"),
          QStringLiteral("}"), QStringLiteral("Item { ToolTip.text: row.path }")},
         {"Sample.qml:2: ToolTip.text: error.message", "Sample.qml:4: ToolTip.text: row.path"}},
        {"a dialog titled by a name",
         {QStringLiteral("Dialog {"), QStringLiteral("    title: \"Rename \" + name"),
          QStringLiteral("    Label { text: \"Fixed\" }"), QStringLiteral("}")},
         {"Sample.qml:2: Dialog.title: \"Rename \" + name"}},
        {"a button showing an error",
         {QStringLiteral("Button {"), QStringLiteral("    text: failure"), QStringLiteral("}")},
         {"Sample.qml:2: Button.text: failure"}},
        {"plain texts and written texts",
         {QStringLiteral("Label {"),
          QStringLiteral("    text: row.name"),
          QStringLiteral("    textFormat: Text.PlainText"),
          QStringLiteral("}"),
          QStringLiteral("Text { text: \"Name\"; font.bold: true }"),
          QStringLiteral("MenuItem { text: qsTr(\"Open\") }"),
          QStringLiteral("Button { text: busy ? \"Copying\u2026\" : \"Copy \" + \"text\" }"),
          QStringLiteral("MenuItem {"),
          QStringLiteral("    text: entry.title"),
          QStringLiteral("    contentItem: Text {"),
          QStringLiteral("        text: entry.title"),
          QStringLiteral("        textFormat: Text.PlainText"),
          QStringLiteral("    }"),
          QStringLiteral("}"),
          QStringLiteral("Dialog { title: name; header: KitText { text: name } }"),
          QStringLiteral("PlainToolTip { text: row.path }"),
          QStringLiteral("KitText { text: row.name }"),
          QStringLiteral("Item { ToolTip.text: \"Show in Files\" }"),
          QStringLiteral("// Label { text: row.name } in a comment"),
          QStringLiteral("Label { text: \"a // b\" }")},
         {}},
        {"a nested block's plain text does not cover its parent",
         {QStringLiteral("Label {"), QStringLiteral("    text: name"),
          QStringLiteral("    Text { text: name; textFormat: Text.PlainText }"),
          QStringLiteral("}")},
         {"Sample.qml:2: Label.text: name"}},
    };
    for (const MarkupCase& markup : cases) {
        const std::vector<QmlFile> sample{
            {QStringLiteral("Sample.qml"), QStringLiteral("Sample.qml"), markup.lines}};
        // The expected strings carry the line number, so this also checks that offsets survive the
        // blanking of comments and the splitting into statements.
        EXPECT_EQ(markupShown(sample), markup.expected) << markup.what;
    }
}

// Covers the kit's files as well, as `outsideTheKit` is not applied here.
TEST(KitUsageTest, StockControlsShowNamesPathsAndErrorsAsPlainText) {
    const std::vector<QmlFile> files = applicationQml();
    ASSERT_GT(files.size(), 20u);
    const auto found = markupShown(files);
    EXPECT_TRUE(found.empty())
        << "show these as plain text (textFormat: Text.PlainText, PlainMenuItem, PlainToolTip, "
           "a content item of plain text):\n"
        << ::testing::PrintToString(found);
}

} // namespace
} // namespace tamrel::test
