#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace tamrel {

// The user's settings besides folders and projects: what indexing skips, how the window looks,
// developer mode and the Quick Search hot key. A child of the application model, which reads
// them from the settings file and is told of every assignment so it writes the file again.
class AppSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString exclusions READ exclusions WRITE setExclusions NOTIFY exclusionsChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString themeChoice READ themeChoice WRITE setThemeChoice NOTIFY themeChoiceChanged)
    Q_PROPERTY(
        bool developerMode READ developerMode WRITE setDeveloperMode NOTIFY developerModeChanged)
    Q_PROPERTY(QString shortcutChoice READ shortcutChoice WRITE setShortcutChoice NOTIFY
                   shortcutChoiceChanged)

public:
    // `assigned` runs after every assignment, an equal value too.
    explicit AppSettings(std::function<void()> assigned, QObject* parent = nullptr);

    QString exclusions() const { return exclusions_; }
    void setExclusions(const QString& exclusions);
    QString appearance() const { return appearance_; }
    void setAppearance(const QString& appearance);
    QString themeChoice() const { return themeChoice_; }
    void setThemeChoice(const QString& themeChoice);
    bool developerMode() const { return developerMode_; }
    void setDeveloperMode(bool developerMode);
    QString shortcutChoice() const { return shortcutChoice_; }
    void setShortcutChoice(const QString& shortcutChoice);

signals:
    void exclusionsChanged();
    void appearanceChanged();
    void themeChoiceChanged();
    void developerModeChanged();
    void shortcutChoiceChanged();

private:
    std::function<void()> assigned_;
    QString exclusions_;
    QString appearance_ = QStringLiteral("light");
    QString themeChoice_ = QStringLiteral("minimal");
    bool developerMode_ = false;
    QString shortcutChoice_ = QStringLiteral("commandShiftSpace");
};

} // namespace tamrel
