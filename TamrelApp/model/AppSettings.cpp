/*
 * Holds the user's settings and passes changes on. Each setter stores the value, signals listeners
 * only when it differs, and then calls `assigned_` in either case, so the owner sees the new value
 * when it is told.
 */
#include "model/AppSettings.h"

namespace tamrel {

namespace {

// Stores `value`; answers whether it differed from what `field` held.
template <typename T> bool storeChanged(T& field, T value) {
    // Compared first, because the move below overwrites the old value and empties the new one.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

// `assigned` must not be empty: the setters call it without a check.
AppSettings::AppSettings(std::function<void()> assigned, QObject* parent)
    : QObject(parent), assigned_(std::move(assigned)) {}

void AppSettings::setExclusions(const QString& exclusions) {
    if (storeChanged(exclusions_, exclusions))
        emit exclusionsChanged();
    assigned_();
}

void AppSettings::setAppearance(const QString& appearance) {
    if (storeChanged(appearance_, appearance))
        emit appearanceChanged();
    assigned_();
}

void AppSettings::setThemeChoice(const QString& themeChoice) {
    if (storeChanged(themeChoice_, themeChoice))
        emit themeChoiceChanged();
    assigned_();
}

void AppSettings::setDeveloperMode(bool developerMode) {
    if (storeChanged(developerMode_, developerMode))
        emit developerModeChanged();
    assigned_();
}

void AppSettings::setShortcutChoice(const QString& shortcutChoice) {
    if (storeChanged(shortcutChoice_, shortcutChoice))
        emit shortcutChoiceChanged();
    assigned_();
}

} // namespace tamrel

#include "moc_AppSettings.cpp"
