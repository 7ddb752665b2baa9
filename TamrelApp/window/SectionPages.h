#pragma once

#include "model/AppSection.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

// The raw value of a section ("overview", "files" …) and the section for one.
QString sectionRawValue(AppSection section);
std::optional<AppSection> sectionFromRawValue(const QString& raw);
std::optional<AppSection> sectionFromValue(int value);

// The section's title, as the window and its menus name it.
QString sectionTitle(AppSection section);

// The module file of the screen that shows a section.
QUrl sectionPageUrl(AppSection section);

// Which page the detail column shows for the current section.
class SectionPages final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QUrl pageUrl(int section) const;
    Q_INVOKABLE QString title(int section) const;
    Q_INVOKABLE QString rawValue(int section) const;
    // The section named by `raw` ("files" …), or -1.
    Q_INVOKABLE int valueOf(const QString& raw) const;
};

} // namespace tamrel
