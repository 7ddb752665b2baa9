/*
 * Checks the vault screen's rules as plain functions, with no model, store or event loop. Whatever
 * a rule depends on, such as busy, locale or time zone, is passed in as an argument, so each
 * expected value is fixed.
 */
#include "screens/vault/VaultRules.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(VaultRulesTest, PasswordCardSubmitsOnlyWhatTheRulesAllow) {
    const QString twelve = QStringLiteral("abcdefghijkl");
    const QString eleven = QStringLiteral("abcdefghijk");
    // Twelve user-perceived characters, each "é" written as e and a combining accent.
    const QString decomposed = QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                                              "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
    // Composing turns the 24 code points into 12, so the two strings look the same but differ when
    // compared unit by unit.
    const QString composed = decomposed.normalized(QString::NormalizationForm_C);
    // 22 units are 11 whole pairs of letter and accent. Counting code units would let this through
    // as longer than 12; counting characters refuses it.
    const QString elevenAccents = decomposed.left(22);
    struct Case {
        const char* name;
        bool creating;
        bool busy;
        QString password;
        QString confirmation;
        bool acknowledged;
        bool expected;
    };
    // Unlocking asks only for a password that is not empty and a vault that is not busy; length,
    // confirmation and acknowledgement count when creating. Each refused row breaks a single
    // condition, so a failure points to its rule.
    const Case cases[] = {
        {"unlock: one character", false, false, QStringLiteral("x"), {}, false, true},
        {"unlock: empty", false, false, {}, {}, false, false},
        {"unlock: busy", false, true, twelve, {}, false, false},
        {"create: 12 characters", true, false, twelve, twelve, true, true},
        {"create: 11 characters", true, false, eleven, eleven, true, false},
        {"create: 12 accents of 24 code points", true, false, decomposed, decomposed, true, true},
        {"create: 11 accents", true, false, elevenAccents, elevenAccents, true, false},
        {"create: confirmation composed differently", true, false, decomposed, composed, true,
         true},
        {"create: confirmation differs", true, false, twelve, twelve + QStringLiteral("m"), true,
         false},
        {"create: not acknowledged", true, false, twelve, twelve, false, false},
        {"create: busy", true, true, twelve, twelve, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vaultPasswordSubmittable(c.creating, c.busy, c.password, c.confirmation,
                                           c.acknowledged),
                  c.expected);
    }
}

TEST(VaultRulesTest, SummaryDetailAndIdentifier) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(vaultSummaryText(0, 0, english), QStringLiteral("0 files · Zero KB"));
    // Sizes use steps of 1000: 2,400,000 bytes are 2.4 MB, where steps of 1024 would give about
    // 2.3. The count of one also takes the singular.
    EXPECT_EQ(vaultSummaryText(1, 2'400'000, english), QStringLiteral("1 file · 2.4 MB"));
    EXPECT_EQ(vaultSummaryText(1200, 3'000, english), QStringLiteral("1,200 files · 3 KB"));

    VaultItem item;
    item.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    item.size = 0;
    // The value counts seconds since 1970: 20,800 whole days. At exactly midnight, a zone west of
    // UTC would show the day before, so the zone is passed below.
    item.importedAt = 1'797'120'000; // 13 December 2026, 00:00 UTC
    EXPECT_EQ(vaultItemDetail(item, english, "UTC"),
              QStringLiteral("Zero KB · Added Dec 13, 2026"));

    // The lower-case id must come out in upper case: 13 characters of prefix and 36 of id make 49.
    const QString identifier = vaultExportIdentifier(item.id);
    EXPECT_EQ(identifier, QStringLiteral("vault-export-0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(identifier.size(), 49);
}

} // namespace
} // namespace tamrel
