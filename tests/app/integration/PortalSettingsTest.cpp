/*
 * Checks that portal values are unwrapped from nested D-Bus variants before the colour scheme is
 * read from them. Each case is wrapped to several depths, passed through `portal::plainValue`, and
 * the result goes on to `PortalColorScheme::fromPortalValue`.
 */
#include "integration/PortalSettings.h"

#include "integration/PortalColorScheme.h"

#include <QDBusVariant>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tamrel {
namespace {

// Depth 0 returns the value untouched; depth 2 gives a variant holding a variant holding the
// value.
QVariant wrapped(QVariant value, int depth) {
    for (int level = 0; level < depth; ++level)
        value = QVariant::fromValue(QDBusVariant(value));
    return value;
}

struct PortalValueCase {
    std::string name;
    QVariant value;
    // Empty both for "no preference" (0) and for values the reader does not know, such as 7 or the
    // text "dark".
    std::optional<ColorScheme> scheme;
};

class PortalValues : public ::testing::TestWithParam<PortalValueCase> {};

// Both portal readers decode through the one decoder: however deep the portal nests the value,
// the colour scheme reader sees the number itself.
TEST_P(PortalValues, AreReadThroughEveryWrapping) {
    const PortalValueCase& c = GetParam();
    for (int depth = 0; depth <= 3; ++depth) {
        const QVariant plain = portal::plainValue(wrapped(c.value, depth));
        EXPECT_EQ(plain, c.value) << c.name << " at depth " << depth;
        EXPECT_EQ(PortalColorScheme::fromPortalValue(plain), c.scheme)
            << c.name << " at depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalValues,
    ::testing::Values(PortalValueCase{"PrefersDark", QVariant(1u), ColorScheme::dark},
                      PortalValueCase{"PrefersLight", QVariant(2u), ColorScheme::light},
                      PortalValueCase{"NoPreference", QVariant(0u), std::nullopt},
                      PortalValueCase{"UnknownNumber", QVariant(7u), std::nullopt},
                      PortalValueCase{"Text", QVariant(QStringLiteral("dark")), std::nullopt}),
    [](const auto& param) { return param.param.name; });

} // namespace
} // namespace tamrel
