#pragma once

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace tamrel {

// The one place where numbers, byte counts and dates become text, in the user's locale. Screens
// call it from C++ (the static functions) or from QML (the `DisplayFormat` singleton).
class DisplayFormat final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A file size in decimal units, "Zero KB" for nothing, "1 byte", "999 bytes", "1 KB",
    // "1.5 MB", "2.34 GB": whole kilobytes, one decimal for megabytes, two above; trailing zeros
    // dropped.
    static QString byteCount(std::int64_t bytes, const QLocale& locale = QLocale());
    // An integer with the locale's digit grouping, even in the C locale.
    static QString integer(std::int64_t value, const QLocale& locale = QLocale());
    // A date (seconds since 1970 UTC) with abbreviated date and short time, "Dec 14, 2026, 1:04
    // PM". `timeZone` is an IANA identifier; empty means the system's.
    static QString dateTime(double seconds, const QLocale& locale = QLocale(),
                            const QByteArray& timeZone = {});

    // The time alone in the short style, without seconds, "1:04 PM", as `dateTime` shows it.
    static QString shortTime(double seconds, const QLocale& locale = QLocale(),
                             const QByteArray& timeZone = {});

    // A date (seconds since 1970 UTC) with the abbreviated date style and no time, "Dec 14,
    // 2026".
    static QString abbreviatedDate(double seconds, const QLocale& locale = QLocale(),
                                   const QByteArray& timeZone = {});
    // A count with the locale's digit grouping followed by its noun, singular for exactly one:
    // "1 file", "0 files", "2,048 files".
    static QString countOf(std::int64_t count, const QString& one, const QString& many,
                           const QLocale& locale = QLocale());

    Q_INVOKABLE QString bytes(double value) const;
    Q_INVOKABLE QString count(double value) const;
    Q_INVOKABLE QString date(double seconds) const;
};

} // namespace tamrel
