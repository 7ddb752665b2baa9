#include "screens/vault/VaultScreenFixture.h"
#include "view_support/AccessibleTree.h"

#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using Phase = VaultModel::Phase;

TEST(VaultPageTest, EachPhaseShowsItsPageAndTheCardClearsItsFields) {
    VaultView view;
    ScreenHost& host = view.host;
    // Opening first, then the card that creates the vault.
    EXPECT_TRUE(host.shows("vault-footer"));
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-create-card"); }));
    EXPECT_FALSE(host.shows("vault-opening"));
    EXPECT_FALSE(host.shows("vault-lock"));
    EXPECT_FALSE(host.shows("vault-unlocked"));

    // The create button follows the card's rule: length, confirmation, acknowledgement.
    const QString password = QStringLiteral("caf\u00e9 au lait ok");
    view.setText("vault-password", password);
    view.setText("vault-confirm", password.normalized(QString::NormalizationForm_D));
    EXPECT_FALSE(view.enabled("vault-create"));
    host.click("vault-recovery-acknowledgement");
    EXPECT_TRUE(view.enabled("vault-create"));
    EXPECT_EQ(host.find("vault-password")->property("echoMode").toInt(), 2); // password echo
    host.click("vault-create");
    EXPECT_EQ(host.text("vault-password"), QString());
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());
    EXPECT_TRUE(host.shows("vault-lock"));
    EXPECT_TRUE(host.shows("vault-empty"));
    EXPECT_FALSE(host.shows("vault-files"));
    EXPECT_EQ(host.text("vault-summary"), QStringLiteral("0 files · Zero KB"));

    // Locked by hand: the unlock card, empty; typed by keyboard, Return unlocks.
    host.click("vault-lock");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlock-card"); }));
    EXPECT_FALSE(host.shows("vault-confirm"));
    EXPECT_EQ(host.text("vault-password"), QString());
    EXPECT_FALSE(view.enabled("vault-unlock"));
    ASSERT_TRUE(view.idle());
    host.item("vault-password")->forceActiveFocus();
    for (const char key : std::string("wrongpassword"))
        QTest::keyClick(host.window.get(), key);
    EXPECT_TRUE(view.enabled("vault-unlock"));
    QTest::keyClick(host.window.get(), Qt::Key_Return);
    EXPECT_EQ(host.text("vault-password"), QString());
    ASSERT_TRUE(view.idle());
    EXPECT_TRUE(host.shows("vault-error"));
    EXPECT_TRUE(host.shows("vault-unlock-card"));
    view.setText("vault-password", password);
    host.click("vault-unlock");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    EXPECT_FALSE(host.shows("vault-error"));
    EXPECT_EQ(view.vault->lockReason(), QString());

    // A lock with a reason shows it on the card.
    view.vault->lock(vaulttexts::kLeft);
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-lock-reason"); }));
    EXPECT_EQ(host.text("vault-lock-reason"), vaulttexts::kLeft);
}

// A locked vault opens without a mouse: Tab reaches the password field, the typed password and
// Return unlock it, and a wrong one leaves the focus in the field for another try.
TEST(VaultPageTest, ALockedVaultIsUnlockedByKeyboardAlone) {
    VaultView view;
    ScreenHost& host = view.host;
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-create-card"); }));
    const QString password = QStringLiteral("a long enough secret");
    view.setText("vault-password", password);
    view.setText("vault-confirm", password);
    host.click("vault-recovery-acknowledgement");
    host.click("vault-create");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());
    view.vault->lockNow();
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlock-card"); }));
    // The card shows as soon as the lock starts; Return is ignored until the lock has finished.
    ASSERT_TRUE(view.idle());

    for (const QString& typed : {QStringLiteral("not the secret"), password}) {
        ASSERT_TRUE(host.tabTo(QStringLiteral("vault-password")));
        for (const QChar c : typed)
            QTest::keyClick(host.window.get(), c.toLatin1());
        host.key(Qt::Key_Return);
        ASSERT_TRUE(view.idle());
        if (typed != password) {
            ASSERT_TRUE(view.settle([&] { return host.shows("vault-error"); }));
            EXPECT_TRUE(view.settle([&] { return host.focusName() == "vault-password"; }))
                << "the focus went to " << host.focusName().toStdString();
        }
    }
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    EXPECT_FALSE(host.shows("vault-error"));
}

TEST(VaultPageTest, FilesListWithTheirExportButtonsAndTheNotice) {
    AccessibilityRecorder accessibility;
    VaultView view;
    ScreenHost& host = view.host;
    ASSERT_TRUE(view.settle([&] { return view.vault->phase() == Phase::NotCreated; }));
    view.vault->submitPassword(QStringLiteral("correct horse battery"), true);
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());

    // Adding files: the chooser opens in the window; the model gets its answer.
    host.click("vault-add-files");
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    const QStringList files = {QString::fromStdString(view.file("same.txt", "one")),
                               QString::fromStdString(view.file("other/same.txt", "two"))};
    accessibility.events.clear();
    view.vault->answerImport(view.vault->panelToken(), files);
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
    ASSERT_TRUE(view.idle());

    // The outcome is heard once, as it shows.
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(),
              "2 encrypted copies saved. Originals remain outside the vault.");
    EXPECT_TRUE(host.shows("vault-files"));
    EXPECT_FALSE(host.shows("vault-empty"));
    EXPECT_EQ(host.text("vault-notice-text"),
              QStringLiteral("2 encrypted copies saved. Originals remain outside the vault."));
    EXPECT_TRUE(host.shows("vault-review-originals"));
    // Two items of one name: two identifiers of 49 upper-case characters, one label.
    ASSERT_EQ(view.vault->itemCount(), 2);
    for (const VaultItem& item : view.vault->items()) {
        const QString identifier =
            QStringLiteral("vault-export-") + QString::fromStdString(item.id).toUpper();
        EXPECT_EQ(identifier.size(), 49);
        QQuickItem* button = host.item(identifier.toUtf8().constData());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->property("text").toString(), QStringLiteral("Export copy"));
    }

    // Exporting: the chooser starts with the item's name in the filename field.
    const VaultItem newest = view.vault->items().front();
    host.click(
        ("vault-export-" + QString::fromStdString(newest.id).toUpper().toStdString()).c_str());
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-export-filename"); }));
    EXPECT_EQ(host.text("vault-export-filename"), QStringLiteral("same.txt"));
    host.click("vault-chooser-cancel");
    ASSERT_TRUE(view.settle([&] { return view.vault->panel() == VaultModel::Panel::None; }));

    // A lock (here: leaving Tamrel) closes an open chooser.
    host.click("vault-add-files");
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    view.vault->lock(vaulttexts::kLeft);
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
    EXPECT_TRUE(host.shows("vault-unlock-card"));
}

// The vault opened while locked (its page made afresh, as a change of section makes it): the
// keyboard is in the password field, so what the user types unlocks it.
TEST(VaultPageTest, APageOpenedOverALockedVaultTakesTheKeyboardToThePassword) {
    VaultView view;
    ScreenHost& host = view.host;
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-create-card"); }));
    const QString password = QStringLiteral("a long enough secret");
    view.setText("vault-password", password);
    view.setText("vault-confirm", password);
    host.click("vault-recovery-acknowledgement");
    host.click("vault-create");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());
    view.vault->lockNow();
    ASSERT_TRUE(view.idle());

    // The page the lock happened on goes, as a change of section takes it away.
    host.page->setVisible(false);
    host.page->setParentItem(nullptr);
    host.page = nullptr;
    // The keyboard stays where the user chose the section (the sidebar's entry, in the window).
    QQuickItem entry;
    entry.setObjectName(QStringLiteral("sidebar-entry"));
    entry.setParentItem(host.window->contentItem());
    entry.forceActiveFocus();
    ASSERT_NE(host.load(QStringLiteral("screens/vault/VaultPage.qml"), QSizeF(900, 900)), nullptr);
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlock-card"); }));
    EXPECT_TRUE(view.settle([&] { return host.focusName() == "vault-password"; }))
        << "the focus went to " << host.focusName().toStdString();
    ASSERT_TRUE(view.idle());
    for (const QChar c : password)
        QTest::keyClick(host.window.get(), c.toLatin1());
    host.key(Qt::Key_Return);
    EXPECT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
}

// After a create, a lock and an unlock the keyboard is where the next step happens, with its ring
// showing: the add button once open, the password field once locked. A lock that comes by itself
// leaves a keyboard that is elsewhere where it is.
TEST(VaultPageTest, TheKeyboardGoesOnToWhatComesNext) {
    VaultView view;
    ScreenHost& host = view.host;
    const auto ringShown = [&](const char* name) {
        QQuickItem* control = host.item(name);
        QQuickItem* ring =
            control ? qobject_cast<QQuickItem*>(QmlHarness::find(control, "focus-ring")) : nullptr;
        return ring && ring->isVisible();
    };
    const auto focusReaches = [&](const char* name) {
        return view.settle([&] { return host.focusName() == QLatin1String(name); });
    };
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-create-card"); }));
    const QString password = QStringLiteral("a long enough secret");
    view.setText("vault-password", password);
    view.setText("vault-confirm", password);
    host.click("vault-recovery-acknowledgement");
    host.click("vault-create");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());
    EXPECT_TRUE(focusReaches("vault-add-files"))
        << "after Create: " << host.focusName().toStdString();
    EXPECT_TRUE(ringShown("vault-add-files"));

    host.click("vault-lock");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlock-card"); }));
    EXPECT_TRUE(focusReaches("vault-password"))
        << "after Lock now: " << host.focusName().toStdString();
    ASSERT_TRUE(view.idle());
    for (const QChar c : password)
        QTest::keyClick(host.window.get(), c.toLatin1());
    host.key(Qt::Key_Return);
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());
    EXPECT_TRUE(focusReaches("vault-add-files"))
        << "after Unlock: " << host.focusName().toStdString();
    EXPECT_TRUE(ringShown("vault-add-files"));

    // Locked by itself while the keyboard is on the page: on to the password field.
    view.vault->lock(vaulttexts::kLeft);
    EXPECT_TRUE(focusReaches("vault-password"));
    ASSERT_TRUE(view.idle());

    // Opened and locked again while the keyboard is elsewhere in the window: it stays there.
    QQuickItem elsewhere;
    elsewhere.setObjectName(QStringLiteral("elsewhere"));
    elsewhere.setParentItem(host.window->contentItem());
    elsewhere.forceActiveFocus();
    ASSERT_EQ(host.focusName(), QStringLiteral("elsewhere"));
    view.vault->submitPassword(password, false);
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-unlocked"); }));
    ASSERT_TRUE(view.idle());
    view.vault->lock(vaulttexts::kIdle);
    ASSERT_TRUE(view.idle());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.focusName(), QStringLiteral("elsewhere"));
}

// What a screen reader is told of the keyboard's moves.
QStringList focusMoves(const AccessibilityRecorder& accessibility) {
    QStringList moves = accessibility.told();
    moves.removeIf([](const QString& line) { return !line.startsWith(u"focus "); });
    return moves;
}

// Files added from the keyboard, twice (the second time over the first notice): each outcome is
// heard once as its notice shows, and the keyboard stays on Add files through the work, told
// once as the chooser gives it back.
TEST(VaultPageTest, AnImportIsHeardOnceAndLeavesTheKeyboardOnAddFiles) {
    AccessibilityRecorder accessibility;
    VaultView view;
    ScreenHost& host = view.host;
    view.createUnlocked();
    ASSERT_TRUE(host.tabTo(QStringLiteral("vault-add-files")));
    for (const char* name : {"letter.txt", "second.txt"}) {
        SCOPED_TRACE(name);
        host.key(Qt::Key_Space);
        ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
        const QStringList files = {QString::fromStdString(view.file(name, "one"))};
        accessibility.events.clear();
        view.vault->answerImport(view.vault->panelToken(), files);
        ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
        ASSERT_TRUE(view.idle());
        ASSERT_TRUE(view.settle([&] { return host.shows("vault-notice"); }));
        QCoreApplication::processEvents();

        EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(),
                  "1 encrypted copy saved. Originals remain outside the vault.");
        EXPECT_EQ(host.focusName(), QStringLiteral("vault-add-files"));
        EXPECT_EQ(focusMoves(accessibility).join(u" | ").toStdString(), "focus Add files");
        EXPECT_TRUE(host.window->activeFocusItem()->property("visualFocus").toBool())
            << "the keyboard came back without its ring";
    }
}

} // namespace
} // namespace tamrel::test
