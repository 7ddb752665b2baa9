#pragma once

#include <QLocale>
#include <QString>

namespace tamrel::test {

// The two locales the texts are checked in: American English and the C locale a bare system
// runs in (LANG=C.UTF-8).
inline QLocale americanEnglish() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
inline QLocale cUtf8() {
    return QLocale(QStringLiteral("C.UTF-8"));
}

// Makes `locale` the default (what texts built with QLocale() read) for its lifetime.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale saved_;
};

} // namespace tamrel::test
