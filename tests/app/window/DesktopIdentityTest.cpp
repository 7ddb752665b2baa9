#include "window/TamrelApplication.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Docks, task switchers and the portals know Tamrel by the desktop entry its windows name.
TEST(DesktopIdentityTest, TheApplicationNamesItsDesktopEntry) {
    const QString name = QGuiApplication::applicationName();
    const QString organization = QGuiApplication::organizationName();
    const QString entry = QGuiApplication::desktopFileName();
    nameTamrelApplication();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "tamrel");
    EXPECT_EQ(QGuiApplication::applicationName(), "Tamrel");
    QGuiApplication::setApplicationName(name);
    QGuiApplication::setOrganizationName(organization);
    QGuiApplication::setDesktopFileName(entry);
}

} // namespace
} // namespace tamrel::test
