/*
 * Keeps the colours QML reads in step with the settings and the desktop's scheme. Model and system
 * signals lead to recompute, which resolves theme and scheme again through the AppTheme functions,
 * stores the roles and emits one signal for all changing properties. Getters read this stored
 * state, while previews are worked out on request from the theme name alone.
 */
#include "kit/AppPalette.h"

#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"
#include "scaffold/AppContext.h"

#include <QQmlEngine>

namespace tamrel {

AppPalette::AppPalette(AppModel* model, SystemColorScheme* system, QObject* parent)
    : QObject(parent), model_(model), system_(system) {
    if (model) {
        connect(model, &AppModel::themeChoiceChanged, this, &AppPalette::recompute);
        connect(model, &AppModel::appearanceChanged, this, &AppPalette::recompute);
    }
    if (system)
        connect(system, &SystemColorScheme::schemeChanged, this, &AppPalette::recompute);
    // The first resolution emits nothing. Without a model the theme is minimal and the appearance
    // text is empty, which follows the system; without a system source that means light.
    theme_ = themeInForce(model ? model->themeChoice() : QString());
    scheme_ = resolvedColorScheme(theme_, model ? model->appearance() : QString(),
                                  system ? system->scheme() : ColorScheme::light);
    roles_ = themeRoles(theme_, scheme_);
}

AppPalette* AppPalette::create(QQmlEngine* engine, QJSEngine*) {
    return new AppPalette(AppContext::modelOf(*engine), AppContext::colorSchemeOf(*engine));
}

void AppPalette::recompute() {
    // model_ and system_ are QPointers, so they read as null once their objects are destroyed and
    // the same defaults apply.
    const AppTheme theme = themeInForce(model_ ? model_->themeChoice() : QString());
    const ColorScheme scheme =
        resolvedColorScheme(theme, model_ ? model_->appearance() : QString(),
                            system_ ? system_->scheme() : ColorScheme::light);
    // The roles depend on these two values alone. Switching the appearance under midnight, for
    // instance, changes neither, so the views are not told to update.
    if (theme == theme_ && scheme == scheme_)
        return;
    theme_ = theme;
    scheme_ = scheme;
    roles_ = themeRoles(theme_, scheme_);
    emit changed();
}

QList<QColor> AppPalette::decorative() const {
    const auto colors = decorativeColors(theme_);
    return {colors.begin(), colors.end()};
}

QStringList AppPalette::themes() const {
    QStringList names;
    for (AppTheme theme : kAllThemes)
        names.append(themeRawValue(theme));
    return names;
}

QVariantMap AppPalette::preview(const QString& theme) const {
    const PreviewPalette palette = previewPalette(themeInForce(theme));
    QVariantList decorative;
    for (const QColor& color : palette.decorative)
        decorative.append(color);
    // QML looks colours up by these keys, so renaming one breaks its readers without a compile
    // error.
    return {{QStringLiteral("background"), palette.background},
            {QStringLiteral("surface"), palette.surface},
            {QStringLiteral("sidebar"), palette.sidebar},
            {QStringLiteral("accent"), palette.accent},
            {QStringLiteral("text"), palette.text},
            {QStringLiteral("secondaryText"), palette.secondaryText},
            {QStringLiteral("border"), palette.border},
            {QStringLiteral("decorative"), decorative}};
}

} // namespace tamrel

#include "moc_AppPalette.cpp"
