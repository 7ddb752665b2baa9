#pragma once

#include "scaffold/Debounce.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "screens/settings/SettingsRules.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <memory>
#include <optional>

namespace tamrel {

class QuickSearchShortcut;
class TrayWatch;

// The platform's sentences of the three pages, for QML (see settingsTexts).
class SettingsTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString settingsSubtitle READ settingsSubtitle CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString privacySubtitle READ privacySubtitle CONSTANT)
    Q_PROPERTY(QString folderAccessNote READ folderAccessNote CONSTANT)
    Q_PROPERTY(QString whatStaysTitle READ whatStaysTitle CONSTANT)
    Q_PROPERTY(QString indexSensitivity READ indexSensitivity CONSTANT)
    Q_PROPERTY(QString notDownloaded READ notDownloaded CONSTANT)
    Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
    Q_PROPERTY(QString textRecognition READ textRecognition CONSTANT)

public:
    using QObject::QObject;
    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }
    QString settingsSubtitle() const { return text(settingsTexts::kSettingsSubtitle); }
    QString footer() const { return text(settingsTexts::kFooter); }
    QString privacySubtitle() const { return text(settingsTexts::kPrivacySubtitle); }
    QString folderAccessNote() const { return text(settingsTexts::kFolderAccessNote); }
    QString whatStaysTitle() const { return text(settingsTexts::kWhatStaysTitle); }
    QString indexSensitivity() const { return text(settingsTexts::kIndexSensitivity); }
    QString notDownloaded() const { return text(settingsTexts::kNotDownloaded); }
    QString resetTitle() const { return text(settingsTexts::kResetTitle); }
    QString textRecognition() const { return text(settingsTexts::kTextRecognition); }
};

// One listed saved search.
struct SavedSearchRow {
    QString key; // the search's id, and its place among searches sharing that id
    QString id;
    QString name;
    QString query;
    bool operator==(const SavedSearchRow&) const = default;
};

// The first rows of the saved searches, as the settings list them.
class SavedSearchRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, QueryRole };
    explicit SavedSearchRows(QObject* parent = nullptr);
    void update(std::vector<SavedSearchRow> rows) { setRows(std::move(rows)); }
};

// The Settings screen: the theme, appearance and hot key choices, library updates with developer
// mode and the skipped files, and the saved searches. Every choice is written to the model's
// settings at once, except the skipped files: their editor commits after a short pause in typing
// and when it loses the focus, so a settings file that cannot be written raises one alert, not
// one per keystroke.
class SettingsController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList themeCards READ themeCards CONSTANT)
    Q_PROPERTY(QString themeChoice READ themeChoice NOTIFY settingsChanged)
    Q_PROPERTY(QStringList appearanceLabels READ appearanceLabels CONSTANT)
    Q_PROPERTY(int appearanceIndex READ appearanceIndex NOTIFY settingsChanged)
    Q_PROPERTY(bool appearanceEnabled READ appearanceEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QStringList shortcutLabels READ shortcutLabels CONSTANT)
    Q_PROPERTY(int shortcutIndex READ shortcutIndex NOTIFY settingsChanged)
    Q_PROPERTY(QString shortcutProblem READ shortcutProblem NOTIFY shortcutProblemChanged)
    // Where else Quick Search opens: the tray is named only while the desktop shows one.
    Q_PROPERTY(QString quickSearchNote READ quickSearchNote NOTIFY quickSearchNoteChanged)
    Q_PROPERTY(bool developerMode READ developerMode NOTIFY settingsChanged)
    Q_PROPERTY(QString exclusions READ exclusions NOTIFY exclusionsChanged)
    Q_PROPERTY(bool indexing READ indexing NOTIFY indexingChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY indexingChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool hasRoots READ hasRoots NOTIFY hasRootsChanged)
    Q_PROPERTY(tamrel::SavedSearchRows* savedSearches READ savedSearches CONSTANT)
    Q_PROPERTY(int savedSearchCount READ savedSearchCount NOTIFY searchesChanged)
    Q_PROPERTY(int savedSearchLimit READ savedSearchLimit NOTIFY searchesChanged)
    Q_PROPERTY(bool hasMoreSearches READ hasMoreSearches NOTIFY searchesChanged)
    Q_PROPERTY(QString searchesShowingText READ searchesShowingText NOTIFY searchesChanged)

public:
    static constexpr std::int64_t kSearchPage = 50;
    // The pause in typing after which the skipped files are committed.
    static constexpr double kExclusionsPause = 0.5;

    explicit SettingsController(QObject* parent = nullptr);
    ~SettingsController() override;

    QVariantList themeCards() const;
    QString themeChoice() const;
    QStringList appearanceLabels() const;
    int appearanceIndex() const;
    bool appearanceEnabled() const;
    QStringList shortcutLabels() const;
    int shortcutIndex() const;
    QString shortcutProblem() const;
    QString quickSearchNote() const;
    bool developerMode() const;
    QString exclusions() const;
    bool indexing() const;
    QString statusLine() const;
    QString statusMessage() const;
    bool hasRoots() const;
    SavedSearchRows* savedSearches() { return &savedSearches_; }
    int savedSearchCount() const;
    int savedSearchLimit() const { return static_cast<int>(savedSearchLimit_); }
    bool hasMoreSearches() const;
    QString searchesShowingText() const;

    Q_INVOKABLE void chooseTheme(const QString& raw);
    Q_INVOKABLE void chooseAppearance(int index);
    Q_INVOKABLE void chooseShortcut(int index);
    Q_INVOKABLE void setDeveloperMode(bool on);
    // The editor's text after a keystroke: committed once typing pauses.
    Q_INVOKABLE void editExclusions(const QString& text);
    // The editor lost the focus: its text is committed now, when it differs from the stored one.
    Q_INVOKABLE void commitExclusions();
    // Pauses a running scan, else rescans (which also ends a pause).
    Q_INVOKABLE void rescanOrPause();
    // "Apply & rescan": commits the editor's text first.
    Q_INVOKABLE void applyAndRescan();
    Q_INVOKABLE void loadMoreSearches();
    Q_INVOKABLE void removeSearch(int row);

    // The hot key the shortcut's problem is read from; by default the one attached to the QML
    // engine that created the controller.
    void setShortcut(QuickSearchShortcut* shortcut);

signals:
    void settingsChanged();
    void exclusionsChanged();
    void shortcutProblemChanged();
    void quickSearchNoteChanged();
    void indexingChanged();
    void statusMessageChanged();
    void hasRootsChanged();
    void searchesChanged();

private:
    void modelSet(AppModel* model) override;
    void readSearches();
    void findShortcut();

    SavedSearchRows savedSearches_;
    std::int64_t savedSearchLimit_ = kSearchPage;
    std::optional<QString> pendingExclusions_;
    std::unique_ptr<Debounce> exclusionsPause_;
    QPointer<QuickSearchShortcut> shortcut_;
    bool shortcutLooked_ = false;
    QPointer<TrayWatch> trayWatch_;
};

} // namespace tamrel
