#pragma once

#include "kit/AppTheme.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tamrel {

class AppModel;
class SystemColorScheme;

// The theme in force as colours for the views: the eight roles resolved for the current colour
// scheme, the decorative colours and the theme cards' previews. Follows the model's theme and
// appearance settings and the desktop's scheme, and recomputes whenever one of them changes.
class AppPalette final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString theme READ theme NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QList<QColor> decorative READ decorative NOTIFY changed)
    Q_PROPERTY(QStringList themes READ themes CONSTANT)

public:
    AppPalette(AppModel* model, SystemColorScheme* system, QObject* parent = nullptr);

    static AppPalette* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString theme() const { return themeRawValue(theme_); }
    bool dark() const { return scheme_ == ColorScheme::dark; }
    QColor background() const { return roles_.background; }
    QColor surface() const { return roles_.surface; }
    QColor sidebar() const { return roles_.sidebar; }
    QColor accent() const { return roles_.accent; }
    QColor onAccent() const { return roles_.onAccent; }
    QColor text() const { return roles_.text; }
    QColor secondaryText() const { return roles_.secondaryText; }
    QColor border() const { return roles_.border; }
    QList<QColor> decorative() const;
    QStringList themes() const;

    // The fixed colours of the named theme's choice card (an unknown name gives minimal's).
    Q_INVOKABLE QVariantMap preview(const QString& theme) const;

signals:
    void changed();

private:
    void recompute();

    QPointer<AppModel> model_;
    QPointer<SystemColorScheme> system_;
    AppTheme theme_ = AppTheme::minimal;
    ColorScheme scheme_ = ColorScheme::light;
    ThemeRoles roles_;
};

} // namespace tamrel
