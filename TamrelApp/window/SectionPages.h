#pragma once

#include "model/AppSection.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tamrel {

// The raw value of a section ("overview", "files" …) and the section for one.
QString sectionRawValue(AppSection section);
std::optional<AppSection> sectionFromRawValue(const QString& raw);
std::optional<AppSection> sectionFromValue(int value);

// The title a section's page is named by until its screen exists.
QString sectionTitle(AppSection section);

// The module file that shows a section's page: its screen where it is built, else the placeholder
// named after the section. `exists` answers whether a resource path is present.
QUrl sectionPageUrl(AppSection section, const std::function<bool(const QString&)>& exists);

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
