#pragma once

#include "kit/BrandArtwork.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tamrel {

// Keeps the application's icon showing the artwork for the theme in force and the colour scheme
// the application shows, and tells the tray which theme and scheme to draw its mark in. The icon
// is handed to the sink only when the chosen artwork changes.
class BrandingController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)

public:
    // Receives the artwork to show and its image.
    using IconSink = std::function<void(BrandArtwork, const QImage&)>;
    // Whether the desktop currently shows a dark colour scheme.
    using SystemScheme = std::function<bool()>;

    // Sets the icon once for `theme` (a stored choice; unknown names count as minimal) and the
    // `appearance` setting ("light", "dark", anything else follows the system).
    BrandingController(const QString& theme, const QString& appearance, SystemScheme systemIsDark,
                       IconSink sink, QObject* parent = nullptr);

    // The artwork the icon shows for `theme`, `appearance` and the desktop's scheme.
    static BrandArtwork artworkFor(const QString& theme, const QString& appearance,
                                   bool systemIsDark);

    QString theme() const { return theme_; }
    bool isDark() const { return dark_; }
    std::optional<BrandArtwork> appliedArtwork() const { return appliedArtwork_; }

    // Setting changes arrive as: setTheme, setAppearance, then refreshAppearance. A change of the
    // desktop's scheme calls refreshAppearance alone.
    void setTheme(const QString& choice);
    void setAppearance(const QString& appearance) { appearance_ = appearance; }
    void refreshAppearance();

signals:
    void themeChanged();
    void darkChanged();

private:
    void applyIcon();

    QString theme_;
    QString appearance_;
    bool dark_ = false;
    SystemScheme systemIsDark_;
    IconSink sink_;
    std::optional<BrandArtwork> appliedArtwork_;
};

} // namespace tamrel
