#pragma once

#include "model/VaultModel.h"
#include "scaffold/AppContext.h"
#include "support/ManualClock.h"
#include "support/ModelHarness.h"
#include "vault/VaultStore.h"
#include "view_support/ScreenHost.h"

#include <QQuickItem>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tamrel::test {

// A store with a cheap key derivation, so the page's tests run in moments.
class QuickVaultStore final : public VaultStore {
public:
    explicit QuickVaultStore(std::string directory)
        : VaultStore(std::move(directory), Tuning{1000, true}) {}
};

// $HOME for the lifetime of the object: the choosers open there.
struct VaultChooserHome {
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    explicit VaultChooserHome(const std::string& home) {
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }
    ~VaultChooserHome() { ::setenv("HOME", saved.c_str(), 1); }
    VaultChooserHome(const VaultChooserHome&) = delete;
    VaultChooserHome& operator=(const VaultChooserHome&) = delete;
};

// The vault page in a window of its own over a real store in a temporary folder, with a home
// folder of its own ("desk", under the harness's folder) where the choosers open.
struct VaultView {
    ModelHarness models;
    VaultChooserHome desk{models.home / "desk"};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<VaultModel> vault;
    ScreenHost host;

    VaultView() {
        models.open();
        models.settle();
        vault = std::make_unique<VaultModel>(
            std::make_unique<QuickVaultStore>(models.dataDirectory + "/Vault"), clock);
        host.attach(*models.model);
        AppContext::attachVault(host.qml.engine(), vault.get());
        EXPECT_NE(host.load(QStringLiteral("screens/vault/VaultPage.qml"), QSizeF(900, 900)),
                  nullptr);
        host.show(true);
    }
    ~VaultView() {
        host.page = nullptr;
        host.window.reset();
        vault.reset();
        clock->wakeAll();
    }

    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20'000); }
    bool idle() {
        return settle([&] { return !vault->isBusy(); });
    }
    void setText(const char* name, const QString& text) {
        QObject* field = host.find(name);
        ASSERT_NE(field, nullptr) << name;
        field->setProperty("text", text);
    }
    bool chooserOpen() {
        QObject* chooser = host.find("vault-chooser");
        return chooser && chooser->property("opened").toBool();
    }
    bool enabled(const char* name) {
        QQuickItem* item = host.item(name);
        return item && item->isEnabled();
    }
    std::string file(const std::string& name, const std::string& content) {
        return models.home.createFile("originals/" + name, content);
    }
    // A path below the chooser's home folder.
    std::string onDesk(const std::string& relative) const {
        return relative.empty() ? models.home / "desk" : models.home / ("desk/" + relative);
    }
    // Creates and unlocks the vault through the model; the unlocked page is shown afterwards.
    void createUnlocked(const QString& password = QStringLiteral("correct horse battery")) {
        ASSERT_TRUE(settle([&] { return vault->phase() == VaultModel::Phase::NotCreated; }));
        vault->submitPassword(password, true);
        ASSERT_TRUE(settle([&] { return host.shows("vault-unlocked"); }));
        ASSERT_TRUE(idle());
    }
};

} // namespace tamrel::test
