#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <span>
#include <string_view>

namespace tamrel {

// The symbol names screens and models use, each drawn as one glyph of the bundled Material Icons
// font. QML draws them through SymbolIcon; a name without an entry draws nothing.
class Symbols final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    struct Entry {
        std::string_view name;
        char16_t glyph;
    };

    // Every entry, ordered by name.
    static std::span<const Entry> table();
    // The glyph for `name` as a one-character text; empty when the name has no entry.
    static QString glyph(std::string_view name);
    // Loads the font from the resources (once per process) and returns its family name; empty
    // when the font could not be loaded.
    static QString loadFont();

    QString fontFamily() const { return loadFont(); }
    Q_INVOKABLE QString glyphFor(const QString& name) const;
};

} // namespace tamrel
